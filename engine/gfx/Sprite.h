#pragma once

#include "engine/gfx/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace pagelift {

// A rectangle of a texture used as a picture: its pixel rectangle (origin
// top-left), a pivot relative to that rectangle and how many pixels make one
// world unit when shown in 3D.
struct Sprite {
    std::string name;
    TexturePtr texture;
    glm::vec4 rect { 0.0f }; // x, y, width, height in texels
    glm::vec2 pivot { 0.5f, 0.5f };
    float pixelsPerUnit = 100.0f;
    // Edges that keep their size when the picture is stretched as nine
    // slices: left, bottom, right, top, in texels.
    glm::vec4 border { 0.0f };

    // The whole texture, pivot in the middle.
    static std::shared_ptr<Sprite> Create(TexturePtr texture, std::string name = {});

    glm::vec2 Size() const { return {rect.z, rect.w}; }
    // Texture coordinates of the rectangle's top-left and bottom-right corners.
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace pagelift
