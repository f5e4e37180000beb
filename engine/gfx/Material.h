#pragma once

#include "engine/gfx/Texture.h"

#include <glm/glm.hpp>

#include <map>
#include <memory>
#include <string>

namespace pagelift {

enum class BlendMode { Opaque, Transparent };
enum class CullMode { Back, None };

// How a mesh is coloured: an unlit shader that multiplies a colour with the
// texture in the "_MainTex" slot. Renderers share a material until one asks
// for its own instance (MeshRenderer::Material), which copies it.
class Material {
public:
    static constexpr const char* MainTexture = "_MainTex";

    std::string name;
    glm::vec4 colour { 1.0f };
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;

    void SetTexture(const std::string& slot, TexturePtr texture);
    TexturePtr GetTexture(const std::string& slot) const;

    void SetMainTexture(TexturePtr texture) { SetTexture(MainTexture, std::move(texture)); }
    TexturePtr GetMainTexture() const { return GetTexture(MainTexture); }

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

private:
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace pagelift
