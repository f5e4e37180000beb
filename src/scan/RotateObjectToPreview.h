#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pagelift {

class GetVector2InputFromContainer;

// Turns its object about its vertical axis each frame by the horizontal drag
// movement of its touch area: `RotateSpeed` degrees per pixel per second.
class RotateObjectToPreview : public Component {
public:
    Ref<GetVector2InputFromContainer> input;
    float RotateSpeed = 3.0f;

protected:
    void LateUpdate() override;
};

} // namespace pagelift
