#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace pagelift {

// A view onto content larger than itself: dragging moves the content along
// the allowed directions, kept so that the content covers the view (content
// smaller than the view sits at its top-left). Its own element is the
// viewport; give it a RectMask to cut the content at its edges.
class ScrollRect : public Component, public DragHandler, public ScrollHandler {
public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    // Units the content moves per wheel step.
    float scrollSensitivity = 40.0f;
    Event<glm::vec2> onValueChanged;

    // 0 to 1 per axis: x from the left edge, y from the bottom (1 is the top).
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnScroll(glm::vec2 delta) override;

private:
    struct Bounds {
        RectTransform::Rect view;
        RectTransform::Rect content;
    };
    bool GetBounds(Bounds& bounds) const;
    // Moves the content so that it covers the view.
    void Clamp();

    glm::vec2 dragStartPointer_ { 0.0f };
    glm::vec2 dragStartContent_ { 0.0f };
};

} // namespace pagelift
