#pragma once

#include "engine/gfx/Font.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace pagelift {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct TextStyle {
    int pixelSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    float lineSpacing = 1.0f;
};

// UTF-8 text placed in a box of a given size, in pixels with the origin at
// the box's top-left: lines broken at "\n" and, with word wrap, at blanks
// (a word longer than the box is broken where it overflows), then aligned.
class TextLayout {
public:
    struct PlacedGlyph {
        glm::vec2 min, max; // corners of the bitmap in the box
        glm::vec2 uvMin, uvMax;
    };

    // Where a caret stands before the code point that starts at `offset`
    // (and one more stop after the last one): its x, and its line's top.
    struct CaretStop {
        std::size_t offset = 0;
        glm::vec2 position { 0.0f };
    };

    static TextLayout Make(Font& font, std::string_view text, const TextStyle& style, glm::vec2 box);

    const std::vector<PlacedGlyph>& Glyphs() const { return glyphs_; }
    const std::vector<CaretStop>& CaretStops() const { return stops_; }
    int LineCount() const { return lines_; }
    float LineHeight() const { return lineHeight_; }
    // The extent of the placed text.
    glm::vec2 Size() const { return size_; }
    // The caret stop for a byte offset, or the last one before it.
    CaretStop CaretAt(std::size_t offset) const;
    // The byte offset of the caret stop nearest to a point in the box.
    std::size_t OffsetAt(glm::vec2 point) const;

private:
    std::vector<PlacedGlyph> glyphs_;
    std::vector<CaretStop> stops_;
    int lines_ = 0;
    float lineHeight_ = 0.0f;
    glm::vec2 size_ { 0.0f };
};

} // namespace pagelift
