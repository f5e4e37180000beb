#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Texture.h"

namespace pagelift {

class ArCameraBehaviour;
class Camera;

// Shows the AR camera's last frame as the background of a scene camera, the
// live video behind the models.
class CameraFeed : public Component {
public:
    Ref<ArCameraBehaviour> arCamera;
    Ref<Camera> camera;

protected:
    void LateUpdate() override;

private:
    TexturePtr picture_;
};

} // namespace pagelift
