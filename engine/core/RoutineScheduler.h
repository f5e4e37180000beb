#pragma once

#include "engine/core/Routine.h"

#include <memory>
#include <vector>

namespace pagelift {

class Clock;

// Runs the routines of every component: starts them, resumes those whose wait
// is over once a frame, and drops those that ended or whose owner went away.
class RoutineScheduler {
public:
    RoutineHandle Start(Component& owner, Routine routine, double now, long frame);

    // Resumes routines waiting for time, a frame or a condition.
    void ResumeFrameWaits(double now, long frame);
    // Resumes routines waiting for the end of this frame.
    void ResumeEndOfFrame(long frame);

    void StopAll(const Component& owner);
    void Clear();
    std::size_t Count() const { return routines_.size(); }

    // The time and frame that awaiters stamp their waits with; set by the
    // engine before each step that may suspend a routine.
    static double CurrentTime();
    static long CurrentFrame();
    static void SetCurrent(double now, long frame);

private:
    void Resume(RoutineState& state);
    void DropEnded();

    std::vector<std::shared_ptr<RoutineState>> routines_;
    int resuming_ = 0;
};

} // namespace pagelift
