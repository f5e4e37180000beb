#pragma once

#include "engine/core/Routine.h"

namespace pagelift {

// One started routine: the chain of awaiting coroutines and what its innermost
// one waits for. Owned by the RoutineScheduler.
struct RoutineState {
    enum class Wait { Start, Seconds, NextFrame, EndOfFrame, Until };

    Routine::Handle root;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    Wait wait = Wait::Start;
    double resumeAt = 0.0;
    long suspendedInFrame = -1;
    std::function<bool()> condition;
    std::exception_ptr error;
    bool finished = false;
    bool stopped = false;

    ~RoutineState()
    {
        if (root)
            root.destroy();
    }
};

} // namespace pagelift
