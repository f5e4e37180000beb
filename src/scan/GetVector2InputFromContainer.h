#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"

#include <glm/glm.hpp>

namespace pagelift {

// A touch area that records how far the pointer moved while held on it:
// `InputDelta` is the movement of this frame's drag events, in screen pixels,
// and zero in a frame without one, so a finger that rests stops the turn.
class GetVector2InputFromContainer : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    glm::vec2 InputDelta() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

private:
    bool _isDragable = false;
    glm::vec2 frameDelta_ { 0.0f };
    long dragFrame_ = -1;
};

} // namespace pagelift
