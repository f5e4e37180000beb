/*
 * Rasterises glyphs with FreeType on first use and packs them into one square atlas texture.
 * GetGlyph answers from a cache keyed by character and size; on a miss Rasterise renders the
 * glyph, asks Pack for a place and copies the pixels in. When the atlas is full, ClearAtlas
 * empties both atlas and cache and raises the generation, after which texture coordinates handed
 * out earlier no longer hold. The atlas also keeps a white square for untextured drawing.
 */
#include "engine/gfx/Font.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

namespace pagelift {

namespace {

constexpr const char* Tag = "Font";
constexpr int AtlasSize = 1024;

std::filesystem::path& FontFolder()
{
    static std::filesystem::path folder = PAGELIFT_FONT_DIR;
    return folder;
}

std::uint64_t GlyphKey(char32_t codepoint, int pixelSize)
{
    // The size fills the upper 32 bits and the character the lower 32, so no two pairs share a
    // key.
    return (std::uint64_t(pixelSize) << 32) | std::uint64_t(codepoint);
}

} // namespace

struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixelSize = 0;

    ~Face()
    {
        // A face belongs to its library, so it has to be released first.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    bool SetSize(int size)
    {
        if (size == pixelSize)
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
            return false;
        // Recorded only on success, so a size that failed is tried again on the next call.
        pixelSize = size;
        return true;
    }
};

constexpr int WhiteSpot = 3; // a square at the atlas's top-left, kept when it starts over

Font::Font(std::unique_ptr<Face> face)
    : face_(std::move(face)), atlas_(std::make_shared<Texture>(AtlasSize, AtlasSize, Rgba8 {255, 255, 255, 0}))
{
    atlas_->name = "glyph atlas";
    ClearAtlas();
    // ClearAtlas has just counted a restart, but no glyph has been handed out yet, so counting
    // begins at 0.
    generation_ = 0;
}

glm::vec2 Font::WhiteUv() const
{
    // The square covers texels 1 to 3, so its centre is 2.5 / 1024. Filtering there reads only
    // white neighbours.
    return glm::vec2(1.0f + WhiteSpot * 0.5f) / float(AtlasSize);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path)
{
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) {
        Log::Error(Tag, "FreeType unavailable");
        return nullptr;
    }
    if (FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) {
        Log::Error(Tag, "cannot load font " + path.string());
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(std::move(face)));
}

std::filesystem::path Font::DefaultFontPath()
{
    return FontFolder() / "DejaVuSans.ttf";
}

std::shared_ptr<Font> Font::Default()
{
    // Loaded once, on the first call, and a failed load is kept as null too. SetFontFolder
    // therefore affects this font only if called earlier.
    static std::shared_ptr<Font> font = Load(DefaultFontPath());
    return font;
}

void Font::SetFontFolder(std::filesystem::path folder)
{
    FontFolder() = std::move(folder);
}

bool Font::HasGlyph(char32_t codepoint) const
{
    // Index 0 is FreeType's answer for a character the font lacks.
    return FT_Get_Char_Index(face_->face, FT_ULong(codepoint)) != 0;
}

Font::Metrics Font::GetMetrics(int pixelSize)
{
    if (!face_->SetSize(std::max(pixelSize, 1)))
        return {};
    const FT_Size_Metrics& m = face_->face->size->metrics;
    // FreeType measures in 1/64 pixel, so 960 means 15 pixels. The descender is negative below the
    // baseline and is negated to give a positive depth.
    return {float(m.ascender) / 64.0f, float(-m.descender) / 64.0f, float(m.height) / 64.0f};
}

Font::Glyph Font::GetGlyph(char32_t codepoint, int pixelSize)
{
    const std::uint64_t key = GlyphKey(codepoint, pixelSize);
    auto found = glyphs_.find(key);
    if (found != glyphs_.end())
        return found->second;
    // Rasterise may empty glyphs_, but it finishes before the insertion, so the new glyph lands in
    // the fresh cache. Glyphs that failed are cached as well.
    return glyphs_.emplace(key, Rasterise(codepoint, pixelSize)).first->second;
}

bool Font::Pack(int width, int height, glm::ivec2& at)
{
    // Shelves: glyphs go left to right in rows as tall as their tallest.
    if (shelf_.x + width + 1 > AtlasSize) {
        // At x 1000 a glyph 30 wide would pass 1024, so a new shelf opens. If the old one began at
        // y 1 and is 20 tall, the new one starts at (1, 22), leaving a one-texel gap against
        // bleeding.
        shelf_ = {1, shelf_.y + shelfHeight_ + 1};
        shelfHeight_ = 0;
    }
    if (shelf_.y + height + 1 > AtlasSize || width + 2 > AtlasSize)
        return false;
    at = shelf_;
    shelf_.x += width + 1;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void Font::ClearAtlas()
{
    glyphs_.clear();
    ++generation_;
    // Every texel is white and only alpha varies, so filtering at glyph edges blends coverage
    // without darkening the colour.
    Bitmap pixels(AtlasSize, AtlasSize, Rgba8 {255, 255, 255, 0});
    for (int y = 1; y < 1 + WhiteSpot; ++y) {
        for (int x = 1; x < 1 + WhiteSpot; ++x)
            pixels.Set(x, y, {255, 255, 255, 255});
    }
    atlas_->SetPixels(std::move(pixels));
    // Packing resumes at x 5, right of the square and its gap. The starting shelf height keeps the
    // next shelf below the square even if this one holds only smaller glyphs.
    shelf_ = {2 + WhiteSpot, 1};
    shelfHeight_ = WhiteSpot;
}

Font::Glyph Font::Rasterise(char32_t codepoint, int pixelSize)
{
    Glyph glyph;
    if (!face_->SetSize(std::max(pixelSize, 1)))
        return glyph;
    FT_Face face = face_->face;
    if (FT_Load_Char(face, FT_ULong(codepoint), FT_LOAD_RENDER) != 0)
        return glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.advance = float(face->glyph->advance.x) / 64.0f;
    glyph.size = {float(bitmap.width), float(bitmap.rows)};
    // FreeType counts bitmap_top upwards from the baseline; the sign is flipped because y grows
    // downwards here.
    glyph.bearing = {float(face->glyph->bitmap_left), -float(face->glyph->bitmap_top)};
    // A blank glyph such as a space needs no atlas room but still returns its advance.
    if (bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    glm::ivec2 at;
    if (!Pack(int(bitmap.width), int(bitmap.rows), at)) {
        // A full atlas starts over; glyphs already handed out are remade by
        // layouts that watch the generation.
        ClearAtlas();
        if (!Pack(int(bitmap.width), int(bitmap.rows), at))
            return glyph;
    }
    Bitmap& pixels = atlas_->EditPixels();
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Rows are pitch bytes apart, which can differ from the width and can be negative, hence
        // the signed offset.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x)
            pixels.Set(at.x + int(x), at.y + int(y), {255, 255, 255, row[x]});
    }
    glyph.uvMin = glm::vec2(at) / float(AtlasSize);
    glyph.uvMax = glm::vec2(at + glm::ivec2(bitmap.width, bitmap.rows)) / float(AtlasSize);
    return glyph;
}

} // namespace pagelift
