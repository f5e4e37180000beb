/*
 * Passes control between nested routines and records in a shared RoutineState what the chain is
 * waiting for. Awaiting a routine hands the state down to the child, and the child's final suspend
 * hands control back to its parent, while leaf follows the innermost coroutine. A chain finishes
 * when its outermost routine ends or when one of its routines throws.
 */
#include "engine/core/Routine.h"

#include "engine/core/RoutineScheduler.h"
#include "engine/core/RoutineState.h"

#include <cassert>

namespace pagelift {

namespace {

// Marks the routine's innermost coroutine as waiting, from the frame and
// time in which it suspended.
RoutineState& Suspend(Routine::Handle waiting, RoutineState::Wait wait)
{
    RoutineState* state = waiting.promise().state;
    assert(state && "a routine must be started by Component::StartRoutine before it can wait");
    state->leaf = waiting;
    state->wait = wait;
    state->suspendedInFrame = RoutineScheduler::CurrentFrame();
    return *state;
}

} // namespace

Routine::Routine(Routine&& other) noexcept
    : handle_(std::exchange(other.handle_, {}))
{
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        // The old frame is destroyed first, and the source is left empty so that two owners never
        // destroy one frame.
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (handle_)
        handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept
{
    if (state)
        state->error = std::current_exception();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept
{
    promise_type& promise = finished.promise();
    RoutineState* state = promise.state;
    // A failed routine does not hand control back to the routine awaiting it:
    // the whole chain ends, and the scheduler reports the error.
    if (state && !state->error && promise.continuation) {
        state->leaf = promise.continuation;
        return promise.continuation;
    }
    if (state)
        state->finished = true;
    // With nothing to continue, the no-op handle returns control to whoever resumed the chain.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept
{
    RoutineState* state = parent.promise().state;
    child.promise().state = state;
    child.promise().continuation = parent;
    if (state)
        state->leaf = child;
    // Returning the child's handle starts it at once, since a routine is created suspended and
    // would otherwise not run.
    return child;
}

void Seconds::await_suspend(Routine::Handle waiting) const noexcept
{
    // The deadline is absolute: Seconds(0.3) awaited at time 12.0 gives 12.3.
    Suspend(waiting, RoutineState::Wait::Seconds).resumeAt = RoutineScheduler::CurrentTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle waiting) const noexcept
{
    Suspend(waiting, RoutineState::Wait::NextFrame);
}

void EndOfFrame::await_suspend(Routine::Handle waiting) const noexcept
{
    Suspend(waiting, RoutineState::Wait::EndOfFrame);
}

void Until::await_suspend(Routine::Handle waiting)
{
    Suspend(waiting, RoutineState::Wait::Until).condition = std::move(condition);
}

bool RoutineHandle::Running() const
{
    auto state = state_.lock();
    // A state that is already gone counts as not running.
    return state && !state->finished && !state->stopped;
}

void RoutineHandle::Stop()
{
    // Only sets a flag, so the coroutine frame is not destroyed here and a routine may stop itself
    // through its handle.
    if (auto state = state_.lock())
        state->stopped = true;
}

} // namespace pagelift
