#include "src/scan/CaptureCamera.h"

#include "engine/ar/ArCameraBehaviour.h"

#include <algorithm>
#include <cstring>

namespace pagelift {

CaptureCamera::CaptureCamera()
    : target_(std::make_shared<Texture>(1, 1, Rgba8 { 255, 255, 255, 255 }))
{
    target_->name = "CaptureTarget";
}

void CaptureCamera::LateUpdate()
{
    if (!arCamera)
        return;
    const RegionCapture& capture = arCamera->Capture();
    const RgbaBuffer& picture = capture.Target();
    if (picture.Empty())
        return;
    // The capture is redrawn only while a page is tracked; a new size shows
    // at once so readers see the capture's own size.
    const bool resized = capture.TargetGeneration() != generation_;
    if (!resized && !AnyPageTracked())
        return;
    generation_ = capture.TargetGeneration();
    if (target_->Width() != picture.width || target_->Height() != picture.height) {
        target_->SetPixels(Bitmap(picture.width, picture.height, picture.pixels));
        return;
    }
    std::memcpy(target_->EditPixels().Data(), picture.pixels.data(), picture.pixels.size());
}

bool CaptureCamera::AnyPageTracked() const
{
    const auto targets = arCamera->Tracker().TrackableBehaviours();
    return std::any_of(targets.begin(), targets.end(), [](const ImageTargetBehaviour* t) { return t->IsTracked(); });
}

} // namespace pagelift
