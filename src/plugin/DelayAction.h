#pragma once

#include "engine/core/Routine.h"

#include <concepts>
#include <type_traits>

namespace pagelift::plugin {

// Routines that wait and then run something once. Each call only builds the
// routine; a component runs it (StartRoutine). A routine stopped before its
// wait ends never runs its action. Even a wait of 0 seconds runs the action
// a frame later, not at once.
//
// Actions may return a value (a bool, say); it is ignored.
class DelayAction {
public:
    template <std::invocable Action>
    static Routine wait(Action action, double time)
    {
        co_await Seconds(time);
        Run(action);
    }

    // Waits for the routine that `waitFunc` makes when the routine starts.
    template <std::invocable Action, class WaitFunc>
        requires std::same_as<std::invoke_result_t<WaitFunc>, Routine>
    static Routine wait(Action action, WaitFunc waitFunc)
    {
        co_await waitFunc();
        Run(action);
    }

    template <class T, std::invocable<const T&> Func>
    static Routine wait(Func func, T param, double time)
    {
        co_await Seconds(time);
        static_cast<void>(func(param));
    }

private:
    template <class Action>
    static void Run(Action& action)
    {
        static_cast<void>(action());
    }
};

} // namespace pagelift::plugin
