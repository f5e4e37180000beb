/*
 * Paints a sprite or a bare texture into the painter's rectangle as one quad, or as up to nine
 * when a sliced sprite has borders. Slicing keeps the corners at their size, stretches the edges
 * one way and the centre both ways, so a frame can grow without distorting its border. A sprite
 * takes precedence over the texture.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace pagelift {

void Image::PaintSliced(const Painter& painter)
{
    const RectTransform::Rect& area = painter.rect;
    const glm::vec2 size = area.Size();
    // Borders in the element's units (100 texels to 100 units at 100 pixels
    // per unit), shrunk together when the element is smaller than them.
    glm::vec4 edge = sprite->border * (100.0f / std::max(sprite->pixelsPerUnit, 1e-3f));
    // Left and right borders of 30 each on an element 40 wide give 40 / 60, so each shrinks to 20
    // and no width is left for the middle column.
    const float fitX = edge.x + edge.z > size.x && edge.x + edge.z > 0.0f ? size.x / (edge.x + edge.z) : 1.0f;
    const float fitY = edge.y + edge.w > size.y && edge.y + edge.w > 0.0f ? size.y / (edge.y + edge.w) : 1.0f;
    edge *= glm::vec4(fitX, fitY, fitX, fitY);
    const float xs[4] = {area.min.x, area.min.x + edge.x, area.max.x - edge.z, area.max.x};
    const float ys[4] = {area.max.y, area.max.y - edge.w, area.min.y + edge.y, area.min.y}; // top to bottom
    // Texture coordinates run top to bottom as well.
    const glm::vec2 uvMin = sprite->UvMin(), uvMax = sprite->UvMax();
    // Texture coordinates per texel. The borders used below are the unshrunk ones, so a squeezed
    // corner still shows its whole picture.
    const glm::vec2 texel = (uvMax - uvMin) / glm::max(sprite->Size(), glm::vec2(1e-3f));
    const float us[4] = {uvMin.x, uvMin.x + sprite->border.x * texel.x, uvMax.x - sprite->border.z * texel.x, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + sprite->border.w * texel.y, uvMax.y - sprite->border.y * texel.y, uvMax.y};
    const glm::vec4 shade = PaintColour();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (xs[column + 1] <= xs[column] || ys[row] <= ys[row + 1])
                continue;
            const RectTransform::Rect slice {{xs[column], ys[row + 1]}, {xs[column + 1], ys[row]}};
            painter.AddRect(slice, {us[column], vs[row]}, {us[column + 1], vs[row + 1]}, shade, sprite->texture.get());
        }
    }
}

void Image::Paint(const Painter& painter)
{
    if (type == Type::Sliced && sprite && sprite->texture && sprite->border != glm::vec4(0.0f)) {
        PaintSliced(painter);
        return;
    }
    const Texture* shown = sprite ? sprite->texture.get() : texture.get();
    glm::vec2 uvMin {0.0f}, uvMax {1.0f};
    glm::vec2 pictureSize = shown ? glm::vec2(shown->Width(), shown->Height()) : glm::vec2(0.0f);
    if (sprite) {
        uvMin = sprite->UvMin();
        uvMax = sprite->UvMax();
        pictureSize = sprite->Size();
    }
    RectTransform::Rect area = painter.rect;
    if (preserveAspect && pictureSize.x > 0.0f && pictureSize.y > 0.0f) {
        const glm::vec2 size = area.Size();
        // The smaller ratio keeps the whole picture inside: 200 by 100 in a 300 by 300 area scales
        // by min(1.5, 3) to 300 by 150, centred.
        const float scale = std::min(size.x / pictureSize.x, size.y / pictureSize.y);
        const glm::vec2 fitted = pictureSize * scale;
        const glm::vec2 centre = area.Center();
        area = {centre - fitted * 0.5f, centre + fitted * 0.5f};
    }
    painter.AddRect(area, uvMin, uvMax, PaintColour(), shown);
}

} // namespace pagelift
