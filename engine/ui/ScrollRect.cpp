#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace pagelift {

bool ScrollRect::GetBounds(Bounds& bounds) const
{
    RectTransform* contentRect = content.Get();
    auto* viewRect = GetGameObject().GetComponent<RectTransform>();
    if (!contentRect || !viewRect)
        return false;
    bounds.view = viewRect->GetRect();
    // The content is a child of the view, unrotated: its rectangle in the
    // view's space is its own moved by the position of its pivot.
    const glm::mat4 local = contentRect->LocalMatrixIn(bounds.view);
    const RectTransform::Rect own = contentRect->RectIn(bounds.view);
    const glm::vec2 scale {glm::length(glm::vec2(local[0])), glm::length(glm::vec2(local[1]))};
    const glm::vec2 at = glm::vec2(local[3]);
    bounds.content = {at + own.min * scale, at + own.max * scale};
    return true;
}

void ScrollRect::Clamp()
{
    Bounds b;
    if (!GetBounds(b))
        return;
    glm::vec2 shift {0.0f};
    const glm::vec2 contentSize = b.content.Size(), viewSize = b.view.Size();
    if (contentSize.x <= viewSize.x)
        shift.x = b.view.min.x - b.content.min.x;
    else
        shift.x = glm::clamp(0.0f, b.view.max.x - b.content.max.x, b.view.min.x - b.content.min.x);
    if (contentSize.y <= viewSize.y)
        shift.y = b.view.max.y - b.content.max.y;
    else
        shift.y = glm::clamp(0.0f, b.view.max.y - b.content.max.y, b.view.min.y - b.content.min.y);
    content->anchoredPosition += shift;
}

glm::vec2 ScrollRect::NormalizedPosition() const
{
    Bounds b;
    if (!GetBounds(b))
        return {0.0f, 0.0f};
    const glm::vec2 room = b.content.Size() - b.view.Size();
    return {room.x > 0.0f ? (b.view.min.x - b.content.min.x) / room.x : 0.0f,
        room.y > 0.0f ? (b.view.min.y - b.content.min.y) / room.y : 1.0f};
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position)
{
    Bounds b;
    if (!GetBounds(b))
        return;
    const glm::vec2 room = glm::max(b.content.Size() - b.view.Size(), glm::vec2(0.0f));
    const glm::vec2 wantedMin = b.view.min - glm::clamp(position, 0.0f, 1.0f) * room;
    content->anchoredPosition += wantedMin - b.content.min;
    Clamp();
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& data)
{
    auto* viewRect = GetGameObject().GetComponent<RectTransform>();
    if (!content || !viewRect)
        return;
    // From where the finger went down, so the content stays under it.
    Canvas::ScreenToLocal(*viewRect, data.pressPosition, dragStartPointer_);
    dragStartContent_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& data)
{
    auto* viewRect = GetGameObject().GetComponent<RectTransform>();
    glm::vec2 pointer;
    if (!content || !viewRect || !Canvas::ScreenToLocal(*viewRect, data.position, pointer))
        return;
    const glm::vec2 moved = pointer - dragStartPointer_;
    content->anchoredPosition = dragStartContent_ + glm::vec2(horizontal ? moved.x : 0.0f, vertical ? moved.y : 0.0f);
    Clamp();
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::OnScroll(glm::vec2 delta)
{
    if (!content)
        return;
    // A vertical list also takes a plain wheel's turn; a sideways one takes
    // it when it cannot scroll up and down.
    glm::vec2 step {horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f};
    if (horizontal && !vertical && delta.x == 0.0f)
        step.x = delta.y;
    // Turning the wheel up brings the top into view: the content moves down.
    content->anchoredPosition += glm::vec2(-step.x, -step.y) * scrollSensitivity;
    Clamp();
    onValueChanged.Invoke(NormalizedPosition());
}

} // namespace pagelift
