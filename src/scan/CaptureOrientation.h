#pragma once

#include "engine/ar/OrientationSwitches.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <optional>

namespace pagelift {

class ArCameraBehaviour;

// Keeps the back camera's capture upright as the device turns: each frame a
// new screen orientation sets the three orientation switches from the back
// camera's table, and switches that changed since the previous frame go to
// the region capture together. A front camera (or a desktop camera) keeps
// the switches the scene set.
class CaptureOrientation : public Component {
public:
    Ref<ArCameraBehaviour> arCamera;
    bool backCamera = false;
    // Where the screen orientation is read each frame (the platform's display).
    std::function<ScreenOrientation()> screenOrientation;

protected:
    void Update() override;

private:
    std::optional<ScreenOrientation> lastOrientation_;
    OrientationSwitches switches_;
    std::optional<OrientationSwitches> handed_;
};

} // namespace pagelift
