#include "engine/ui/Text.h"

#include <cmath>

namespace pagelift {

Text::Text()
    : font(Font::Default())
{
    raycastTarget = false;
}

const TextLayout& Text::Layout(float pixelScale, glm::vec2 box)
{
    const TextStyle style {int(std::lround(fontSize * pixelScale)), alignment, wordWrap, lineSpacing};
    const bool same = cachedText_ == text_ && cachedBox_ == box && cachedScale_ == pixelScale
        && cachedStyle_.pixelSize == style.pixelSize && cachedStyle_.alignment == style.alignment
        && cachedStyle_.wordWrap == style.wordWrap && cachedStyle_.lineSpacing == style.lineSpacing
        && cachedFont_ == font.get() && cachedGeneration_ == font->AtlasGeneration();
    if (!same) {
        layout_ = TextLayout::Make(*font, text_, style, box);
        cachedText_ = text_;
        cachedBox_ = box;
        cachedScale_ = pixelScale;
        cachedStyle_ = style;
        cachedFont_ = font.get();
        // Making the layout may itself have started the atlas over.
        cachedGeneration_ = font->AtlasGeneration();
    }
    return layout_;
}

void Text::Paint(const Painter& painter)
{
    if (!font || text_.empty())
        return;
    const float scale = painter.pixelScale;
    const RectTransform::Rect& rect = painter.rect;
    const TextLayout& layout = Layout(scale, rect.Size() * scale);
    const Texture* atlas = font->Atlas().get();
    const glm::vec4 shade = PaintColour();
    // Glyphs are placed in screen pixels down from the rectangle's top-left.
    // An upright label starts on a whole pixel, so glyph bitmaps land on
    // pixels one to one and stay sharp.
    glm::vec2 origin {rect.min.x, rect.max.y};
    const glm::mat4& m = painter.toScreen;
    if (m[0][1] == 0.0f && m[1][0] == 0.0f && scale > 0.0f) {
        const glm::vec2 onScreen = painter.ToScreen(origin);
        const glm::vec2 snap = glm::round(onScreen) - onScreen;
        origin += glm::vec2(snap.x / m[0][0], snap.y / m[1][1]);
    }
    for (const TextLayout::PlacedGlyph& glyph : layout.Glyphs()) {
        const RectTransform::Rect area {
            {origin.x + glyph.min.x / scale, origin.y - glyph.max.y / scale},
            {origin.x + glyph.max.x / scale, origin.y - glyph.min.y / scale},
        };
        painter.AddRect(area, glyph.uvMin, glyph.uvMax, shade, atlas);
    }
}

} // namespace pagelift
