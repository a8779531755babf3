#include "engine/render/particle_system.hpp"

#include "engine/core/data_value.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/scene/texture.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A pool bigger than this is a typo in a file, not an effect.
constexpr int kMaxPool = 100000;
// A cycle shorter than this would make a large frame step loop for a long time.
constexpr float kMinCycle = 0.01f;
// The most cycles one step runs through; a longer step drops the rest of its emission.
constexpr int kMaxCyclesPerStep = 64;
// Guards the rate's running total against rounding (60 steps of 1/60 s at 10/s is 10).
constexpr float kCreditSlack = 1e-4f;

// Negative and NaN values (a typo in a file) count as 0.
float NonNegative(float v) {
    return v > 0.0f ? v : 0.0f;
}

const ComponentType& SystemType() {
    return ComponentTypeOf<ParticleSystem>();
}

// Calls `action` for every particle system on the active objects strictly below `object`.
template <class O, class F>
void ForEachBelow(O& object, F& action) {
    const Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        SceneObject& child = t.Child(i);
        if (!child.ActiveInHierarchy())
            continue;
        for (std::size_t c = 0; c < child.ComponentCount(); ++c) {
            Component& component = child.ComponentAt(c);
            if (!component.IsDestroyed() && &component.Type() == &SystemType())
                action(static_cast<ParticleSystem&>(component));
        }
        ForEachBelow(child, action);
    }
}

} // namespace

void ParticleBurst::Describe(TypeBuilder& b) {
    b.Field<&ParticleBurst::time>("time").Field<&ParticleBurst::count>("count");
}

namespace detail {
bool ReadRandomRange(RandomRange& range, const DataIn& in) {
    if (in.IsNumber()) {
        float v = 0;
        if (!DataCodec<float>::Read(v, in))
            return false;
        range = RandomRange(v);
        return true;
    }
    float f[2];
    if (!in.IsArray() || !ReadFloats(in, f, 2, "a number or [min, max]")) {
        if (!in.IsArray())
            in.Expected("a number or [min, max]");
        return false;
    }
    range = RandomRange(f[0], f[1]);
    return true;
}
} // namespace detail

void ParticleSystem::Describe(TypeBuilder& b) {
    b.Field<&ParticleSystem::duration>("duration")
        .Field<&ParticleSystem::looping>("looping")
        .Field<&ParticleSystem::playOnEnable>("playOnEnable")
        .Field<&ParticleSystem::useUnscaledTime>("useUnscaledTime")
        .Field<&ParticleSystem::startLifetime>("startLifetime")
        .Field<&ParticleSystem::startSpeed>("startSpeed")
        .Field<&ParticleSystem::startSize>("startSize")
        .Field<&ParticleSystem::startRotation>("startRotation")
        .Field<&ParticleSystem::rotationSpeed>("rotationSpeed")
        .Field<&ParticleSystem::startColor>("startColor")
        .Field<&ParticleSystem::startColor2>("startColor2")
        .Field<&ParticleSystem::randomStartColor>("randomStartColor")
        .Field<&ParticleSystem::gravityModifier>("gravityModifier")
        .Field<&ParticleSystem::rateOverTime>("rateOverTime")
        .Field<&ParticleSystem::bursts>("bursts")
        .Field<&ParticleSystem::maxParticles>("maxParticles")
        .Field<&ParticleSystem::shape>("shape")
        .Field<&ParticleSystem::shapeAngle>("shapeAngle")
        .Field<&ParticleSystem::shapeRadius>("shapeRadius")
        .Field<&ParticleSystem::shapeBox>("shapeBox")
        .Field<&ParticleSystem::simulationSpace>("simulationSpace")
        .Field<&ParticleSystem::alphaOverLifetime>("alphaOverLifetime")
        .Field<&ParticleSystem::sizeOverLifetime>("sizeOverLifetime")
        .Field<&ParticleSystem::texture>("texture")
        .Field<&ParticleSystem::blend>("blend");
}

template <class F>
void ParticleSystem::ForEachSystem(bool withChildren, F&& action) {
    action(*this);
    if (withChildren)
        ForEachBelow(Object(), action);
}

void ParticleSystem::Play(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        if (s.paused_) {
            s.paused_ = false;
            return;
        }
        if (s.emitting_)
            return;
        s.playing_ = true;
        s.emitting_ = true;
        s.time_ = 0.0f;
        s.emitCredit_ = 0.0f;
        s.hasLastPosition_ = false;
        // Bursts at 0 fire with the first step, which also covers [0, dt).
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForEachSystem(withChildren, [clear](ParticleSystem& s) {
        s.playing_ = false;
        s.emitting_ = false;
        s.paused_ = false;
        s.hasLastPosition_ = false;
        if (clear)
            s.count_ = 0;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        s.count_ = 0;
        s.hasLastPosition_ = false; // a cleared effect is often moved before it plays again
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEachSystem(withChildren, [](ParticleSystem& s) {
        if (s.playing_ || s.count_ > 0)
            s.paused_ = true;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    bool alive = false;
    auto check = [&alive](const ParticleSystem& s) {
        alive = alive || s.emitting_ || s.count_ > 0;
    };
    check(*this);
    if (withChildren && !alive)
        ForEachBelow(Object(), check);
    return alive;
}

void ParticleSystem::OnCreate() {
    EnsurePool();
}

void ParticleSystem::OnEnable() {
    if (playOnEnable)
        Play(false);
}

void ParticleSystem::OnFrame() {
    const Time& time = GetEngine().GetTime();
    Simulate(useUnscaledTime ? time.RealDeltaTime() : time.DeltaTime());
}

void ParticleSystem::OnAfterFrame() {
    if (count_ == 0)
        return;
    if (BillboardList* list = GetEngine().GetService<BillboardList>())
        AddBillboards(*list);
}

void ParticleSystem::EnsurePool() {
    const int wanted = std::clamp(maxParticles, 0, kMaxPool);
    if (wanted != maxParticles) {
        log::Error("ParticleSystem on \"{}\": maxParticles {} is out of 0..{}; using {}",
                   Object().Name(), maxParticles, kMaxPool, wanted);
        maxParticles = wanted;
    }
    const auto cap = static_cast<std::size_t>(wanted);
    // Grows only: a lowered cap keeps the memory, so toggling it back costs nothing.
    if (pool_.size() < cap)
        pool_.resize(cap);
    count_ = std::min(count_, cap);
}

Vector3 ParticleSystem::Gravity() const {
    if (gravityModifier == 0.0f)
        return {};
    Vector3 g{0.0f, -9.81f, 0.0f};
    if (const auto* physics = GetEngine().GetService<PhysicsSystem>())
        g = physics->Gravity();
    g = g * gravityModifier;
    if (simulationSpace == SimulationSpace::Local)
        g = Object().GetTransform().InverseTransformDirection(g);
    return g;
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    for (int i = 0; i < count && count_ < static_cast<std::size_t>(maxParticles); ++i)
        EmitOne();
}

void ParticleSystem::EmitOne() {
    Random& rng = GetEngine().Rng();
    Vector3 position{};
    Vector3 direction = Vector3::Forward();
    switch (shape) {
    case EmitterShape::Cone: {
        const Vector2 disc = rng.InsideUnitCircle();
        position = {disc.x * shapeRadius, disc.y * shapeRadius, 0.0f};
        // Directions spread evenly over the cone's opening, never past sideways.
        const float spread = std::tan(scalar::Clamp(shapeAngle, 0.0f, 89.0f) * scalar::kDeg2Rad);
        const Vector2 tilt = rng.InsideUnitCircle();
        direction = Vector3{tilt.x * spread, tilt.y * spread, 1.0f}.Normalized();
        break;
    }
    case EmitterShape::Sphere:
        direction = rng.OnUnitSphere();
        position = direction * (shapeRadius * rng.Value());
        break;
    case EmitterShape::Box:
        position = {(rng.Value() - 0.5f) * shapeBox.x, (rng.Value() - 0.5f) * shapeBox.y,
                    (rng.Value() - 0.5f) * shapeBox.z};
        break;
    }
    Particle& p = pool_[count_++];
    const float speed = rng.Range(startSpeed.min, startSpeed.max);
    p.lifetime = NonNegative(rng.Range(startLifetime.min, startLifetime.max));
    p.size = NonNegative(rng.Range(startSize.min, startSize.max));
    p.rotation = rng.Range(startRotation.min, startRotation.max);
    p.spin = rng.Range(rotationSpeed.min, rotationSpeed.max);
    p.color =
        randomStartColor ? Color::LerpUnclamped(startColor, startColor2, rng.Value()) : startColor;
    p.age = 0.0f;
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = Object().GetTransform();
        p.position = t.TransformPoint(position) + spawnOffset_;
        p.velocity = t.TransformDirection(direction) * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    if (p.lifetime <= 0.0f)
        --count_; // dies at birth
}

void ParticleSystem::FireBursts(float from, float to) {
    for (const ParticleBurst& burst : bursts)
        if (burst.time >= from && burst.time < to)
            Emit(burst.count);
}

void ParticleSystem::AdvanceCycle(float seconds) {
    const float cycle = duration > kMinCycle ? duration : kMinCycle;
    const float rate = NonNegative(rateOverTime);
    float remaining = seconds;
    // A world-space emitter that moved this step leaves its rate particles along the way
    // it came, so a fast exhaust draws a trail instead of a dotted line.
    const bool trail = simulationSpace == SimulationSpace::World && hasLastPosition_;
    const Vector3 moved = trail ? lastPosition_ - Object().GetTransform().Position() : Vector3{};
    float done = 0.0f;
    for (int pass = 0; pass < kMaxCyclesPerStep && remaining > 0.0f && emitting_; ++pass) {
        const float from = time_;
        const float step = std::min(remaining, cycle - from);
        const float to = from + step;
        emitCredit_ += rate * step;
        const float whole = std::floor(emitCredit_ + kCreditSlack);
        if (whole > 0.0f) {
            emitCredit_ -= whole;
            const int n = static_cast<int>(std::min(whole, static_cast<float>(kMaxPool)));
            EnsurePool();
            for (int k = 0; k < n && count_ < static_cast<std::size_t>(maxParticles); ++k) {
                // How far back along the step this one left: the last one leaves now.
                const float along = (done + step * static_cast<float>(k + 1) / n) / seconds;
                spawnOffset_ = moved * (1.0f - along);
                EmitOne();
            }
            spawnOffset_ = {};
        }
        done += step;
        FireBursts(from, to);
        time_ = to;
        remaining -= step;
        if (time_ >= cycle) {
            if (looping) {
                time_ = 0.0f;
            } else {
                time_ = cycle;
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (paused_ || !(seconds > 0.0f))
        return;
    EnsurePool();
    const Vector3 gravity = Gravity();
    for (std::size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            p = pool_[--count_]; // order does not matter: swap the last one in
            continue;
        }
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        p.rotation += p.spin * seconds;
        ++i;
    }
    if (emitting_)
        AdvanceCycle(seconds);
    if (simulationSpace == SimulationSpace::World) {
        lastPosition_ = Object().GetTransform().Position();
        hasLastPosition_ = true;
    }
    if (playing_ && !emitting_ && count_ == 0)
        playing_ = false; // a finished one-shot
}

void ParticleSystem::AddBillboards(BillboardList& list) const {
    list.Begin(texture,
               blend == ParticleBlend::Additive ? BillboardBlend::Additive : BillboardBlend::Alpha);
    const bool local = simulationSpace == SimulationSpace::Local;
    const Transform& t = Object().GetTransform();
    const bool fade = !alphaOverLifetime.Empty();
    const bool grow = !sizeOverLifetime.Empty();
    for (std::size_t i = 0; i < count_; ++i) {
        const Particle& p = pool_[i];
        const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
        Billboard b;
        b.position = local ? t.TransformPoint(p.position) : p.position;
        b.size = grow ? p.size * sizeOverLifetime.Evaluate(life) : p.size;
        b.rotation = p.rotation;
        b.color = p.color;
        if (fade)
            b.color.a *= alphaOverLifetime.Evaluate(life);
        list.Add(b);
    }
}

} // namespace engine
