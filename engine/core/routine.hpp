#pragma once
// Routines: C++20 coroutines owned by a behaviour and resumed by the engine between
// frames. A routine function returns `Routine` and waits with co_await:
//
//   Routine Blink() {
//       for (;;) {
//           light.SetEnabled(!light.Enabled());
//           co_await WaitSeconds{0.5f};   // scaled time: frozen at time scale 0
//       }
//   }
//   StartRoutine(Blink());
//
// Waits: WaitSeconds (scaled), WaitRealSeconds, NextFrame, EndOfFrame, an AsyncOperation,
// WaitUntil(condition), or another Routine (runs it as a child and waits for its end).
// A routine stops when it returns, when stopped, and when its owner's object is
// deactivated or destroyed.

#include "engine/core/handle.hpp"
#include "engine/core/slot_pool.hpp"

#include <coroutine>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

class Behaviour;
class Time;
class RoutineScheduler;

/// An engine operation that finishes later (a scene load, say); routines can wait on it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    /// 0 to 1.
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

/// Waits this many seconds of scaled time (never ends while the time scale is 0).
struct WaitSeconds {
    float seconds;
};
/// Waits this many seconds of real time, unaffected by the time scale.
struct WaitRealSeconds {
    float seconds;
};
/// Waits until the routines phase of the next frame.
struct NextFrame {};
/// Waits until the end of this frame, after rendering.
struct EndOfFrame {};
/// A condition to wait for; made by WaitUntil().
template <class F>
struct UntilCondition {
    F condition;
};
/// Waits until `condition()` holds, checked once per frame (not at all when it holds
/// already): `co_await WaitUntil([&] { return ready; });`. The condition lives in the
/// routine's frame, so waiting allocates nothing whatever the lambda captures.
template <class F>
UntilCondition<std::decay_t<F>> WaitUntil(F&& condition) {
    return {std::forward<F>(condition)};
}

/// The return type of a routine function. Start it with Behaviour::StartRoutine, or
/// co_await it from another routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Frames come from a pool so starting routines in play allocates nothing.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);

        struct Awaiter {
            promise_type* self;
            int kind;
            double value;
            const void* target;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle) noexcept;
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w) { return {this, 1, w.seconds, nullptr}; }
        Awaiter await_transform(WaitRealSeconds w) { return {this, 2, w.seconds, nullptr}; }
        Awaiter await_transform(NextFrame) { return {this, 3, 0, nullptr}; }
        Awaiter await_transform(EndOfFrame) { return {this, 4, 0, nullptr}; }
        Awaiter await_transform(const AsyncOperation& op) { return {this, 5, 0, &op}; }
        template <class F>
        struct UntilAwaiter {
            promise_type* self;
            F condition;
            bool await_ready() { return static_cast<bool>(condition()); }
            void await_suspend(Handle) noexcept;
            void await_resume() const noexcept {}
            static bool Test(void* f) { return static_cast<bool>((*static_cast<F*>(f))()); }
        };
        template <class F>
        UntilAwaiter<F> await_transform(UntilCondition<F> w) {
            return {this, std::move(w.condition)};
        }
        struct ChildAwaiter;
        ChildAwaiter await_transform(Routine child);
    };

    Routine(Routine&& other) noexcept
        : handle_(other.handle_) {
        other.handle_ = {};
    }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    /// A routine that was never started is discarded with its frame.
    ~Routine();

    /// Hands the frame over (to the scheduler).
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h)
        : handle_(h) {}
    Handle handle_;
};

/// Waiting on a child routine: the child starts once the parent has suspended.
struct Routine::promise_type::ChildAwaiter {
    promise_type* self;
    Routine child;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) noexcept;
    void await_resume() const noexcept {}
};

inline Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine child) {
    return {this, std::move(child)};
}

/// Identifies one started routine, to stop it or ask whether it still runs.
using RoutineHandle = SlotId;

/// Owns every running routine and resumes them at the engine's frame phases.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs `routine` at once up to its first wait; it belongs to `owner`.
    RoutineHandle Start(Behaviour& owner, Routine routine);
    /// Stops one routine (and the child it waits on). Stopping a routine from inside
    /// itself ends it at its next wait.
    void Stop(RoutineHandle handle);
    /// Stops every routine of `owner`.
    void StopAll(const Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;
    /// Routines running right now.
    std::size_t Count() const { return slots_.LiveCount(); }

    /// The routines phase of a frame: time, frame, operation and condition waits.
    void ResumeWaiting();
    /// The end-of-frame phase.
    void ResumeEndOfFrame();

private:
    friend struct Routine::promise_type;
    enum class Wait : std::uint8_t {
        None,
        Seconds,
        RealSeconds,
        Frame,
        EndOfFrame,
        Operation,
        Until,
        Child
    };
    struct Slot {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        std::uint32_t parent = 0;
        std::uint32_t child = 0;
        Wait wait = Wait::None;
        bool running = false;
        bool stopRequested = false;
        bool childPending = false;
        double until = 0;
        std::uint64_t frame = 0;
        std::uint64_t waitPass = 0; // the routines pass during which the wait was set
        const AsyncOperation* operation = nullptr;
        void* conditionContext = nullptr;
        bool (*conditionTest)(void*) = nullptr;
    };

    SlotId NewSlot(Routine::Handle h, Behaviour& owner, std::uint32_t parent);
    void Resume(std::uint32_t index);
    void Finish(std::uint32_t index, bool resumeParent);
    void SetWait(std::uint32_t index, int kind, double value, const void* target);
    void SetWaitUntil(std::uint32_t index, void* context, bool (*test)(void*));
    void SetWaitChild(std::uint32_t index, Routine child);
    bool Due(const Slot& s) const;

    const Time& time_;
    SlotPool<Slot> slots_;
    std::uint64_t pass_ = 0;
    bool inWaitingPass_ = false;
    bool inEndOfFrame_ = false;
};

template <class F>
void Routine::promise_type::UntilAwaiter<F>::await_suspend(Handle) noexcept {
    // The awaiter, and so the condition, stays in the routine's frame until it resumes.
    self->scheduler->SetWaitUntil(self->slot, &condition, &Test);
}

} // namespace engine
