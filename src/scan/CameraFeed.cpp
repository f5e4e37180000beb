/*
 * Copies the AR camera's latest frame into its own texture after each frame's updates and sets
 * that texture as the scene camera's background.
 */
#include "src/scan/CameraFeed.h"

#include "engine/ar/ArCameraBehaviour.h"
#include "engine/gfx/Camera.h"

#include <cstring>

namespace pagelift {

void CameraFeed::LateUpdate()
{
    if (!arCamera || !camera)
        return;
    const RgbaBuffer& frame = arCamera->Frame();
    if (frame.Empty())
        return;
    // The memcpy below needs equal sizes, so a frame of another size gets a new texture.
    if (!picture_ || picture_->Width() != frame.width || picture_->Height() != frame.height) {
        picture_ = std::make_shared<Texture>(Bitmap(frame.width, frame.height, frame.pixels));
        picture_->name = "CameraFeed";
    } else {
        std::memcpy(picture_->EditPixels().Data(), frame.pixels.data(), frame.pixels.size());
    }
    camera->background = picture_;
}

} // namespace pagelift
