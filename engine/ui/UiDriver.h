#pragma once

#include "engine/platform/Key.h"

#include <glm/glm.hpp>

#include <optional>
#include <string_view>

namespace pagelift {

class Engine;
class GameObject;
class ManualClock;

// Works the interface as a person would, for tests: presses elements by
// name, types, drags and presses keys by putting pointer and key events into
// the input, and runs the frames that deliver them, through the same event
// system a finger uses. With a manual clock, each frame moves it on.
class UiDriver {
public:
    explicit UiDriver(Engine& engine, ManualClock* clock = nullptr, double frameSeconds = 1.0 / 60.0);

    void Frames(int count = 1);
    void Seconds(double seconds);

    // Where an active element's centre is on screen; none when no active
    // element has this name.
    std::optional<glm::vec2> ScreenCentre(std::string_view name) const;

    // A press and release at the element's centre, a frame each. False (and
    // a log line) when the element is missing or something else is on top.
    bool Click(std::string_view name);
    // Clicks the field, then types the text in one frame.
    bool Type(std::string_view name, std::string_view text);
    // Presses the element's centre and moves the pointer by `by` screen
    // pixels over `steps` frames before letting go.
    bool Drag(std::string_view name, glm::vec2 by, int steps = 8);
    void DragScreen(glm::vec2 from, glm::vec2 to, int steps = 8);
    // Turns the mouse wheel over the element's centre, in wheel steps.
    bool Scroll(std::string_view name, glm::vec2 steps);
    // Goes down one frame and up the next.
    void PressKey(Key key);

    static GameObject* Find(std::string_view name);

private:
    // Where a finger would touch the named element, and whether the touch
    // would reach it; none (logged) when no such element is active.
    struct Touch {
        glm::vec2 centre;
        bool reachable;
    };
    std::optional<Touch> TouchOf(std::string_view name) const;
    bool Reachable(std::string_view name, glm::vec2 point) const;

    Engine& engine_;
    ManualClock* clock_;
    double frameSeconds_;
};

} // namespace pagelift
