/*
 * Queues pointer, key, text and scroll events in the shared Input and runs engine frames to have
 * them taken up. Actions on a named element first ask TouchOf for its centre and for what lies
 * there. A covered element still gets its pointer events at that point; the return value and a log
 * line tell the caller. Presses and releases go out in separate frames.
 */
#include "engine/ui/UiDriver.h"

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Display.h"
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <string>

namespace pagelift {

namespace {

constexpr const char* Tag = "UiDriver";

// The walk starts at the object itself, so an object counts as within itself. A null on either
// side gives false.
bool IsWithin(const GameObject* object, const GameObject* ancestor)
{
    for (; object; object = object->Parent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

} // namespace

UiDriver::UiDriver(Engine& engine, ManualClock* clock, double frameSeconds)
    : engine_(engine), clock_(clock), frameSeconds_(frameSeconds)
{
}

void UiDriver::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // The clock moves before the frame runs, so code in that frame that reads it gets the new
        // time.
        if (clock_)
            clock_->Advance(frameSeconds_);
        engine_.RunFrame();
    }
}

void UiDriver::Seconds(double seconds)
{
    // Rounded up to whole frames, and never fewer than one: with 0.25-second frames, 0.6 seconds
    // gives ceil(2.4) = 3, and 0 seconds still runs one.
    Frames(std::max(1, int(std::ceil(seconds / frameSeconds_))));
}

GameObject* UiDriver::Find(std::string_view name)
{
    return GameObject::Find(name);
}

std::optional<glm::vec2> UiDriver::ScreenCentre(std::string_view name) const
{
    GameObject* object = Find(name);
    auto* rect = object ? object->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = object ? Canvas::Of(*object) : nullptr;
    if (!rect || !canvas)
        return std::nullopt;
    // Lay the canvas out as the next frame will, so the centre is current.
    if (Display* display = Display::Current())
        canvas->Fit(display->Width(), display->Height());
    // Must come before GetRect below, which would otherwise give the centre from an older layout.
    canvas->UpdateLayout();
    return Canvas::LocalToScreen(*rect, rect->GetRect().Center());
}

bool UiDriver::Reachable(std::string_view name, glm::vec2 point) const
{
    // The element itself, a part of it, or (for a part that ignores the
    // pointer, like a label) the element it belongs to takes the press.
    GameObject* hit = EventSystem::RaycastAll(point);
    GameObject* element = Find(name);
    if (hit && (IsWithin(hit, element) || IsWithin(element, hit)))
        return true;
    Log::Warning(Tag, std::string(name) + " is covered by " + (hit ? hit->Name() : std::string("nothing that takes the pointer")));
    return false;
}

std::optional<UiDriver::Touch> UiDriver::TouchOf(std::string_view name) const
{
    const std::optional<glm::vec2> centre = ScreenCentre(name);
    if (!centre) {
        Log::Warning(Tag, "no active element " + std::string(name));
        return std::nullopt;
    }
    return Touch { *centre, Reachable(name, *centre) };
}

bool UiDriver::Click(std::string_view name)
{
    // The centre is worked out once, so the release goes to the same point even if the press moves
    // the element.
    const std::optional<Touch> touch = TouchOf(name);
    if (!touch)
        return false;
    Input& input = Input::Instance();
    input.PushPointer({PointerEvent::Type::Down, 0, touch->centre});
    Frames(1);
    input.PushPointer({PointerEvent::Type::Up, 0, touch->centre});
    Frames(1);
    return touch->reachable;
}

bool UiDriver::Type(std::string_view name, std::string_view text)
{
    // A covered field has already had its click by now, but the text is held back.
    if (!Click(name))
        return false;
    Input::Instance().PushText(std::string(text));
    Frames(1);
    return true;
}

bool UiDriver::Drag(std::string_view name, glm::vec2 by, int steps)
{
    const std::optional<Touch> touch = TouchOf(name);
    if (!touch)
        return false;
    DragScreen(touch->centre, touch->centre + by, steps);
    return touch->reachable;
}

void UiDriver::DragScreen(glm::vec2 from, glm::vec2 to, int steps)
{
    Input& input = Input::Instance();
    input.PushPointer({PointerEvent::Type::Down, 0, from});
    Frames(1);
    // With zero steps the pointer would be released without having moved.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Evenly spaced points, the last one on the target: from x = 0 to 100 in 4 steps the moves
        // go to 25, 50, 75 and 100. With the press and release that takes 6 frames.
        input.PushPointer({PointerEvent::Type::Move, 0, from + (to - from) * (float(i) / float(steps))});
        Frames(1);
    }
    input.PushPointer({PointerEvent::Type::Up, 0, to});
    Frames(1);
}

bool UiDriver::Scroll(std::string_view name, glm::vec2 steps)
{
    const std::optional<Touch> touch = TouchOf(name);
    if (!touch)
        return false;
    Input& input = Input::Instance();
    // The pointer is moved over the element first, without a press, so that the wheel turn queued
    // next belongs to that place.
    input.PushPointer({PointerEvent::Type::Move, 0, touch->centre});
    input.PushScroll(steps);
    Frames(1);
    return touch->reachable;
}

void UiDriver::PressKey(Key key)
{
    Input& input = Input::Instance();
    input.PushKey(key, true);
    Frames(1);
    input.PushKey(key, false);
    Frames(1);
}

} // namespace pagelift
