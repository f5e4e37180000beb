/*
 * Makes sprites that cover a whole texture and converts their texel rectangles to texture
 * coordinates.
 */
#include "engine/gfx/Sprite.h"

namespace pagelift {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, std::string name)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    // Measured before the move below empties `texture`; without a texture the rectangle stays
    // zero.
    if (texture)
        sprite->rect = {0.0f, 0.0f, float(texture->Width()), float(texture->Height())};
    sprite->texture = std::move(texture);
    return sprite;
}

glm::vec2 Sprite::UvMin() const
{
    // Avoids dividing by zero; together with UvMax the fallback spans the full 0 to 1 range.
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return {0.0f, 0.0f};
    return {rect.x / float(texture->Width()), rect.y / float(texture->Height())};
}

glm::vec2 Sprite::UvMax() const
{
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return {1.0f, 1.0f};
    // z and w are width and height: x 64 plus width 32 in a 256-texel texture gives 96 / 256 =
    // 0.375.
    return {(rect.x + rect.z) / float(texture->Width()), (rect.y + rect.w) / float(texture->Height())};
}

} // namespace pagelift
