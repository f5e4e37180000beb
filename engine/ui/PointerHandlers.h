#pragma once

#include "engine/platform/Key.h"

#include <glm/glm.hpp>

#include <string>

namespace pagelift {

class GameObject;

// One pointer's state as the event system sees it, in screen pixels.
struct PointerEventData {
    int pointer = 0;
    glm::vec2 position { 0.0f };
    glm::vec2 pressPosition { 0.0f };
    glm::vec2 delta { 0.0f };
    // The top-most element under the pointer now, and the one that took the press.
    GameObject* hovered = nullptr;
    GameObject* pressed = nullptr;
    bool dragging = false;
};

// Components take pointer and keyboard events by deriving from these. The
// event system gives an event to the first object, from the hit element up
// through its parents, that has a component taking that kind.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// A press and release on the same element, without a drag between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) { }
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData&) { }
};

// A mouse wheel turn over the element; `delta` is in wheel steps, positive
// y towards the top.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(glm::vec2 delta) = 0;
};

// Keys and typed text go to the selected object (the one last pressed).
class KeyboardHandler {
public:
    virtual ~KeyboardHandler() = default;
    virtual void OnKey(Key key) = 0;
    virtual void OnText(const std::string& utf8) = 0;
    virtual void OnDeselect() { }
};

} // namespace pagelift
