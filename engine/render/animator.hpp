#pragma once
// Key-frame animation of an object's transform: named states (clips), cross-fades,
// parameters with transitions between states, and events that call named methods.

#include "engine/core/behaviour.hpp"
#include "engine/core/message.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"
#include "engine/render/animation_curve.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Three curves, one per axis; an axis without keys is not animated (it keeps the pose
/// the object had when the animator was created). Files hold it as
/// {"x": curve, "y": curve, "z": curve} (any of them) or as a list of linear keys
/// [[time, x, y, z], ...] animating all three.
struct Vector3Track {
    AnimationCurve x;
    AnimationCurve y;
    AnimationCurve z;

    /// True when any axis has keys.
    bool Animated() const { return !x.Empty() || !y.Empty() || !z.Empty(); }
    /// The animated axes at `time`; the others come from `rest`.
    Vector3 Evaluate(float time, const Vector3& rest) const;
    /// The time of the last key of any axis.
    float EndTime() const;
};

namespace detail {
bool ReadVector3Track(Vector3Track& track, const DataIn& in);
void WriteVector3Track(const Vector3Track& track, DataOut& out);
} // namespace detail

template <>
struct DataCodec<Vector3Track> {
    static constexpr bool kSupported = true;
    static bool Read(Vector3Track& v, const DataIn& in) { return detail::ReadVector3Track(v, in); }
    static void Write(const Vector3Track& v, DataOut& out) { detail::WriteVector3Track(v, out); }
};

/// The argument an animation event passes with its method.
enum class EventArgument : std::uint8_t { None, Int, Float, String };

/// At `time` seconds into its state, `method` is sent to every component of the animated
/// object that answers it (TypeBuilder::Message), with the argument if one is given: an
/// int, a float or a std::string. Files hold it as {"time": 0.5, "method": "EndAnim"},
/// with at most one of "int": 3, "float": 0.5 or "string": "text".
struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    EventArgument argument = EventArgument::None;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    /// The interned method name (filled in when the animator starts).
    MessageId id;
};

namespace detail {
bool ReadAnimationEvent(AnimationEvent& event, const DataIn& in);
void WriteAnimationEvent(const AnimationEvent& event, DataOut& out);
} // namespace detail

template <>
struct DataCodec<AnimationEvent> {
    static constexpr bool kSupported = true;
    static bool Read(AnimationEvent& v, const DataIn& in) {
        return detail::ReadAnimationEvent(v, in);
    }
    static void Write(const AnimationEvent& v, DataOut& out) {
        detail::WriteAnimationEvent(v, out);
    }
};

/// One named state: a clip of transform tracks played at `speed`, once (holding its last
/// pose), looping, or bouncing back and forth (`loop` and `pingPong`).
struct AnimatorState {
    std::string name;
    /// Seconds; 0 or less takes the last key (of any track or event).
    float length = 0.0f;
    bool loop = false;
    /// With loop: plays forwards, then backwards, and so on.
    bool pingPong = false;
    /// Multiplies the animator's speed; negative values count as 0.
    float speed = 1.0f;
    Vector3Track position;
    /// Euler angles in degrees (applied z, x, y as everywhere in the engine).
    Vector3Track rotation;
    Vector3Track scale;
    std::vector<AnimationEvent> events;

    /// Registers the fields above.
    static void Describe(TypeBuilder& b);
    /// The clip's length in seconds (`length`, or the last key when that is 0 or less).
    float Length() const;
};

/// The kind of an animator parameter.
enum class ParameterType : std::uint8_t { Int, Float, Bool };

/// A named value transitions test; declared in the data with its starting value.
struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Int;
    /// The value, whatever the type (an int or a bool is held exactly).
    float value = 0.0f;

    /// Registers name, type and value.
    static void Describe(TypeBuilder& b);
};

/// How a condition compares its parameter with its threshold.
enum class ConditionMode : std::uint8_t { Equals, NotEquals, Greater, Less, IsTrue, IsFalse };

/// One test of a transition.
struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::Equals;
    float threshold = 0.0f;

    int parameterIndex = -1; ///< resolved when the animator starts

    /// Registers parameter, mode and threshold.
    static void Describe(TypeBuilder& b);
};

/// Moves from state `from` (empty: from any other state) to `to` when every condition
/// holds and, with `atEnd`, once the `from` clip has reached its end (a pass of a looping
/// one). A transition without conditions and with atEnd plays the next state in a chain.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool atEnd = false;
    /// Cross-fade length, seconds (0 switches at once).
    float fadeSeconds = 0.0f;

    int fromIndex = -1; ///< resolved when the animator starts (-1: any state)
    int toIndex = -1;

    /// Registers from, to, conditions, atEnd and fadeSeconds.
    static void Describe(TypeBuilder& b);
};

/// Plays key-frame clips on its object's transform (local position, rotation, scale).
///
/// One state plays at a time, or two while a cross-fade blends the old pose into the new
/// one. When enabled, the default state (or the first) plays from its start. Each frame
/// step (scaled time unless useUnscaledTime) advances the states, fires the events whose
/// times were passed, tests the transitions (not during a cross-fade), and writes the
/// pose: position and scale blended linearly, rotation spherically. Only the transform
/// parts some state animates are written, so the rest stays free for game code. The pose
/// is applied in the animator's frame step, so behaviours that read it in their own frame
/// step may see the previous frame's pose; read it in an after-frame step to be sure.
///
/// Events fire once per pass through their time: also when one step jumps over several
/// of them, at each wrap of a looping state (an event at the end and one at the start
/// both fire), in both directions of a ping-pong, and at 0 when a state starts. During a
/// cross-fade both states fire theirs. A disabled animator is frozen: no time, no
/// events, its last pose stays.
class Animator final : public Behaviour {
public:
    std::vector<AnimatorState> states;
    /// The state played when enabled; empty: the first.
    std::string defaultState;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    /// Multiplies every state's speed; negative values count as 0.
    float speed = 1.0f;
    bool useUnscaledTime = false;

    /// Registers the settings above as fields.
    static void Describe(TypeBuilder& b);

    /// Switches to the state at once, from `normalizedTime` (0..1 of its length); also
    /// restarts the state playing now. An unknown name is logged and ignored.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    /// Passed as CrossFade's normalizedTime: start a new state from its start, and leave
    /// one already playing where it is.
    static constexpr float kKeepTime = -1.0f;
    /// Blends from the pose now into the state over `seconds`, the state starting at
    /// `normalizedTime` (0..1 of its length). Asking for the state playing (and not fading
    /// out), or for the one being faded to, starts nothing, so it may be asked every
    /// frame; with a normalizedTime that state jumps there (no events fire for the jump),
    /// so a pose can be picked along a clip, as a lean by the rider's angle is.
    void CrossFade(std::string_view state, float seconds, float normalizedTime = kKeepTime);

    /// The playing state's name (during a cross-fade: the one faded to); empty when none.
    std::string_view CurrentState() const;
    /// True when `state` is playing (or being faded to).
    bool IsPlaying(std::string_view state) const { return CurrentState() == state; }
    /// Seconds into the playing state (the one faded to, during a fade).
    float StateTime() const;
    /// The playing state's time over its length; grows past 1 as loops go by.
    float NormalizedTime() const;
    /// True while a cross-fade runs.
    bool InTransition() const { return fade_.active; }
    /// The length of the named state in seconds, or 0 (logged) when there is none.
    float StateLength(std::string_view state) const;

    /// Parameters: setting or getting an undeclared one logs an error (reading gives 0).
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    /// Reads the states, parameters and transitions again (the animator reads them when it
    /// starts; call this after changing them later) and takes the object's pose now as
    /// the rest pose for axes no state animates.
    void Rebuild();

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    // A state being played: which, where, and what its last step did.
    struct Playhead {
        int state = -1;
        float time = 0.0f;      // seconds into the clip
        float played = 0.0f;    // seconds played since the state started (grows with loops)
        bool fresh = true;      // events at the start time still due
        bool backwards = false; // a ping-pong on its way back
        bool endedThisStep = false;
    };
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    struct Fade {
        bool active = false;
        bool fromPose = false; // the source is a frozen pose, not a playing state
        float elapsed = 0.0f;
        float seconds = 0.0f;
        Playhead source;
        Pose sourcePose;
    };

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name, const char* what) const;
    void PlayIndex(int state, float normalizedTime);
    void CrossFadeIndex(int state, float seconds, float normalizedTime);
    void Start(Playhead& head, int state, float normalizedTime);
    // False when an event handler changed the animator's state or stopped it.
    bool Advance(Playhead& head, float seconds);
    bool FireEvents(int state, float lo, float hi, bool includeLo, bool includeHi, bool backwards);
    bool ReachedEnd(const Playhead& head) const;
    Pose Sample(const Playhead& head) const;
    Pose CurrentPose() const;
    void ApplyPose(const Pose& pose);
    void TestTransitions();
    bool Holds(const AnimatorCondition& condition) const;

    Playhead current_;
    Fade fade_;
    Pose rest_{};
    Vector3 restEuler_{};
    std::uint32_t generation_ = 0; // bumped whenever a state starts
    bool animatesPosition_ = false;
    bool animatesRotation_ = false;
    bool animatesScale_ = false;
};

} // namespace engine

template <>
struct engine::EnumNames<engine::EventArgument> {
    static constexpr engine::EnumName<engine::EventArgument> kNames[] = {
        {"None", engine::EventArgument::None},
        {"Int", engine::EventArgument::Int},
        {"Float", engine::EventArgument::Float},
        {"String", engine::EventArgument::String}};
};
template <>
struct engine::EnumNames<engine::ParameterType> {
    static constexpr engine::EnumName<engine::ParameterType> kNames[] = {
        {"Int", engine::ParameterType::Int},
        {"Float", engine::ParameterType::Float},
        {"Bool", engine::ParameterType::Bool}};
};
template <>
struct engine::EnumNames<engine::ConditionMode> {
    static constexpr engine::EnumName<engine::ConditionMode> kNames[] = {
        {"Equals", engine::ConditionMode::Equals},
        {"NotEquals", engine::ConditionMode::NotEquals},
        {"Greater", engine::ConditionMode::Greater},
        {"Less", engine::ConditionMode::Less},
        {"IsTrue", engine::ConditionMode::IsTrue},
        {"IsFalse", engine::ConditionMode::IsFalse}};
};
