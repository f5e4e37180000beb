/*
 * Places text in a box in three steps: the string is decoded into characters with their glyphs,
 * the characters are split into lines, and the lines are aligned and turned into glyph rectangles
 * and caret stops. Lines are contiguous index ranges over one character array, so each character
 * belongs to exactly one line. The caret queries work only on the stored stops, which are in
 * rising offset order. Glyph texture coordinates are copied from the font, so a layout is tied to
 * the atlas generation it was made with.
 */
#include "engine/gfx/TextLayout.h"

#include "engine/gfx/Utf8.h"

#include <algorithm>
#include <cmath>

namespace pagelift {

namespace {

struct Character {
    char32_t codepoint;
    std::size_t offset;
    Font::Glyph glyph;
};

struct Line {
    std::size_t begin, end; // characters [begin, end)
    float width;            // trailing blanks left out
};

bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t';
}

std::vector<Character> Decode(Font& font, std::string_view text, int pixelSize)
{
    std::vector<Character> characters;
    // The byte count is an upper bound, as a code point takes at least one byte.
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Saved before decoding moves `i` on to the next code point.
        const std::size_t offset = i;
        const char32_t c = Utf8::Decode(text, i, i);
        // A line break gets an empty glyph, so it adds no width and draws nothing.
        characters.push_back({c, offset, c == '\n' ? Font::Glyph {} : font.GetGlyph(c, pixelSize)});
    }
    return characters;
}

float VisibleWidth(const std::vector<Character>& chars, std::size_t begin, std::size_t end)
{
    // Trailing blanks would shift centred and right-aligned text, so they don't count; a line of
    // blanks alone measures 0.
    while (end > begin && (IsBlank(chars[end - 1].codepoint) || chars[end - 1].codepoint == '\n'))
        --end;
    float width = 0.0f;
    for (std::size_t i = begin; i < end; ++i)
        width += chars[i].glyph.advance;
    return width;
}

std::vector<Line> BreakLines(const std::vector<Character>& chars, bool wrap, float maxWidth)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    std::size_t lastBlank = std::string_view::npos;
    float pen = 0.0f;
    // Ends the current line before `end` and starts the next one there, with no break point
    // remembered yet.
    auto close = [&](std::size_t end) {
        lines.push_back({begin, end, VisibleWidth(chars, begin, end)});
        begin = end;
        lastBlank = std::string_view::npos;
        pen = 0.0f;
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].codepoint;
        if (c == '\n') {
            close(i + 1);
            continue;
        }
        const float advance = chars[i].glyph.advance;
        // Blanks never cause a break and may hang past the edge. Requiring i > begin keeps at
        // least one character on a line, even when a single glyph is wider than the box.
        if (wrap && maxWidth > 0.0f && !IsBlank(c) && pen + advance > maxWidth && i > begin) {
            // Break after the last blank of the line, else inside the word.
            const std::size_t end = lastBlank != std::string_view::npos ? lastBlank + 1 : i;
            close(end);
            // Characters after the blank move to the new line, so their width is added up again.
            // With advances of 10 and a width of 50, "abc defg" overflows at "e": the first line
            // keeps "abc " and the pen restarts at 10 for "d".
            for (std::size_t j = end; j < i; ++j)
                pen += chars[j].glyph.advance;
        }
        if (IsBlank(c))
            lastBlank = i;
        pen += advance;
    }
    // The rest is added even when empty, so empty text has one line and "a\n" has two. Make relies
    // on there being at least one.
    lines.push_back({begin, chars.size(), VisibleWidth(chars, begin, chars.size())});
    return lines;
}

// The share of the free space that goes to the left of a line: in a box 100 wide, a line of 60
// starts at 0, 20 or 40.
float HorizontalShare(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
    }
}

float VerticalShare(TextAnchor anchor)
{
    switch (anchor) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1.0f;
    default: return 0.0f;
    }
}

} // namespace

TextLayout TextLayout::Make(Font& font, std::string_view text, const TextStyle& style, glm::vec2 box)
{
    TextLayout layout;
    const int pixelSize = std::max(style.pixelSize, 1);
    const Font::Metrics metrics = font.GetMetrics(pixelSize);
    layout.lineHeight_ = metrics.lineHeight * style.lineSpacing;
    const std::vector<Character> chars = Decode(font, text, pixelSize);
    const std::vector<Line> lines = BreakLines(chars, style.wordWrap, box.x);
    layout.lines_ = int(lines.size());

    // Line spacing applies only between lines: a line height of 20 with spacing 1.5 and three
    // lines gives 20 + 2 * 30 = 80.
    const float height = metrics.lineHeight + layout.lineHeight_ * float(lines.size() - 1);
    const float top = std::round((box.y - height) * VerticalShare(style.alignment));
    float widest = 0.0f;
    layout.glyphs_.reserve(chars.size());
    layout.stops_.reserve(chars.size() + 1);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        widest = std::max(widest, line.width);
        const float lineTop = top + layout.lineHeight_ * float(l);
        // The baseline and the starting pen are rounded so that lines begin on whole pixels.
        const float baseline = std::round(lineTop + metrics.ascender);
        float pen = std::round((box.x - line.width) * HorizontalShare(style.alignment));
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Font::Glyph& glyph = chars[i].glyph;
            // Blanks and line breaks get a stop too, though they place no glyph.
            layout.stops_.push_back({chars[i].offset, {pen, lineTop}});
            if (glyph.size.x > 0.0f) {
                const glm::vec2 min {pen + glyph.bearing.x, baseline + glyph.bearing.y};
                layout.glyphs_.push_back({min, min + glyph.size, glyph.uvMin, glyph.uvMax});
            }
            pen += glyph.advance;
        }
        const bool endsWithBreak = line.end > line.begin && chars[line.end - 1].codepoint == '\n';
        // The last line gets one more stop, for the caret after the whole text; empty text has
        // just this one.
        if (l + 1 == lines.size() && !endsWithBreak)
            layout.stops_.push_back({text.size(), {pen, lineTop}});
    }
    layout.size_ = {widest, height};
    return layout;
}

TextLayout::CaretStop TextLayout::CaretAt(std::size_t offset) const
{
    CaretStop found;
    for (const CaretStop& stop : stops_) {
        // Stops are in offset order, so the search can end here. An offset inside a multi-byte
        // character gives that character's stop: with stops at 0, 1 and 3, offset 2 finds 1.
        if (stop.offset > offset)
            break;
        found = stop;
    }
    return found;
}

std::size_t TextLayout::OffsetAt(glm::vec2 point) const
{
    std::size_t best = 0;
    float bestDistance = 0.0f;
    bool any = false;
    for (const CaretStop& stop : stops_) {
        // Zero while the point is within the line's height, otherwise the distance to its nearer
        // edge.
        const float dy = point.y < stop.position.y ? stop.position.y - point.y
            : point.y > stop.position.y + lineHeight_ ? point.y - stop.position.y - lineHeight_ : 0.0f;
        // The weight makes the line count before the column: one pixel outside a line costs as
        // much as 1000 pixels sideways.
        const float distance = dy * 1000.0f + std::abs(point.x - stop.position.x);
        // The strict comparison keeps the earlier stop on a tie.
        if (!any || distance < bestDistance) {
            best = stop.offset;
            bestDistance = distance;
            any = true;
        }
    }
    return best;
}

} // namespace pagelift
