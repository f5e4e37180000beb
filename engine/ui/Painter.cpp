#include "engine/ui/Painter.h"

#include "engine/gfx/Font.h"

namespace pagelift {

Rgba8 Painter::Colour(const glm::vec4& colour) const
{
    auto channel = [](float v) { return std::uint8_t(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(colour.r), channel(colour.g), channel(colour.b), channel(colour.a * alpha)};
}

void Painter::AddRect(const RectTransform::Rect& area, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& colour,
    const Texture* texture) const
{
    // The element's space has y up; the screen's has y down.
    const glm::vec2 corners[4] = {
        ToScreen({area.min.x, area.max.y}),
        ToScreen({area.max.x, area.max.y}),
        ToScreen({area.max.x, area.min.y}),
        ToScreen({area.min.x, area.min.y}),
    };
    if (!texture) {
        // Plain rectangles use the white spot of the glyph atlas, so that
        // they and the text around them go out in one draw call.
        if (const FontPtr& font = Font::Default()) {
            const glm::vec2 white = font->WhiteUv();
            list.AddQuad(corners, white, white, Colour(colour), font->Atlas().get());
            return;
        }
    }
    list.AddQuad(corners, uvMin, uvMax, Colour(colour), texture);
}

} // namespace pagelift
