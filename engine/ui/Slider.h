#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"

namespace pagelift {

class RectTransform;

// A value between minValue and maxValue (0 and 1 unless set), chosen by
// pressing or dragging along the slider from left to right. The fill grows
// from the left edge to the value and the handle sits on it.
class Slider : public Selectable, public PointerDownHandler, public DragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float Value() const { return value_; }
    // Clamped to the range; raises onValueChanged when the value moves.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void LateUpdate() override;

private:
    float Clamp(float value) const;
    void SetFromPointer(glm::vec2 screenPoint);

    float value_ = 0.0f;
};

} // namespace pagelift
