/*
 * Derives the capture switches when the screen orientation changes and hands them over when they
 * differ.
 */
#include "src/scan/CaptureOrientation.h"

#include "engine/ar/ArCameraBehaviour.h"

namespace pagelift {

void CaptureOrientation::Update()
{
    if (!backCamera || !screenOrientation || !arCamera)
        return;
    const ScreenOrientation now = screenOrientation();
    if (lastOrientation_ != now) {
        lastOrientation_ = now;
        switches_ = BackCameraSwitches(now);
    }
    // An empty handed_ equals no switches, so the first set goes over.
    if (handed_ != switches_) {
        arCamera->Capture().SetSwitches(switches_);
        handed_ = switches_;
    }
}

} // namespace pagelift
