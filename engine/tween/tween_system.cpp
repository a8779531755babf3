#include "engine/tween/tween_system.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/scalar.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Enough for a busy screen; the pool doubles when all are in use at once.
constexpr std::size_t kInitialSlots = 256;

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float c) {
    return {a.x + (b.x - a.x) * c, a.y + (b.y - a.y) * c, a.z + (b.z - a.z) * c};
}

} // namespace

enum class TweenSystem::Kind : std::uint8_t {
    Move,
    Scale,
    Rotate,
    Value,
    PunchScale,
    PunchPosition,
    Shake,
};

struct TweenSystem::Tween {
    Ref<SceneObject> object;
    TweenCall onUpdate;
    TweenCall onComplete;
    // The property at the start (read when the delay ends) and the target; for punches and
    // shakes `end` holds the amount. Rotations keep the short turn per axis in `delta`.
    Vector3 start{};
    Vector3 end{};
    Vector3 delta{};
    float from = 0;
    float to = 0;
    float duration = 0;
    float delay = 0;   // left to wait
    float elapsed = 0; // into the current run
    Kind kind = Kind::Move;
    EaseType ease = kDefaultEase;
    LoopType loop = LoopType::None;
    bool local = false;
    bool realTime = false;
    bool alive = false; // until killed; the slot itself is released at the next compaction
    bool paused = false;
    bool begun = false;    // the delay is over and the start values are read
    bool backward = false; // a ping-pong on its way back
};

TweenCall::TweenCall(SceneObject* target_, MessageId method_)
    : target(target_)
    , method(method_) {}

TweenCall::TweenCall(SceneObject* target_, MessageId method_, int argument)
    : target(target_)
    , method(method_)
    , hasInt(true)
    , intArgument(argument) {}

TweenSystem::TweenSystem(Engine& engine)
    : engine_(engine) {
    Grow();
    engine_.AddSystem(*this);
    engine_.SetService<TweenSystem>(this);
}

TweenSystem::~TweenSystem() {
    engine_.RemoveSystem(*this);
    if (engine_.GetService<TweenSystem>() == this)
        engine_.SetService<TweenSystem>(nullptr);
}

TweenSystem* TweenSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetService<TweenSystem>() : nullptr;
}

// --- starting ---

TweenHandle TweenSystem::MoveTo(SceneObject& object, const Vector3& target,
                                const TweenOptions& options) {
    return Start(Kind::Move, object, target, options, "MoveTo");
}

TweenHandle TweenSystem::MoveFrom(SceneObject& object, const Vector3& from,
                                  const TweenOptions& options) {
    Transform& transform = object.GetTransform();
    const Vector3 home = options.local ? transform.LocalPosition() : transform.Position();
    if (!Finite(from)) {
        log::Error("TweenSystem::MoveFrom on '{}': start ({}, {}, {}) is not finite; no tween",
                   object.Path(), from.x, from.y, from.z);
        return {};
    }
    const TweenHandle handle = Start(Kind::Move, object, home, options, "MoveFrom");
    if (!handle.IsNull()) {
        if (options.local)
            transform.SetLocalPosition(from);
        else
            transform.SetPosition(from);
    }
    return handle;
}

TweenHandle TweenSystem::ScaleTo(SceneObject& object, const Vector3& target,
                                 const TweenOptions& options) {
    return Start(Kind::Scale, object, target, options, "ScaleTo");
}

TweenHandle TweenSystem::RotateTo(SceneObject& object, const Vector3& targetDegrees,
                                  const TweenOptions& options) {
    return Start(Kind::Rotate, object, targetDegrees, options, "RotateTo");
}

TweenHandle TweenSystem::ValueTo(SceneObject& owner, float from, float to,
                                 const TweenCall& onUpdate, const TweenOptions& options) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
        log::Error("TweenSystem::ValueTo on '{}': range {} to {} is not finite; no tween",
                   owner.Path(), from, to);
        return {};
    }
    if (onUpdate.IsSet() && !onUpdate.target) {
        log::Error("TweenSystem::ValueTo on '{}': the update '{}' has no object; no tween",
                   owner.Path(), onUpdate.method.Name());
        return {};
    }
    const TweenHandle handle = Start(Kind::Value, owner, Vector3{}, options, "ValueTo");
    if (!handle.IsNull()) {
        Tween& t = slots_[handle.index];
        t.from = from;
        t.to = to;
        t.onUpdate = onUpdate;
    }
    return handle;
}

TweenHandle TweenSystem::PunchScale(SceneObject& object, const Vector3& amount,
                                    const TweenOptions& options) {
    return Start(Kind::PunchScale, object, amount, options, "PunchScale");
}

TweenHandle TweenSystem::PunchPosition(SceneObject& object, const Vector3& amount,
                                       const TweenOptions& options) {
    return Start(Kind::PunchPosition, object, amount, options, "PunchPosition");
}

TweenHandle TweenSystem::ShakeRotation(SceneObject& object, const Vector3& amountDegrees,
                                       const TweenOptions& options) {
    return Start(Kind::Shake, object, amountDegrees, options, "ShakeRotation");
}

TweenHandle TweenSystem::Start(Kind kind, SceneObject& object, const Vector3& value,
                               const TweenOptions& options, const char* operation) {
    if (object.IsDestroyed()) {
        log::Error("TweenSystem::{} on '{}': the object is destroyed; no tween", operation,
                   object.Name());
        return {};
    }
    if (!Finite(value)) {
        log::Error("TweenSystem::{} on '{}': ({}, {}, {}) is not finite; no tween", operation,
                   object.Path(), value.x, value.y, value.z);
        return {};
    }
    if (std::isnan(options.duration) || options.duration == scalar::kInfinity ||
        std::isnan(options.delay) || options.delay == scalar::kInfinity) {
        log::Error("TweenSystem::{} on '{}': duration {} or delay {} is not a time; no tween",
                   operation, object.Path(), options.duration, options.delay);
        return {};
    }
    float duration = options.duration;
    float delay = options.delay;
    if (duration < 0.0f || delay < 0.0f) {
        log::Error("TweenSystem::{} on '{}': negative duration {} or delay {} taken as 0",
                   operation, object.Path(), duration, delay);
        duration = scalar::Max(duration, 0.0f);
        delay = scalar::Max(delay, 0.0f);
    }

    if (kind != Kind::Value) {
        const HandleId id = object.Handle();
        const auto replace = [&](const std::vector<std::uint32_t>& list) {
            for (const std::uint32_t i : list) {
                const Tween& t = slots_[i];
                if (t.alive && t.kind == kind && t.object.Id() == id)
                    Kill(i);
            }
        };
        replace(running_);
        replace(started_);
    }

    const SlotId id = Acquire();
    Tween& t = slots_[id.index];
    t.object = Ref<SceneObject>(&object);
    t.onComplete = options.onComplete;
    t.end = value;
    t.duration = duration;
    t.delay = delay;
    t.kind = kind;
    t.ease = options.ease;
    t.loop = options.loop;
    t.local = options.local;
    t.realTime = options.realTime;
    t.alive = true;
    (passDepth_ > 0 ? started_ : running_).push_back(id.index);
    return id;
}

// --- the pool ---

SlotId TweenSystem::Acquire() {
    const auto full = [this] { return slots_.LiveCount() >= slots_.Capacity(); };
    if (full() && needsCompact_ && passDepth_ == 0)
        Compact();
    if (full())
        Grow();
    return slots_.Acquire();
}

void TweenSystem::Grow() {
    const std::size_t old = slots_.Capacity();
    const std::size_t size = old == 0 ? kInitialSlots : old * 2;
    slots_.Reserve(size);
    // Both lists can hold every slot, so neither allocates until the next growth.
    running_.reserve(slots_.Capacity());
    started_.reserve(slots_.Capacity());
}

void TweenSystem::Kill(std::uint32_t index) {
    Tween& t = slots_[index];
    if (!t.alive)
        return;
    t.alive = false;
    needsCompact_ = true;
}

void TweenSystem::Compact() {
    if (!needsCompact_)
        return;
    needsCompact_ = false;
    const auto sweep = [this](std::vector<std::uint32_t>& list) {
        std::erase_if(list, [this](std::uint32_t i) {
            if (slots_[i].alive)
                return false;
            slots_.Release(i);
            return true;
        });
    };
    sweep(running_);
    sweep(started_);
}

bool TweenSystem::Alive(SlotId id) const {
    const Tween* t = slots_.Find(id);
    if (t == nullptr || !t->alive || !t->object)
        return false;
    // A value tween whose update target went is over, though the pass has not seen it yet.
    return !(t->kind == Kind::Value && t->onUpdate.target.WasSet() && !t->onUpdate.target);
}

// --- the frame ---

void TweenSystem::FrameStep() {
    ++passDepth_;
    // By index and with the length fixed at the start: tweens started meanwhile wait in
    // started_, and a callback may grow slots_ under us.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i)
        Advance(running_[i]);
    --passDepth_;
    if (passDepth_ > 0)
        return;
    Compact();
    running_.insert(running_.end(), started_.begin(), started_.end());
    started_.clear();
}

void TweenSystem::Advance(std::uint32_t index) {
    Tween& t = slots_[index];
    if (!t.alive)
        return;
    const SlotId id{index, slots_.Generation(index)};
    if (!Alive(id)) {
        Kill(index); // its object (or its update's target) went: no callback
        return;
    }
    SceneObject& object = *t.object.Get();
    if (t.paused || !object.ActiveInHierarchy())
        return;

    const Time& time = engine_.GetTime();
    float dt = t.realTime ? time.RealDeltaTime() : time.FrameDeltaTime();
    if (!(dt > 0.0f))
        dt = 0.0f;
    bool first = false;
    if (!t.begun) {
        if (t.delay > 0.0f) {
            t.delay -= dt;
            if (t.delay > 0.0f)
                return;
            dt = -t.delay; // what the frame had left after the delay
            t.delay = 0.0f;
        }
        t.begun = true;
        first = true;
        ReadStart(t, object);
    }

    bool ended = false; // at least one run ended this frame
    bool odd = false;   // an odd number of runs ended (a ping-pong turns)
    if (t.duration <= 0.0f) {
        // One run per frame that moves time on, so a looping zero-length tween never spins.
        if (dt > 0.0f || first) {
            ended = true;
            odd = true;
        }
    } else {
        t.elapsed += dt;
        if (t.elapsed >= t.duration) {
            ended = true;
            // A long frame may cover several runs: only the overflow and the parity count.
            const double runs = std::floor(static_cast<double>(t.elapsed) / t.duration);
            odd = std::fmod(runs, 2.0) != 0.0;
            const double left = static_cast<double>(t.elapsed) - runs * t.duration;
            t.elapsed = static_cast<float>(std::clamp(left, 0.0, static_cast<double>(t.duration)));
            if (t.elapsed >= t.duration)
                t.elapsed = 0.0f;
        }
    }

    if (!ended) {
        const float p = t.elapsed / t.duration;
        Apply(index, object, t.backward ? 1.0f - p : p);
        return;
    }
    const TweenCall done = t.onComplete;
    if (t.loop == LoopType::None) {
        Apply(index, object, 1.0f);
        if (!Alive(id))
            return;
        Kill(index);
        Call(done);
        return;
    }
    if (t.loop == LoopType::PingPong && odd)
        t.backward = !t.backward;
    float fraction;
    if (t.duration <= 0.0f)
        // The end of the run just made: forth ends at 1 (and turns back), back at 0.
        fraction = t.loop == LoopType::PingPong && !t.backward ? 0.0f : 1.0f;
    else {
        const float p = t.elapsed / t.duration;
        fraction = t.backward ? 1.0f - p : p;
    }
    Apply(index, object, fraction);
    if (!Alive(id))
        return;
    Call(done);
}

void TweenSystem::ReadStart(Tween& t, SceneObject& object) {
    const Transform& transform = object.GetTransform();
    switch (t.kind) {
    case Kind::Move:
    case Kind::PunchPosition:
        t.start = t.local ? transform.LocalPosition() : transform.Position();
        break;
    case Kind::Scale:
    case Kind::PunchScale:
        t.start = transform.LocalScale();
        break;
    case Kind::Rotate:
        t.start = t.local ? transform.LocalEulerAngles() : transform.EulerAngles();
        t.delta = {scalar::DeltaAngle(t.start.x, t.end.x), scalar::DeltaAngle(t.start.y, t.end.y),
                   scalar::DeltaAngle(t.start.z, t.end.z)};
        break;
    case Kind::Shake:
        t.start = t.local ? transform.LocalEulerAngles() : transform.EulerAngles();
        break;
    case Kind::Value:
        break;
    }
}

void TweenSystem::Apply(std::uint32_t index, SceneObject& object, float fraction) {
    const Tween& t = slots_[index];
    Transform& transform = object.GetTransform();
    const auto place = [&](const Vector3& p) {
        if (t.local)
            transform.SetLocalPosition(p);
        else
            transform.SetPosition(p);
    };
    const auto turn = [&](const Vector3& degrees) {
        if (t.local)
            transform.SetLocalEulerAngles(degrees);
        else
            transform.SetRotation(Quaternion::Euler(degrees));
    };
    // Both ends are written exactly, whatever the curve's rounding.
    const auto eased = [&](const Vector3& a, const Vector3& b) {
        if (fraction >= 1.0f)
            return b;
        if (fraction <= 0.0f)
            return a;
        return Lerp(a, b, EaseCurve(t.ease, fraction));
    };
    switch (t.kind) {
    case Kind::Move:
        place(eased(t.start, t.end));
        break;
    case Kind::Scale:
        transform.SetLocalScale(eased(t.start, t.end));
        break;
    case Kind::Rotate:
        if (fraction >= 1.0f)
            turn(t.end);
        else if (fraction <= 0.0f)
            turn(t.start);
        else
            turn(t.start + t.delta * EaseCurve(t.ease, fraction));
        break;
    case Kind::PunchScale:
        transform.SetLocalScale(t.start + t.end * EaseCurve(EaseType::Punch, fraction));
        break;
    case Kind::PunchPosition:
        place(t.start + t.end * EaseCurve(EaseType::Punch, fraction));
        break;
    case Kind::Shake: {
        const float reach = 1.0f - scalar::Clamp01(fraction);
        if (reach <= 0.0f) {
            turn(t.start);
            break;
        }
        Random& random = engine_.Rng();
        const float x = random.Range(-1.0f, 1.0f);
        const float y = random.Range(-1.0f, 1.0f);
        const float z = random.Range(-1.0f, 1.0f);
        turn(t.start + Vector3{t.end.x * x, t.end.y * y, t.end.z * z} * reach);
        break;
    }
    case Kind::Value: {
        const float value = fraction >= 1.0f   ? t.to
                            : fraction <= 0.0f ? t.from
                                               : Ease(t.ease, t.from, t.to, fraction);
        if (!t.onUpdate.IsSet())
            break;
        // Copied: the handler may start tweens and so move the slots.
        const TweenCall update = t.onUpdate;
        if (SceneObject* target = update.target.Get())
            target->Send(update.method, value);
        break;
    }
    }
}

void TweenSystem::Call(const TweenCall& call) {
    if (!call.IsSet())
        return;
    SceneObject* target = call.target.Get();
    if (!target)
        return;
    if (call.hasInt)
        target->Send(call.method, call.intArgument);
    else
        target->Send(call.method);
}

// --- by object and handle ---

void TweenSystem::Pause(SceneObject& object) {
    const HandleId id = object.Handle();
    for (auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list)
            if (slots_[i].alive && slots_[i].object.Id() == id)
                slots_[i].paused = true;
}

void TweenSystem::Resume(SceneObject& object) {
    const HandleId id = object.Handle();
    for (auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list)
            if (slots_[i].alive && slots_[i].object.Id() == id)
                slots_[i].paused = false;
}

void TweenSystem::Stop(SceneObject& object) {
    const HandleId id = object.Handle();
    for (auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list)
            if (slots_[i].alive && slots_[i].object.Id() == id)
                Kill(i);
    if (passDepth_ == 0)
        Compact();
}

void TweenSystem::Stop(TweenHandle tween) {
    const Tween* t = slots_.Find(tween);
    if (t == nullptr || !t->alive)
        return;
    Kill(tween.index);
    if (passDepth_ == 0)
        Compact();
}

bool TweenSystem::IsRunning(TweenHandle tween) const {
    return Alive(tween);
}

int TweenSystem::CountOn(const SceneObject& object) const {
    const HandleId id = object.Handle();
    int count = 0;
    for (const auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list)
            if (slots_[i].object.Id() == id && Alive({i, slots_.Generation(i)}))
                ++count;
    return count;
}

int TweenSystem::Count() const {
    int count = 0;
    for (const auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list)
            if (Alive({i, slots_.Generation(i)}))
                ++count;
    return count;
}

void TweenSystem::SceneUnloading(Scene& scene) {
    for (auto* list : {&running_, &started_})
        for (const std::uint32_t i : *list) {
            const SceneObject* object = slots_[i].object.Get();
            if (slots_[i].alive && (!object || &object->GetScene() == &scene))
                Kill(i);
        }
    if (passDepth_ == 0)
        Compact();
}

} // namespace engine
