#pragma once
// The tween engine: moves, scales, rotates, punches and shakes objects and animates numbers
// over time, with easing, delays and loops.

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/message.hpp"
#include "engine/core/slot_pool.hpp"
#include "engine/math/vector3.hpp"
#include "engine/tween/easing.hpp"

#include <cstdint>
#include <vector>

namespace engine {

class SceneObject;

/// What a tween does when it reaches its end: stop there; jump back to the start and run
/// again; or run back to the start and forth again.
enum class LoopType : std::uint8_t { None, Restart, PingPong };

template <>
struct EnumNames<LoopType> {
    static constexpr EnumName<LoopType> kNames[] = {
        {"None", LoopType::None}, {"Restart", LoopType::Restart}, {"PingPong", LoopType::PingPong}};
};

/// A method called by name on an object: sent as a message to `target`'s components, with
/// no argument, with `intArgument` when `hasInt` is set, or (for a value tween's update)
/// with the new float value. An empty `method` calls nothing.
struct TweenCall {
    Ref<SceneObject> target;
    MessageId method;
    bool hasInt = false;
    int intArgument = 0;

    TweenCall() = default;
    TweenCall(SceneObject* target, MessageId method);
    TweenCall(SceneObject* target, MessageId method, int argument);
    bool IsSet() const { return !method.IsNull(); }
};

/// How one tween runs.
struct TweenOptions {
    /// Seconds for one run from start to end (one way of a ping-pong). 0 jumps to the end on
    /// the tween's first frame.
    float duration = 1.0f;
    /// Seconds before it starts; its start values are read when the delay is over.
    float delay = 0.0f;
    EaseType ease = kDefaultEase;
    LoopType loop = LoopType::None;
    /// Moves and rotations work in the parent's coordinates (local position, local
    /// rotation) instead of the world's. Scales are always local.
    bool local = false;
    /// Runs on real time, unaffected by the time scale (interface animations during slow
    /// motion and pause); otherwise on scaled time.
    bool realTime = false;
    /// Called when the tween reaches its end; a looping tween calls it at the end of every
    /// run (once a frame at most). Not called when the tween is stopped or its object goes.
    TweenCall onComplete;
};

/// Names one tween. Stale once the tween has ended: the calls that take one then do nothing.
using TweenHandle = SlotId;

/// The engine's tweens: an EngineSystem and the TweenSystem service. Construct it with the
/// engine and destroy it before the engine.
///
/// Each frame, after every behaviour's OnFrame, every running tween advances by the frame's
/// scaled time (real time for `realTime` tweens), in the order the tweens were started, and
/// writes its property; a tween started during that pass first advances on the next frame.
/// A tween holds still while its object is inactive in the hierarchy and while paused. A
/// tween whose object (or, for a value tween, the update call's target) is destroyed ends
/// with no callback. Callbacks may start, pause and stop tweens, and destroy objects.
///
/// Starting a tween of one kind (move, scale, rotate, punch scale, punch position, shake
/// rotation) on an object stops the tween of the same kind already on it, without its
/// completion call; value tweens never replace each other. Tweens are pooled: once as many
/// have run at once as will ever run, starting and running them allocates nothing.
class TweenSystem final : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The TweenSystem service of Engine::Current(), or null.
    static TweenSystem* Current();

    /// Moves `object` to `target` (world, or the parent's coordinates with `local`).
    TweenHandle MoveTo(SceneObject& object, const Vector3& target, const TweenOptions& options);
    /// Puts `object` at `from` at once (world, or local with `local`) and moves it back to
    /// where it stood.
    TweenHandle MoveFrom(SceneObject& object, const Vector3& from, const TweenOptions& options);
    /// Scales `object`'s local scale to `target`.
    TweenHandle ScaleTo(SceneObject& object, const Vector3& target, const TweenOptions& options);
    /// Turns `object` to the Euler angles `targetDegrees` (world, or local with `local`),
    /// each angle the short way round.
    TweenHandle RotateTo(SceneObject& object, const Vector3& targetDegrees,
                         const TweenOptions& options);
    /// Runs a number from `from` to `to`, sending `onUpdate`'s method to its target with
    /// each new float value (the first at the first frame of running, the last exactly `to`).
    /// The tween belongs to `owner`: pausing or stopping `owner`'s tweens reaches it.
    TweenHandle ValueTo(SceneObject& owner, float from, float to, const TweenCall& onUpdate,
                        const TweenOptions& options);
    /// Kicks the local scale by `amount` and lets it swing back to where it was (Punch
    /// easing; `options.ease` is not used).
    TweenHandle PunchScale(SceneObject& object, const Vector3& amount, const TweenOptions& options);
    /// As PunchScale, for the position (world, or local with `local`).
    TweenHandle PunchPosition(SceneObject& object, const Vector3& amount,
                              const TweenOptions& options);
    /// Shakes the rotation by up to `amountDegrees` on each axis (random each frame, from
    /// the engine's random numbers), dying away to the rotation it started from
    /// (`options.ease` is not used).
    TweenHandle ShakeRotation(SceneObject& object, const Vector3& amountDegrees,
                              const TweenOptions& options);

    /// Pauses, resumes or stops (without completion calls) every tween on `object`.
    void Pause(SceneObject& object);
    void Resume(SceneObject& object);
    void Stop(SceneObject& object);
    /// Stops one tween (no completion call); a stale handle does nothing.
    void Stop(TweenHandle tween);
    /// True while the tween has not ended (paused or waiting tweens count).
    bool IsRunning(TweenHandle tween) const;
    /// Tweens on `object` that have not ended.
    int CountOn(const SceneObject& object) const;
    /// Tweens that have not ended, on any object.
    int Count() const;

    void FrameStep() override;
    void SceneUnloading(Scene& scene) override;

private:
    struct Tween;
    enum class Kind : std::uint8_t;

    TweenHandle Start(Kind kind, SceneObject& object, const Vector3& value,
                      const TweenOptions& options, const char* operation);
    SlotId Acquire();
    void Grow();
    // Ends a tween without its completion call. Its slot goes back to the pool only
    // outside a frame pass, so the lists the pass walks never change under it.
    void Kill(std::uint32_t index);
    void Compact();
    bool Alive(SlotId id) const;
    void Advance(std::uint32_t index);
    void ReadStart(Tween& tween, SceneObject& object);
    // Writes the tween's property at `fraction` of the way from its start to its end;
    // value tweens send their update (the tween may be gone after that).
    void Apply(std::uint32_t index, SceneObject& object, float fraction);
    static void Call(const TweenCall& call);

    // The pool's live slots listed in start order; tweens started during a pass wait in
    // started_ and join running_ after it.
    Engine& engine_;
    SlotPool<Tween> slots_;
    std::vector<std::uint32_t> running_;
    std::vector<std::uint32_t> started_; // started during the frame's pass
    int passDepth_ = 0;
    bool needsCompact_ = false;
};

} // namespace engine
