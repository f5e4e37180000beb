/*
 * Sums the drag movement of one frame and stamps the sum with the frame number, so an older sum
 * reads as zero.
 */
#include "src/scan/GetVector2InputFromContainer.h"

#include "engine/core/Engine.h"

namespace pagelift {

glm::vec2 GetVector2InputFromContainer::InputDelta() const
{
    return dragFrame_ == Engine::Current().FrameCount() ? frameDelta_ : glm::vec2(0.0f);
}

void GetVector2InputFromContainer::OnPointerDown(PointerEventData&)
{
    _isDragable = true;
}

void GetVector2InputFromContainer::OnDrag(PointerEventData& data)
{
    if (!_isDragable)
        return;
    const long frame = Engine::Current().FrameCount();
    // Several drags can arrive in one frame: (3, 0) and then (2, 1) read as (5, 1).
    if (dragFrame_ != frame) {
        dragFrame_ = frame;
        frameDelta_ = glm::vec2(0.0f);
    }
    frameDelta_ += data.delta;
}

void GetVector2InputFromContainer::OnPointerUp(PointerEventData&)
{
    _isDragable = false;
    frameDelta_ = glm::vec2(0.0f);
    dragFrame_ = -1;
}

} // namespace pagelift
