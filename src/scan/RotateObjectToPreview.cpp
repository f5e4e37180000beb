/*
 * Converts the touch area's horizontal drag into a turn in LateUpdate; without an input the object
 * stays still.
 */
#include "src/scan/RotateObjectToPreview.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "src/scan/GetVector2InputFromContainer.h"

namespace pagelift {

void RotateObjectToPreview::LateUpdate()
{
    if (!input)
        return;
    const float dt = static_cast<float>(Engine::Current().DeltaTime());
    // A 10 pixel drag at speed 3 in a 0.02 second frame gives -(10 * 3 * 0.02) = -0.6 degrees.
    GetTransform().Rotate({ 0.0f, -(input->InputDelta().x * RotateSpeed * dt), 0.0f });
}

} // namespace pagelift
