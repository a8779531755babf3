#include "engine/render/animator.hpp"

#include "engine/core/data_value.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/scalar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// The most clip passes one step runs through, so a tiny clip and a big step cannot hang.
constexpr int kMaxPassesPerStep = 64;

bool ReadNumber(const DataIn& in, float& out) {
    return DataCodec<float>::Read(out, in);
}

} // namespace

// --- Vector3Track ---

Vector3 Vector3Track::Evaluate(float time, const Vector3& rest) const {
    return {x.Empty() ? rest.x : x.Evaluate(time), y.Empty() ? rest.y : y.Evaluate(time),
            z.Empty() ? rest.z : z.Evaluate(time)};
}

float Vector3Track::EndTime() const {
    return std::max({x.EndTime(), y.EndTime(), z.EndTime()});
}

namespace detail {

bool ReadVector3Track(Vector3Track& track, const DataIn& in) {
    if (in.IsArray()) {
        // [[time, x, y, z], ...]: linear keys on all three axes.
        std::vector<CurveKey> keys[3];
        for (std::size_t i = 0; i < in.Size(); ++i) {
            float f[4];
            if (!ReadFloats(in.Element(i), f, 4, "a key [time, x, y, z]"))
                continue;
            for (int axis = 0; axis < 3; ++axis)
                keys[axis].push_back({f[0], f[axis + 1], 0, 0});
        }
        AnimationCurve* curves[3] = {&track.x, &track.y, &track.z};
        for (int axis = 0; axis < 3; ++axis) {
            std::vector<CurveKey>& k = keys[axis];
            std::stable_sort(k.begin(), k.end(),
                             [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
            for (std::size_t i = 0; i < k.size(); ++i) {
                const std::size_t a = i > 0 ? i - 1 : i;
                const std::size_t b = i + 1 < k.size() ? i + 1 : i;
                auto slope = [&](std::size_t p, std::size_t q) {
                    const float dt = k[q].time - k[p].time;
                    return dt > 0.0f ? (k[q].value - k[p].value) / dt : 0.0f;
                };
                k[i].inTangent = i > 0 ? slope(a, i) : slope(i, b);
                k[i].outTangent = i + 1 < k.size() ? slope(i, b) : k[i].inTangent;
            }
            *curves[axis] = AnimationCurve(std::move(k));
        }
        return true;
    }
    if (!in.IsObject()) {
        in.Expected(
            "a track: {\"x\": curve, \"y\": curve, \"z\": curve} or [[time, x, y, z], ...]");
        return false;
    }
    in.ForEachMember([&](std::string_view name, const DataIn& value) {
        if (name == "x")
            ReadCurve(track.x, value);
        else if (name == "y")
            ReadCurve(track.y, value);
        else if (name == "z")
            ReadCurve(track.z, value);
        else
            value.Fail("unknown track axis \"" + std::string(name) + "\" (x, y or z)");
    });
    return true;
}

void WriteVector3Track(const Vector3Track& track, DataOut& out) {
    out.BeginObject();
    const AnimationCurve* curves[3] = {&track.x, &track.y, &track.z};
    const char* names[3] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis)
        if (!curves[axis]->Empty()) {
            out.Key(names[axis]);
            WriteCurve(*curves[axis], out);
        }
    out.EndObject();
}

bool ReadAnimationEvent(AnimationEvent& event, const DataIn& in) {
    if (!in.IsObject()) {
        in.Expected("an event {\"time\": t, \"method\": \"Name\"}");
        return false;
    }
    bool ok = true;
    int arguments = 0;
    in.ForEachMember([&](std::string_view name, const DataIn& value) {
        if (name == "time") {
            ok = ReadNumber(value, event.time) && ok;
        } else if (name == "method") {
            ok = DataCodec<std::string>::Read(event.method, value) && ok;
        } else if (name == "int") {
            if (DataCodec<int>::Read(event.intValue, value)) {
                event.argument = EventArgument::Int;
                ++arguments;
            }
        } else if (name == "float") {
            if (ReadNumber(value, event.floatValue)) {
                event.argument = EventArgument::Float;
                ++arguments;
            }
        } else if (name == "string") {
            if (DataCodec<std::string>::Read(event.stringValue, value)) {
                event.argument = EventArgument::String;
                ++arguments;
            }
        } else {
            value.Fail("unknown event field \"" + std::string(name) + "\"");
        }
    });
    if (arguments > 1)
        in.Fail("an event passes one argument at most (int, float or string)");
    if (event.method.empty()) {
        in.Fail("an event needs a \"method\"");
        ok = false;
    }
    return ok;
}

void WriteAnimationEvent(const AnimationEvent& event, DataOut& out) {
    out.BeginObject();
    out.Key("time");
    out.Float(event.time);
    out.Key("method");
    out.String(event.method);
    switch (event.argument) {
    case EventArgument::Int:
        out.Key("int");
        out.Integer(event.intValue);
        break;
    case EventArgument::Float:
        out.Key("float");
        out.Float(event.floatValue);
        break;
    case EventArgument::String:
        out.Key("string");
        out.String(event.stringValue);
        break;
    case EventArgument::None:
        break;
    }
    out.EndObject();
}

} // namespace detail

// --- records ---

void AnimatorState::Describe(TypeBuilder& b) {
    b.Field<&AnimatorState::name>("name")
        .Field<&AnimatorState::length>("length")
        .Field<&AnimatorState::loop>("loop")
        .Field<&AnimatorState::pingPong>("pingPong")
        .Field<&AnimatorState::speed>("speed")
        .Field<&AnimatorState::position>("position")
        .Field<&AnimatorState::rotation>("rotation")
        .Field<&AnimatorState::scale>("scale")
        .Field<&AnimatorState::events>("events");
}

float AnimatorState::Length() const {
    if (length > 0.0f)
        return length;
    float end = std::max({position.EndTime(), rotation.EndTime(), scale.EndTime()});
    for (const AnimationEvent& e : events)
        end = std::max(end, e.time);
    return end;
}

void AnimatorParameter::Describe(TypeBuilder& b) {
    b.Field<&AnimatorParameter::name>("name")
        .Field<&AnimatorParameter::type>("type")
        .Field<&AnimatorParameter::value>("value");
}

void AnimatorCondition::Describe(TypeBuilder& b) {
    b.Field<&AnimatorCondition::parameter>("parameter")
        .Field<&AnimatorCondition::mode>("mode")
        .Field<&AnimatorCondition::threshold>("threshold");
}

void AnimatorTransition::Describe(TypeBuilder& b) {
    b.Field<&AnimatorTransition::from>("from")
        .Field<&AnimatorTransition::to>("to")
        .Field<&AnimatorTransition::conditions>("conditions")
        .Field<&AnimatorTransition::atEnd>("atEnd")
        .Field<&AnimatorTransition::fadeSeconds>("fadeSeconds");
}

// --- Animator ---

void Animator::Describe(TypeBuilder& b) {
    b.Field<&Animator::states>("states")
        .Field<&Animator::defaultState>("defaultState")
        .Field<&Animator::parameters>("parameters")
        .Field<&Animator::transitions>("transitions")
        .Field<&Animator::speed>("speed")
        .Field<&Animator::useUnscaledTime>("useUnscaledTime");
}

int Animator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Animator::FindParameter(std::string_view name, const char* what) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    log::Error("Animator on \"{}\": {} of unknown parameter \"{}\"", Object().Name(), what, name);
    return -1;
}

void Animator::Rebuild() {
    for (AnimatorState& state : states) {
        std::stable_sort(
            state.events.begin(), state.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        for (AnimationEvent& e : state.events)
            e.id = MessageId(e.method);
    }
    for (AnimatorTransition& t : transitions) {
        t.fromIndex = t.from.empty() ? -1 : FindState(t.from);
        t.toIndex = FindState(t.to);
        if ((!t.from.empty() && t.fromIndex < 0) || t.toIndex < 0) {
            log::Error("Animator on \"{}\": the transition from \"{}\" to \"{}\" names an unknown "
                       "state; it never runs",
                       Object().Name(), t.from, t.to);
            t.toIndex = -1;
        }
        for (AnimatorCondition& c : t.conditions)
            c.parameterIndex = FindParameter(c.parameter, "a transition condition");
    }
    animatesPosition_ = animatesRotation_ = animatesScale_ = false;
    for (const AnimatorState& state : states) {
        animatesPosition_ = animatesPosition_ || state.position.Animated();
        animatesRotation_ = animatesRotation_ || state.rotation.Animated();
        animatesScale_ = animatesScale_ || state.scale.Animated();
    }
    const Transform& t = Object().GetTransform();
    rest_ = {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    restEuler_ = t.LocalEulerAngles();
}

void Animator::OnStart() {
    Rebuild();
    if (!defaultState.empty() && FindState(defaultState) < 0)
        log::Error("Animator on \"{}\": no default state \"{}\"", Object().Name(), defaultState);
    // Something may have asked for a state already (right after adding the component).
    if (current_.state < 0)
        PlayIndex(defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState), 0.0f);
}

void Animator::OnEnable() {
    // The first enabling leaves the default state to OnStart, once the fields are set.
    if (Started())
        PlayIndex(defaultState.empty() ? (states.empty() ? -1 : 0) : FindState(defaultState), 0.0f);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const int index = FindState(state);
    if (index < 0) {
        log::Error("Animator on \"{}\": no state \"{}\" to play", Object().Name(), state);
        return;
    }
    PlayIndex(index, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float seconds, float normalizedTime) {
    const int index = FindState(state);
    if (index < 0) {
        log::Error("Animator on \"{}\": no state \"{}\" to cross-fade to", Object().Name(), state);
        return;
    }
    CrossFadeIndex(index, seconds, normalizedTime);
}

void Animator::PlayIndex(int state, float normalizedTime) {
    fade_.active = false;
    if (state < 0) {
        current_ = Playhead{};
        return;
    }
    Start(current_, state, normalizedTime);
}

void Animator::CrossFadeIndex(int state, float seconds, float normalizedTime) {
    const bool keepTime = !(normalizedTime >= 0.0f);
    if (current_.state == state) {
        // Playing it, or fading to it already: only a seek, when one was asked for.
        if (!keepTime) {
            current_.time =
                std::min(normalizedTime, 1.0f) * states[static_cast<std::size_t>(state)].Length();
            current_.played = current_.time;
            current_.backwards = false;
        }
        return;
    }
    if (keepTime)
        normalizedTime = 0.0f;
    if (!(seconds > 0.0f) || current_.state < 0) {
        PlayIndex(state, normalizedTime);
        return;
    }
    if (fade_.active) {
        // Fading again mid-fade: start from the blended pose as it is now.
        fade_.sourcePose = CurrentPose();
        fade_.fromPose = true;
    } else {
        fade_.source = current_;
        fade_.fromPose = false;
    }
    fade_.active = true;
    fade_.elapsed = 0.0f;
    fade_.seconds = seconds;
    Start(current_, state, normalizedTime);
}

void Animator::Start(Playhead& head, int state, float normalizedTime) {
    ++generation_;
    head = Playhead{};
    head.state = state;
    const float start = normalizedTime > 0.0f ? std::min(normalizedTime, 1.0f) : 0.0f;
    head.time = start * states[static_cast<std::size_t>(state)].Length();
    head.played = head.time;
}

std::string_view Animator::CurrentState() const {
    if (current_.state < 0 || current_.state >= static_cast<int>(states.size()))
        return {};
    return states[static_cast<std::size_t>(current_.state)].name;
}

float Animator::StateTime() const {
    return current_.state < 0 ? 0.0f : current_.time;
}

float Animator::NormalizedTime() const {
    if (current_.state < 0 || current_.state >= static_cast<int>(states.size()))
        return 0.0f;
    const float length = states[static_cast<std::size_t>(current_.state)].Length();
    return length > 0.0f ? current_.played / length : 1.0f;
}

float Animator::StateLength(std::string_view state) const {
    const int index = FindState(state);
    if (index < 0) {
        log::Error("Animator on \"{}\": no state \"{}\"", Object().Name(), state);
        return 0.0f;
    }
    return states[static_cast<std::size_t>(index)].Length();
}

void Animator::SetInteger(std::string_view name, int value) {
    const int i = FindParameter(name, "SetInteger");
    if (i >= 0)
        parameters[static_cast<std::size_t>(i)].value = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
    const int i = FindParameter(name, "GetInteger");
    return i < 0 ? 0 : static_cast<int>(std::lround(parameters[static_cast<std::size_t>(i)].value));
}

void Animator::SetFloat(std::string_view name, float value) {
    const int i = FindParameter(name, "SetFloat");
    if (i >= 0)
        parameters[static_cast<std::size_t>(i)].value = value;
}

float Animator::GetFloat(std::string_view name) const {
    const int i = FindParameter(name, "GetFloat");
    return i < 0 ? 0.0f : parameters[static_cast<std::size_t>(i)].value;
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = FindParameter(name, "SetBool");
    if (i >= 0)
        parameters[static_cast<std::size_t>(i)].value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = FindParameter(name, "GetBool");
    return i >= 0 && parameters[static_cast<std::size_t>(i)].value != 0.0f;
}

bool Animator::FireEvents(int stateIndex, float lo, float hi, bool includeLo, bool includeHi,
                          bool backwards) {
    const std::uint32_t generation = generation_;
    auto due = [&](float t) {
        return (t > lo || (includeLo && t == lo)) && (t < hi || (includeHi && t == hi));
    };
    const std::size_t count = states[static_cast<std::size_t>(stateIndex)].events.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = backwards ? count - 1 - n : n;
        // Re-read each time: a handler may have changed the list.
        const auto& events = states[static_cast<std::size_t>(stateIndex)].events;
        if (i >= events.size())
            return false;
        const AnimationEvent& e = events[i];
        if (!due(e.time))
            continue;
        MessageId id = e.id.IsNull() ? MessageId(e.method) : e.id;
        SceneObject& object = Object();
        switch (e.argument) {
        case EventArgument::None:
            object.Send(id);
            break;
        case EventArgument::Int:
            object.Send(id, e.intValue);
            break;
        case EventArgument::Float:
            object.Send(id, e.floatValue);
            break;
        case EventArgument::String:
            object.Send(id, e.stringValue);
            break;
        }
        if (generation != generation_ || !IsLive())
            return false;
    }
    return true;
}

bool Animator::Advance(Playhead& head, float seconds) {
    head.endedThisStep = false;
    const AnimatorState& state = states[static_cast<std::size_t>(head.state)];
    const int index = head.state;
    const float length = state.Length();
    // Negative (and NaN) speeds count as 0.
    const float rate = (speed > 0.0f ? speed : 0.0f) * (state.speed > 0.0f ? state.speed : 0.0f);
    float remaining = seconds * rate;
    if (!(remaining >= 0.0f))
        remaining = 0.0f;
    if (!(length > 0.0f)) {
        // A pose without time: its events fire once, when it starts.
        const bool fresh = head.fresh;
        head.fresh = false;
        head.endedThisStep = fresh;
        return !fresh || FireEvents(index, 0.0f, 0.0f, true, true, false);
    }
    if (remaining == 0.0f && !head.fresh)
        return true;
    head.played += remaining;
    bool includeStart = head.fresh;
    head.fresh = false;
    if (!state.loop) {
        const float from = head.time;
        const float to = std::min(from + remaining, length);
        head.time = to;
        head.endedThisStep = to >= length && (from < length || includeStart);
        return FireEvents(index, from, to, includeStart, true, false);
    }
    for (int pass = 0; pass < kMaxPassesPerStep; ++pass) {
        if (!head.backwards) {
            const float to = head.time + remaining;
            if (to < length) {
                const float from = head.time;
                head.time = to;
                return FireEvents(index, from, to, includeStart, true, false);
            }
            const float from = head.time;
            remaining = to - length;
            head.endedThisStep = true;
            if (state.pingPong) {
                head.time = length;
                head.backwards = true;
                if (!FireEvents(index, from, length, includeStart, true, false))
                    return false;
                includeStart = false; // the turning point fired on the way up
            } else {
                head.time = 0.0f;
                if (!FireEvents(index, from, length, includeStart, true, false))
                    return false;
                includeStart = true; // a new pass: its start is due
            }
        } else {
            const float to = head.time - remaining;
            if (to > 0.0f) {
                const float from = head.time;
                head.time = to;
                return FireEvents(index, to, from, true, includeStart, true);
            }
            const float from = head.time;
            remaining = -to;
            head.time = 0.0f;
            head.backwards = false;
            head.endedThisStep = true;
            if (!FireEvents(index, 0.0f, from, true, includeStart, true))
                return false;
            includeStart = false; // the turning point fired on the way down
        }
        if (remaining <= 0.0f && !includeStart)
            return true;
    }
    // A step spanning more passes than that keeps only where it lands.
    head.time = head.backwards ? length - scalar::Repeat(remaining, length)
                               : scalar::Repeat(remaining, length);
    return true;
}

bool Animator::ReachedEnd(const Playhead& head) const {
    const AnimatorState& state = states[static_cast<std::size_t>(head.state)];
    if (state.loop)
        return head.endedThisStep;
    return head.time >= state.Length();
}

Animator::Pose Animator::Sample(const Playhead& head) const {
    const AnimatorState& state = states[static_cast<std::size_t>(head.state)];
    Pose pose;
    pose.position = state.position.Evaluate(head.time, rest_.position);
    pose.rotation = state.rotation.Animated()
                        ? Quaternion::Euler(state.rotation.Evaluate(head.time, restEuler_))
                        : rest_.rotation;
    pose.scale = state.scale.Evaluate(head.time, rest_.scale);
    return pose;
}

Animator::Pose Animator::CurrentPose() const {
    const Pose target = Sample(current_);
    if (!fade_.active)
        return target;
    const Pose source = fade_.fromPose ? fade_.sourcePose : Sample(fade_.source);
    const float w = fade_.seconds > 0.0f ? scalar::Clamp01(fade_.elapsed / fade_.seconds) : 1.0f;
    return {Vector3::Lerp(source.position, target.position, w),
            Quaternion::Slerp(source.rotation, target.rotation, w),
            Vector3::Lerp(source.scale, target.scale, w)};
}

void Animator::ApplyPose(const Pose& pose) {
    Transform& t = Object().GetTransform();
    if (animatesPosition_)
        t.SetLocalPosition(pose.position);
    if (animatesRotation_)
        t.SetLocalRotation(pose.rotation);
    if (animatesScale_)
        t.SetLocalScale(pose.scale);
}

bool Animator::Holds(const AnimatorCondition& c) const {
    if (c.parameterIndex < 0 || c.parameterIndex >= static_cast<int>(parameters.size()))
        return false;
    const float v = parameters[static_cast<std::size_t>(c.parameterIndex)].value;
    switch (c.mode) {
    case ConditionMode::Equals:
        return v == c.threshold;
    case ConditionMode::NotEquals:
        return v != c.threshold;
    case ConditionMode::Greater:
        return v > c.threshold;
    case ConditionMode::Less:
        return v < c.threshold;
    case ConditionMode::IsTrue:
        return v != 0.0f;
    case ConditionMode::IsFalse:
        return v == 0.0f;
    }
    return false;
}

void Animator::TestTransitions() {
    for (const AnimatorTransition& t : transitions) {
        if (t.toIndex < 0 || t.toIndex >= static_cast<int>(states.size()))
            continue;
        if (t.fromIndex < 0 ? t.toIndex == current_.state : t.fromIndex != current_.state)
            continue;
        if (t.atEnd && !ReachedEnd(current_))
            continue;
        bool holds = true;
        for (const AnimatorCondition& c : t.conditions)
            holds = holds && Holds(c);
        if (!holds)
            continue;
        CrossFadeIndex(t.toIndex, t.fadeSeconds, 0.0f);
        return;
    }
}

void Animator::OnFrame() {
    if (current_.state < 0 || current_.state >= static_cast<int>(states.size()))
        return;
    const Time& time = GetEngine().GetTime();
    const float dt = useUnscaledTime ? time.RealDeltaTime() : time.DeltaTime();
    const std::uint32_t generation = generation_;
    // An event handler that switched states has its own start to play from; this step's
    // remaining work is for the state it left.
    if (!Advance(current_, dt) && (generation != generation_ || !IsLive())) {
        if (IsLive())
            ApplyPose(CurrentPose());
        return;
    }
    if (fade_.active) {
        if (!fade_.fromPose && fade_.source.state >= 0 &&
            fade_.source.state < static_cast<int>(states.size()) && !Advance(fade_.source, dt) &&
            (generation != generation_ || !IsLive())) {
            if (IsLive())
                ApplyPose(CurrentPose());
            return;
        }
        fade_.elapsed += dt;
        if (fade_.elapsed >= fade_.seconds)
            fade_.active = false;
    }
    if (!fade_.active)
        TestTransitions();
    ApplyPose(CurrentPose());
}

} // namespace engine
