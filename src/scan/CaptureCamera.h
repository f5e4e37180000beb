#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"

namespace pagelift {

class ArCameraBehaviour;

// The scan scene's render camera for the live capture: after the AR camera
// has redrawn the region capture, the capture goes into this camera's target
// texture, which model materials show. Readers fetch the texture from here
// each time they need it; it keeps its identity while the capture's size
// changes, so a model bound to it never shows a stale picture.
class CaptureCamera : public Component {
public:
    Ref<ArCameraBehaviour> arCamera;

    const TexturePtr& TargetTexture() const { return target_; }
    int Width() const { return target_->Width(); }
    int Height() const { return target_->Height(); }

    CaptureCamera();

protected:
    void LateUpdate() override;

private:
    bool AnyPageTracked() const;

    TexturePtr target_;
    int generation_ = -1;
};

} // namespace pagelift
