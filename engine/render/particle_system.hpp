#pragma once
// Particle effects simulated on the CPU and drawn as camera-facing billboards: smoke,
// sparks, coin bursts, exhaust flames.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector3.hpp"
#include "engine/render/animation_curve.hpp"
#include "engine/render/billboards.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Texture;

/// A value picked at random between two bounds (both included) for each particle.
/// Files hold it as a number (both bounds) or as [min, max].
struct RandomRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr RandomRange() = default;
    constexpr RandomRange(float value) // NOLINT(google-explicit-constructor): 2.0f is {2, 2}
        : min(value)
        , max(value) {}
    constexpr RandomRange(float lo, float hi)
        : min(lo)
        , max(hi) {}
    friend bool operator==(const RandomRange&, const RandomRange&) = default;
};

/// One burst: `count` particles at once when the cycle reaches `time` seconds (a time at
/// or past the cycle's duration never comes).
struct ParticleBurst {
    float time = 0.0f;
    int count = 0;

    /// Registers time and count as fields ({"time": 0.5, "count": 20}).
    static void Describe(TypeBuilder& b);
    friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

/// Where new particles appear and which way they start moving, in the emitter's axes.
enum class EmitterShape : std::uint8_t {
    Cone,   ///< from a disc of shapeRadius, within shapeAngle degrees of forward (+z)
    Sphere, ///< from inside a ball of shapeRadius, outwards
    Box,    ///< from inside a box of shapeBox (full size), forwards
};

/// Where live particles are kept: moving with the emitter, or left behind in the world.
enum class SimulationSpace : std::uint8_t { Local, World };

/// How a system's particles blend with what is behind them (the billboard batch's blend).
enum class ParticleBlend : std::uint8_t { Alpha, Additive };

} // namespace engine

template <>
struct engine::EnumNames<engine::EmitterShape> {
    static constexpr engine::EnumName<engine::EmitterShape> kNames[] = {
        {"Cone", engine::EmitterShape::Cone},
        {"Sphere", engine::EmitterShape::Sphere},
        {"Box", engine::EmitterShape::Box}};
};
template <>
struct engine::EnumNames<engine::SimulationSpace> {
    static constexpr engine::EnumName<engine::SimulationSpace> kNames[] = {
        {"Local", engine::SimulationSpace::Local}, {"World", engine::SimulationSpace::World}};
};
template <>
struct engine::EnumNames<engine::ParticleBlend> {
    static constexpr engine::EnumName<engine::ParticleBlend> kNames[] = {
        {"Alpha", engine::ParticleBlend::Alpha}, {"Additive", engine::ParticleBlend::Additive}};
};

namespace engine {

namespace detail {
bool ReadRandomRange(RandomRange& range, const DataIn& in);
} // namespace detail

/// Random ranges in data files: a number or [min, max].
template <>
struct DataCodec<RandomRange> {
    static constexpr bool kSupported = true;
    static bool Read(RandomRange& v, const DataIn& in) { return detail::ReadRandomRange(v, in); }
    static void Write(const RandomRange& v, DataOut& out) {
        const float f[2] = {v.min, v.max};
        detail::WriteFloats(out, f, 2);
    }
};

/// One live particle.
struct Particle {
    Vector3 position;      ///< in the emitter's axes (Local) or the world's (World), metres
    Vector3 velocity;      ///< m/s, in the same space
    Color color;           ///< start colour
    float size = 1.0f;     ///< start size, metres
    float rotation = 0.0f; ///< about the view axis now, degrees
    float spin = 0.0f;     ///< degrees per second
    float age = 0.0f;      ///< seconds since emission
    float lifetime = 1.0f;
};

/// A particle effect. It runs in cycles of `duration` seconds: while playing it emits
/// `rateOverTime` particles per second and the bursts at their times, repeating the cycle
/// when `looping`; each particle lives its start lifetime, moving with its start velocity
/// under gravity × gravityModifier. Particles live in a pool of maxParticles, made when the
/// component is created (and again only when maxParticles grows), so a running effect
/// allocates nothing; emission beyond the cap is dropped.
///
/// Control: Play, Stop (emission ends, live particles finish their lives unless cleared),
/// Clear, Pause. By default each also reaches the particle systems on active objects
/// below this one ("children"), so an effect made of several systems acts as one.
///
/// A world-space system that moves leaves the particles its rate emits during a step
/// spread along the way it came, so a fast emitter draws a trail rather than a dotted line.
///
/// Each frame step advances the simulation (scaled time unless useUnscaledTime); the
/// after-frame step adds the live particles to the engine's BillboardList service as one
/// batch of `texture` and `blend` (nothing is added when the engine has none, as in a
/// run without a renderer). Random draws come from the engine's seeded generator, so
/// the same seed and inputs give the same particles.
///
/// Settings are plain fields, read every frame; a bad one (a negative rate, a lifetime
/// of 0) is treated as the nearest safe value.
class ParticleSystem final : public Behaviour {
public:
    // --- the cycle ---
    /// Length of one cycle, seconds.
    float duration = 5.0f;
    bool looping = true;
    /// Starts playing whenever the component is enabled.
    bool playOnEnable = true;
    /// Steps with real time, unaffected by the time scale (pause menus).
    bool useUnscaledTime = false;

    // --- each particle at emission ---
    RandomRange startLifetime{5.0f};
    /// m/s along the shape's direction.
    RandomRange startSpeed{5.0f};
    /// Metres.
    RandomRange startSize{1.0f};
    /// Degrees about the view axis; a range breaks up the look of identical sprites.
    RandomRange startRotation{0.0f};
    /// Degrees per second about the view axis.
    RandomRange rotationSpeed{0.0f};
    Color startColor = Color::White();
    /// With randomStartColor, each particle takes a random blend of startColor and this.
    Color startColor2 = Color::White();
    bool randomStartColor = false;
    /// Multiplies the gravity of the physics system (or (0, -9.81, 0) without one).
    float gravityModifier = 0.0f;

    // --- emission ---
    /// Particles per second while emitting.
    float rateOverTime = 10.0f;
    /// Fired once per cycle, when the cycle's time reaches theirs.
    std::vector<ParticleBurst> bursts;
    /// The pool's size: the most particles alive at once.
    int maxParticles = 1000;

    // --- shape ---
    EmitterShape shape = EmitterShape::Cone;
    /// Cone: the widest angle from forward, degrees (0 shoots straight ahead).
    float shapeAngle = 25.0f;
    /// Cone: radius of the disc particles leave from; Sphere: the ball's radius. Metres.
    float shapeRadius = 1.0f;
    /// Box: full size, metres.
    Vector3 shapeBox{1.0f, 1.0f, 1.0f};
    SimulationSpace simulationSpace = SimulationSpace::Local;

    // --- over each particle's life (curves over 0..1 of its lifetime; no keys: 1) ---
    /// Multiplies the start colour's alpha.
    AnimationCurve alphaOverLifetime;
    /// Multiplies the start size.
    AnimationCurve sizeOverLifetime;

    // --- drawing ---
    /// Null draws soft round dots.
    AssetRef<Texture> texture;
    ParticleBlend blend = ParticleBlend::Alpha;

    /// Registers the settings above as fields.
    static void Describe(TypeBuilder& b);

    // --- control ---
    /// Starts emitting from the start of a cycle; a paused system resumes where it was,
    /// and a playing one goes on. Live particles are kept.
    void Play(bool withChildren = true);
    /// Ends emission. Live particles finish their lives, or vanish at once with `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    /// Removes every live particle; emission goes on as before.
    void Clear(bool withChildren = true);
    /// Freezes the simulation (particles stay where they are) until Play.
    void Pause(bool withChildren = true);
    /// Emits `count` particles now, playing or not (beyond the pool's room they are dropped).
    void Emit(int count);

    /// Playing and not paused: from Play until Stop, or until a non-looping system has
    /// ended its cycle and its last particle has died.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }
    /// True while emitting (playing before the cycle's end) or particles are alive; with
    /// `withChildren` also when a child system is.
    bool IsAlive(bool withChildren = true) const;
    /// Particles alive now.
    std::size_t ParticleCount() const { return count_; }
    /// The live particles, in no particular order.
    std::span<const Particle> Particles() const { return {pool_.data(), count_}; }
    /// Seconds into the current cycle.
    float CycleTime() const { return time_; }
    /// The duration of one cycle, seconds.
    float Duration() const { return duration; }

    /// Advances the simulation by `seconds` now (what the frame step does with the frame's
    /// time); effects that must catch up, and tests, call it directly.
    void Simulate(float seconds);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    template <class F>
    void ForEachSystem(bool withChildren, F&& action);
    void EnsurePool();
    void EmitOne();
    void AdvanceCycle(float seconds);
    void FireBursts(float from, float to);
    void AddBillboards(BillboardList& list) const;
    Vector3 Gravity() const;

    std::vector<Particle> pool_;
    std::size_t count_ = 0;
    float time_ = 0.0f;       // seconds into the current cycle
    float emitCredit_ = 0.0f; // fraction of a particle owed to the rate
    Vector3 lastPosition_{};  // the emitter's world position at the last step
    Vector3 spawnOffset_{};   // added to world-space particles being emitted
    bool hasLastPosition_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
};

} // namespace engine
