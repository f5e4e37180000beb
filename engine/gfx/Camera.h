#pragma once

#include "engine/core/Component.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace pagelift {

struct CameraPass;

// Looks down its object's -Z axis and draws every live MeshRenderer, into
// its target texture or onto the screen, after a full-view background
// picture when one is set (the camera feed).
class Camera : public Component {
public:
    enum class Projection { Perspective, Orthographic };
    enum class Clear { Colour, Nothing };

    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    Clear clear = Clear::Colour;
    glm::vec4 backgroundColour { 0.19f, 0.30f, 0.47f, 1.0f };
    // Cameras draw in increasing depth; the UI comes after all of them.
    float depth = 0.0f;
    // Bit n set: draws the mesh renderers on layer n.
    std::uint32_t cullingMask = ~0u;
    RenderTargetPtr targetTexture;
    TexturePtr background;
    // Cover fills the view and crops the picture's overflowing sides, as a
    // camera feed is shown; Stretch fills the view and distorts the picture.
    enum class BackgroundFit { Cover, Stretch };
    BackgroundFit backgroundFit = BackgroundFit::Cover;

    // The part of the background picture shown in a view of this size.
    glm::vec4 BackgroundUv(int viewWidth, int viewHeight) const;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // What this camera draws this frame, for a screen of the given size.
    CameraPass BuildPass(int screenWidth, int screenHeight) const;
};

} // namespace pagelift
