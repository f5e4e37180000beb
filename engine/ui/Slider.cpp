/*
 * Turns a pointer's place along the element's width into a value, and shows that value through the
 * anchors of the fill and the handle. LateUpdate reads the value afresh, so the display also
 * follows SetValueWithoutNotify.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace pagelift {

float Slider::Clamp(float value) const
{
    // The limits are sorted because minValue may be the larger one.
    const float clamped = glm::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(clamped) : clamped;
}

void Slider::SetValue(float value)
{
    const float next = Clamp(value);
    // Compared after rounding, so with wholeNumbers a drag from 3.2 to 3.4 notifies nobody.
    if (next == value_)
        return;
    value_ = next;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value)
{
    value_ = Clamp(value);
}

float Slider::NormalizedValue() const
{
    // Equal limits would divide by zero.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::SetFromPointer(glm::vec2 screenPoint)
{
    if (!IsInteractable())
        return;
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    glm::vec2 local;
    if (!rect || !Canvas::ScreenToLocal(*rect, screenPoint, local))
        return;
    const RectTransform::Rect area = rect->GetRect();
    if (area.Size().x <= 0.0f)
        return;
    // In an area from -100 to 100, x = 50 gives 0.75, or 7.5 between 0 and 10.
    const float t = glm::clamp((local.x - area.min.x) / area.Size().x, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEventData& data)
{
    SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data)
{
    SetFromPointer(data.position);
}

void Slider::LateUpdate()
{
    Selectable::LateUpdate();
    const float t = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin = {0.0f, 0.0f};
        fill->anchorMax = {t, 1.0f};
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Both anchors sit at t, so the handle's width is its sizeDelta.x.
        handle->anchorMin = {t, 0.0f};
        handle->anchorMax = {t, 1.0f};
    }
}

} // namespace pagelift
