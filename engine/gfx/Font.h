#pragma once

#include "engine/gfx/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

namespace pagelift {

// A TrueType face rasterised on demand into one glyph atlas (white, coverage
// in alpha), at whole pixel sizes. Main thread only.
class Font {
public:
    struct Glyph {
        glm::vec2 size { 0.0f };    // bitmap size in pixels
        glm::vec2 bearing { 0.0f }; // from the pen on the baseline to the bitmap's top-left, y down
        float advance = 0.0f;
        glm::vec2 uvMin { 0.0f }, uvMax { 0.0f };
    };

    struct Metrics {
        float ascender = 0.0f;
        float descender = 0.0f; // below the baseline, positive
        float lineHeight = 0.0f;
    };

    // None and a log line when the file is missing or not a font.
    static std::shared_ptr<Font> Load(const std::filesystem::path& path);
    // DejaVu Sans from the app's resources, loaded once.
    static std::shared_ptr<Font> Default();
    // Where Default() looks for "DejaVuSans.ttf"; by default the build's
    // resources folder.
    static void SetFontFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultFontPath();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Glyph GetGlyph(char32_t codepoint, int pixelSize);
    // Whether the face draws this code point itself (not its missing-glyph box).
    bool HasGlyph(char32_t codepoint) const;
    Metrics GetMetrics(int pixelSize);
    // Changes whenever glyphs had to be packed again (a full atlas was
    // cleared): layouts made before then must be remade.
    std::uint64_t AtlasGeneration() const { return generation_; }
    const TexturePtr& Atlas() const { return atlas_; }
    // A white spot in the atlas: plain rectangles drawn with the atlas at
    // this coordinate batch together with text.
    glm::vec2 WhiteUv() const;

private:
    struct Face;
    explicit Font(std::unique_ptr<Face> face);
    bool Pack(int width, int height, glm::ivec2& at);
    Glyph Rasterise(char32_t codepoint, int pixelSize);
    void ClearAtlas();

    std::unique_ptr<Face> face_;
    TexturePtr atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    glm::ivec2 shelf_ { 1, 1 };
    int shelfHeight_ = 0;
    std::uint64_t generation_ = 0;
};

using FontPtr = std::shared_ptr<Font>;

} // namespace pagelift
