#pragma once
// Behaviours: components with per-frame hooks, routines and delayed calls.

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

#include <array>

namespace engine {

struct Collision;
class Collider;

/// A component with life-cycle hooks. Override only the hooks you need: the engine
/// steps a behaviour only for the hooks its class overrides.
///
/// Order within a frame: fixed steps (each: OnPhysicsStep of every behaviour, then the
/// physics world, then contact and trigger hooks), OnFrame, routines waiting on time and
/// delayed calls, OnAfterFrame, rendering, end-of-frame routines, deferred frees.
/// OnStart runs once, just before the behaviour's first step.
class Behaviour : public Component {
public:
    /// Starts a routine owned by this behaviour; it runs at once up to its first wait.
    /// On an object that is inactive in the hierarchy it logs an error and does nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    /// Calls the named method (registered with TypeBuilder::Message) after `delay`
    /// scaled seconds.
    void CallLater(MessageId method, float delay);
    /// Calls it after `delay`, then every `interval` scaled seconds.
    void CallRepeating(MessageId method, float delay, float interval);
    /// Cancels pending calls of one method (or all with a null id).
    void CancelCalls(MessageId method = {});
    /// True while a call of the method (or any call, with a null id) is pending.
    bool IsCallPending(MessageId method = {}) const;

    /// True once OnStart has run.
    bool Started() const { return started_; }

protected:
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}

    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

    /// The application goes to the background (true) or comes back (false).
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    /// The application is about to end (always after OnAppPause(true)).
    virtual void OnAppQuit() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class RoutineScheduler;
    friend class BehaviourHooks;
    template <class T>
    friend constexpr std::uint32_t detail::StepMaskOf();

    std::uint32_t stepMask_ = 0;
    std::array<std::int32_t, kStepListCount> stepSlots_{-1, -1, -1, -1, -1, -1};
    std::uint32_t routineCount_ = 0; // routines running for this behaviour
    bool started_ = false;
    bool startQueued_ = false;
};

/// Lets engine modules (physics) deliver contact hooks without being friends of every class.
class BehaviourHooks {
public:
    static void CollisionEnter(Behaviour& b, const Collision& c) { b.OnCollisionEnter(c); }
    static void CollisionStay(Behaviour& b, const Collision& c) { b.OnCollisionStay(c); }
    static void CollisionExit(Behaviour& b, const Collision& c) { b.OnCollisionExit(c); }
    static void TriggerEnter(Behaviour& b, Collider& c) { b.OnTriggerEnter(c); }
    static void TriggerStay(Behaviour& b, Collider& c) { b.OnTriggerStay(c); }
    static void TriggerExit(Behaviour& b, Collider& c) { b.OnTriggerExit(c); }
};

namespace detail {
template <class T>
constexpr std::uint32_t StepMaskOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        // A hook counts as overridden when &T::Hook names a member of a class other than
        // Behaviour. An override that is private to T cannot be named here at all; that
        // too means it was overridden.
        std::uint32_t mask = 0;
// NOLINTBEGIN(bugprone-macro-parentheses): `hook` is a member name, not an expression.
#define LANEFIRE_STEP_BIT(hook, signature, bit)                                                    \
    if constexpr (requires { &T::hook; }) {                                                        \
        if (!std::is_same_v<decltype(&T::hook), signature>)                                        \
            mask |= bit;                                                                           \
    } else {                                                                                       \
        mask |= bit;                                                                               \
    }
        LANEFIRE_STEP_BIT(OnPhysicsStep, void(Behaviour::*)(), kStepPhysics)
        LANEFIRE_STEP_BIT(OnFrame, void(Behaviour::*)(), kStepFrame)
        LANEFIRE_STEP_BIT(OnAfterFrame, void(Behaviour::*)(), kStepAfterFrame)
        LANEFIRE_STEP_BIT(OnAppPause, void(Behaviour::*)(bool), kStepAppPause)
        LANEFIRE_STEP_BIT(OnAppFocus, void(Behaviour::*)(bool), kStepAppFocus)
        LANEFIRE_STEP_BIT(OnAppQuit, void(Behaviour::*)(), kStepAppQuit)
#undef LANEFIRE_STEP_BIT
        // NOLINTEND(bugprone-macro-parentheses)
        return mask;
    }
}
} // namespace detail

} // namespace engine
