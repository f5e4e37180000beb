/*
 * Turns the frame's input into calls on the handler interfaces that components implement. Each
 * pointer event that is let through updates the state kept for its pointer id, raycasts the
 * canvases for the object beneath and goes to Down, Move or Up. Down fixes the press and drag
 * targets, Move decides when the press becomes a drag, and Up ends it as a drag or a possible
 * click. Scrolling and the keyboard come after the pointer events, so keys typed in the same frame
 * as a press reach the newly selected object.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/ImGuiOverlay.h"

namespace pagelift {

namespace {

Ref<EventSystem>& CurrentSystem()
{
    static Ref<EventSystem> current;
    return current;
}

// The first object from `object` up whose components include a T.
template <typename T>
GameObject* FindHandler(GameObject* object)
{
    for (; object; object = object->Parent()) {
        // A disabled handler does not count, so the search goes on to the parents.
        for (Component* component : object->GetComponents<Component>()) {
            if (component->IsActiveAndEnabled() && dynamic_cast<T*>(component))
                return object;
        }
    }
    return nullptr;
}

bool TakesKeyboard(GameObject* object)
{
    if (!object)
        return false;
    for (Component* component : object->GetComponents<Component>()) {
        if (component->IsActiveAndEnabled() && dynamic_cast<KeyboardHandler*>(component))
            return true;
    }
    return false;
}

// Calls each enabled component of this one object that implements T. Parents are not asked, so
// pointer and scroll callers choose the object with FindHandler first.
template <typename T, typename Call>
void Send(GameObject* object, Call call)
{
    if (!object)
        return;
    for (Component* component : object->GetComponents<Component>()) {
        if (auto* handler = dynamic_cast<T*>(component); handler && component->IsActiveAndEnabled())
            call(*handler);
    }
}

} // namespace

EventSystem* EventSystem::Current()
{
    return CurrentSystem().Get();
}

void EventSystem::OnEnable()
{
    CurrentSystem() = this;
}

void EventSystem::OnDisable()
{
    // Presses in progress end without a click: their releases go unseen.
    pointers_.clear();
}

GameObject* EventSystem::RaycastAll(glm::vec2 screenPoint)
{
    for (Canvas* canvas : Canvas::LiveCanvases()) {
        if (GameObject* hit = canvas->Raycast(screenPoint))
            return hit;
    }
    return nullptr;
}

void EventSystem::SetSelected(GameObject* object)
{
    GameObject* previous = selected_.Get();
    if (previous == object)
        return;
    // Stored before OnDeselect is sent, so a handler that asks for the selection already sees the
    // new object.
    selected_ = object;
    Send<KeyboardHandler>(previous, [](KeyboardHandler& h) { h.OnDeselect(); });
}

void EventSystem::Update()
{
    const Input& input = Input::Instance();
    // A press on an immediate-mode window is the overlay's, not the interface's below.
    const Display* display = Display::Current();
    for (const PointerEvent& event : input.PointerEvents()) {
        // Only the press is withheld. Its later moves and release do nothing because down was
        // never set, while a press begun on the interface can still end over an overlay window.
        if (event.type == PointerEvent::Type::Down && display && display->Overlay().Covers(event.position))
            continue;
        PointerState& state = pointers_[event.pointer];
        state.data.pointer = event.pointer;
        // Needs the old position, so it comes before the overwrite: a move from (100, 50) to (104,
        // 47) gives (4, -3).
        state.data.delta = event.position - state.data.position;
        state.data.position = event.position;
        state.data.hovered = RaycastAll(event.position);
        switch (event.type) {
        case PointerEvent::Type::Down: Down(state); break;
        case PointerEvent::Type::Move: Move(state); break;
        case PointerEvent::Type::Up: Up(state); break;
        }
        // A handler may have disabled the system or destroyed it.
        if (!IsAlive() || !IsActiveAndEnabled())
            return;
    }
    if (input.ScrollDelta() != glm::vec2(0.0f)) {
        GameObject* target = FindHandler<ScrollHandler>(RaycastAll(input.PointerPosition()));
        Send<ScrollHandler>(target, [&](ScrollHandler& h) { h.OnScroll(input.ScrollDelta()); });
    }
    DeliverKeyboard();
}

void EventSystem::Down(PointerState& state)
{
    state.down = true;
    // A touch can land far from where its pointer id was last seen, and that jump is no movement.
    state.data.delta = {0.0f, 0.0f};
    state.data.pressPosition = state.data.position;
    state.data.dragging = false;
    GameObject* hit = state.data.hovered;
    // A press handler wins over a click handler, even one nearer to the hit. The drag target is
    // looked up separately, so a button inside a draggable area can take the press while the area
    // takes the drag.
    GameObject* pressed = FindHandler<PointerDownHandler>(hit);
    if (!pressed)
        pressed = FindHandler<PointerClickHandler>(hit);
    state.pressed = pressed;
    state.dragTarget = FindHandler<DragHandler>(hit);
    state.data.pressed = pressed;
    // A press that finds no handler passes null and so clears the selection.
    SetSelected(pressed);
    Send<PointerDownHandler>(pressed, [&](PointerDownHandler& h) { h.OnPointerDown(state.data); });
}

void EventSystem::Move(PointerState& state)
{
    if (!state.down)
        return;
    GameObject* target = state.dragTarget.Get();
    if (!target)
        return;
    if (!state.data.dragging) {
        // Measured from the press point, so slow movement adds up. With a threshold of 10, going
        // from (100, 100) to (106, 107) is about 9.2 and stays a press; (106, 108) is exactly 10
        // and starts the drag.
        if (glm::length(state.data.position - state.data.pressPosition) < dragThreshold)
            return;
        state.data.dragging = true;
        Send<DragHandler>(target, [&](DragHandler& h) { h.OnBeginDrag(state.data); });
    }
    Send<DragHandler>(target, [&](DragHandler& h) { h.OnDrag(state.data); });
}

void EventSystem::Up(PointerState& state)
{
    if (!state.down)
        return;
    state.down = false;
    state.data.pressed = state.pressed.Get();
    Send<PointerUpHandler>(state.pressed.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(state.data); });
    // A drag rules out the click. Otherwise the release must lead up to the pressed object, so
    // letting go over a child of a button still clicks it. With no drag target dragging stays
    // false, and the distance moved does not matter.
    if (state.data.dragging) {
        Send<DragHandler>(state.dragTarget.Get(), [&](DragHandler& h) { h.OnEndDrag(state.data); });
    } else if (GameObject* pressed = state.pressed.Get();
               pressed && FindHandler<PointerClickHandler>(state.data.hovered) == pressed) {
        Send<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.OnPointerClick(state.data); });
    }
    state.data.dragging = false;
    state.pressed = nullptr;
    state.dragTarget = nullptr;
}

void EventSystem::DeliverKeyboard()
{
    GameObject* selected = selected_.Get();
    Input& input = Input::Instance();
    // Set on each update, before the early return, so text input is also turned off once nothing
    // is selected.
    input.SetWantsText(TakesKeyboard(selected));
    if (!selected)
        return;
    // The object was read once above, so this frame's keys and text go to the same one even if a
    // key handler moves the selection.
    for (Key key : input.KeysPressed())
        Send<KeyboardHandler>(selected, [&](KeyboardHandler& h) { h.OnKey(key); });
    if (!input.Text().empty())
        Send<KeyboardHandler>(selected, [&](KeyboardHandler& h) { h.OnText(input.Text()); });
}

} // namespace pagelift
