#pragma once

#include "engine/gfx/Bitmap.h"

#include <string_view>

namespace pagelift {

class DrawList;
class RenderTarget;
struct CameraPass;

// The contract between what emits drawing (cameras, the interface, the
// overlay) and a backend that consumes it. One frame is BeginFrame, any
// number of camera passes and draw lists, EndFrame. Textures and meshes are
// uploaded by the backend on first use and again when their revision moves.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual std::string_view Name() const = 0;

    // `width` and `height` are the screen's drawable size in pixels.
    virtual void BeginFrame(int width, int height) = 0;
    virtual void DrawCamera(const CameraPass& pass) = 0;
    // Screen-space triangles over what is drawn so far, into `target` or the
    // screen; pixel coordinates span the target's size.
    virtual void DrawOverlay(const DrawList& list, RenderTarget* target) = 0;
    virtual void EndFrame() = 0;

    // The screen as drawn in the current or last frame, rows top to bottom.
    virtual Bitmap ReadScreen() = 0;
    // The target's pixels, rows top to bottom; also stored in the target.
    virtual Bitmap ReadTarget(RenderTarget& target) = 0;

    // The graphics context was made again (a phone back from the
    // background): everything the renderer held on the device is gone, and
    // textures and meshes upload again from their CPU copies on next use.
    virtual void ContextLost() {}

    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

protected:
    void SetScreenSize(int width, int height)
    {
        screenWidth_ = width;
        screenHeight_ = height;
    }

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

} // namespace pagelift
