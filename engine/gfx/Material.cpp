/*
 * Keeps textures by slot name without storing nulls: setting null removes the slot, and looking up
 * an unset slot gives null without adding it.
 */
#include "engine/gfx/Material.h"

namespace pagelift {

void Material::SetTexture(const std::string& slot, TexturePtr texture)
{
    if (texture)
        textures_[slot] = std::move(texture);
    else
        textures_.erase(slot);
}

TexturePtr Material::GetTexture(const std::string& slot) const
{
    auto found = textures_.find(slot);
    return found == textures_.end() ? nullptr : found->second;
}

} // namespace pagelift
