#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace pagelift {

class Component;
struct RoutineState;

// A routine is a C++20 coroutine that waits across frames:
//
//     Routine Panel::C_Show() {
//         animator->Play("Show");
//         co_await Seconds(0.3);
//         co_await Until([this] { return loaded_; });
//         co_await C_Settle();          // another routine, run to its end
//     }
//
// A routine is started by a component (Component::StartRoutine) and dies with
// it. Nothing resumes in the frame in which it suspended, except EndOfFrame,
// which resumes after the frame was drawn. An exception thrown inside a
// routine ends that routine (and the routines awaiting it) with a log line.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept { }
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept { }
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it to its end inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept { }
    };
    Awaiter operator co_await() && noexcept { return { handle_ }; }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle)
        : handle_(handle)
    {
    }
    Handle handle_;
};

// Waits this many seconds of engine time (the frame clock).
struct Seconds {
    explicit Seconds(double seconds)
        : seconds(seconds)
    {
    }
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept { }
};

// Waits until the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept { }
};

// Waits until the current frame has been drawn (a capture reads it then).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept { }
};

// Waits until the condition holds; checked once a frame after Update.
//
// g++ 12 destroys a temporary that owns resources twice when it stands inside
// a co_await expression and the coroutine suspends there, so a condition
// written in place may capture only what is trivially destroyed (this,
// pointers, references, numbers). A condition that must own something (a
// shared_ptr, a string) is named first:
//     auto done = [request] { return request->IsDone(); };
//     co_await Until(done);
struct Until {
    template <typename Condition>
    explicit Until(Condition&& condition)
        : condition(std::forward<Condition>(condition))
    {
        static_assert(std::is_lvalue_reference_v<Condition> || std::is_trivially_destructible_v<Condition>,
            "a condition written inside co_await Until(...) must capture only trivially destructible values; "
            "name it first (auto done = [...]; co_await Until(done);)");
    }
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept { }
};

// What a component gets back from StartRoutine: it can tell whether the
// routine has ended and stop it. It does not keep the routine alive.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state)
        : state_(std::move(state))
    {
    }
    bool Running() const;
    void Stop();

private:
    std::weak_ptr<RoutineState> state_;
};

} // namespace pagelift
