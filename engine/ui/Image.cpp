#include "ui/Image.h"

namespace pagelift {

void Image::Paint(const Painter& painter)
{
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
        const float scale = std::min(size.x / pictureSize.x, size.y / pictureSize.y);
        const glm::vec2 fitted = pictureSize * scale;
        const glm::vec2 centre = area.Center();
        area = {centre - fitted * 0.5f, centre + fitted * 0.5f};
    }
    painter.AddRect(area, uvMin, uvMax, PaintColour(), shown);
}

} // namespace pagelift
