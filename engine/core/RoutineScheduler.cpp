/*
 * Keeps a list of started coroutines and resumes each one when its wait is over. Start runs a
 * routine up to its first suspension; later, ResumeFrameWaits serves time, next-frame and
 * condition waits, and ResumeEndOfFrame serves end-of-frame waits. Ending or stopping a routine
 * only sets a flag, and DropEnded removes it afterwards, because a running routine may call back
 * into the scheduler. The time and frame at the top are shared by all schedulers.
 */
#include "engine/core/RoutineScheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineState.h"

#include <algorithm>

namespace pagelift {

namespace {

double currentTime = 0.0;
long currentFrame = 0;

bool IsDue(const RoutineState& state, double now, long frame)
{
    // A wait made in frame 7 ends in frame 8 at the earliest, even one of zero seconds. The
    // condition of an Until wait is not called before then either.
    if (state.suspendedInFrame >= frame)
        return false;
    switch (state.wait) {
    case RoutineState::Wait::Seconds:
        return now >= state.resumeAt;
    case RoutineState::Wait::NextFrame:
        return true;
    case RoutineState::Wait::Until:
        return state.condition();
    default:
        return false;
    }
}

} // namespace

double RoutineScheduler::CurrentTime() { return currentTime; }
long RoutineScheduler::CurrentFrame() { return currentFrame; }

void RoutineScheduler::SetCurrent(double now, long frame)
{
    currentTime = now;
    currentFrame = frame;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, double now, long frame)
{
    auto state = std::make_shared<RoutineState>();
    state->root = routine.Release();
    if (!state->root)
        return {};
    state->root.promise().state = state.get();
    state->leaf = state->root;
    state->owner = &owner;
    routines_.push_back(state);
    // A routine runs at once up to its first wait, as a direct call would.
    SetCurrent(now, frame);
    Resume(*state);
    RoutineHandle handle(state);
    DropEnded();
    return handle;
}

void RoutineScheduler::Resume(RoutineState& state)
{
    // Neither resume step accepts Start, so the routine stays idle unless its next suspension sets
    // a new wait.
    state.wait = RoutineState::Wait::Start;
    state.condition = nullptr;
    ++resuming_;
    state.leaf.resume();
    --resuming_;
    if (state.error) {
        try {
            // Rethrowing gives access to the stored exception's message. The error goes no further
            // than the log and ends this routine alone.
            std::rethrow_exception(state.error);
        } catch (const std::exception& e) {
            Log::Error("Routine", std::string("a routine of ") + state.owner->GetGameObject().Name() + " ended with an exception: " + e.what());
        } catch (...) {
            Log::Error("Routine", "a routine of " + state.owner->GetGameObject().Name() + " ended with an unknown exception");
        }
        state.finished = true;
    }
}

void RoutineScheduler::ResumeFrameWaits(double now, long frame)
{
    SetCurrent(now, frame);
    // Routines started while resuming wait for the next frame's step.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The copy keeps the state alive, and the index stays usable, if the resumed routine
        // starts another one and routines_ reallocates.
        std::shared_ptr<RoutineState> state = routines_[i];
        if (!state->finished && !state->stopped && state->owner->IsAlive() && IsDue(*state, now, frame))
            Resume(*state);
    }
    DropEnded();
}

void RoutineScheduler::ResumeEndOfFrame(long frame)
{
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::shared_ptr<RoutineState> state = routines_[i];
        // Unlike IsDue, this accepts a wait made in the same frame: one made in frame 7 can end in
        // frame 7.
        if (!state->finished && !state->stopped && state->owner->IsAlive()
            && state->wait == RoutineState::Wait::EndOfFrame && state->suspendedInFrame <= frame)
            Resume(*state);
    }
    DropEnded();
}

void RoutineScheduler::StopAll(const Component& owner)
{
    for (auto& state : routines_) {
        if (state->owner == &owner)
            state->stopped = true;
    }
}

void RoutineScheduler::Clear()
{
    routines_.clear();
}

void RoutineScheduler::DropEnded()
{
    // A routine that is running (one that started or stopped another) must
    // not have its frame, or the list it is walked from, torn down under it.
    if (resuming_ > 0)
        return;
    // Releasing the last share of a state destroys its coroutine frame through ~RoutineState.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& state) {
        return state->finished || state->stopped || !state->owner->IsAlive();
    });
}

} // namespace pagelift
