#pragma once
// Seedable pseudo-random numbers. The same seed and the same calls give the same
// sequence on every platform (xoshiro128** with a SplitMix64 seeder).

#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <array>
#include <cstdint>

namespace engine {

/// A pseudo-random generator. The engine owns one (Engine::Rng()); a component that
/// needs a stream of its own, unaffected by other draws, owns another.
class Random {
public:
    /// The generator's whole state, for saving and restoring a stream.
    using State = std::array<std::uint32_t, 4>;

    explicit Random(std::uint64_t seed = 0x4c414e4546495245ull);

    /// Restarts the sequence from `seed`.
    void Seed(std::uint64_t seed);
    State GetState() const { return state_; }
    void SetState(const State& state);

    /// 32 uniformly distributed bits.
    std::uint32_t NextU32();
    /// One uniformly distributed byte.
    std::uint8_t NextByte() { return static_cast<std::uint8_t>(NextU32() >> 24); }
    /// A float in [0, 1], both ends included.
    float Value();
    /// A float in [min, max], both ends included (the bounds may come in either order).
    float Range(float min, float max);
    /// An integer in [min, max): the upper bound is excluded; returns min when max <= min.
    int Range(int min, int max);
    /// A point inside (or on) the sphere of radius 1.
    Vector3 InsideUnitSphere();
    /// A point on the sphere of radius 1.
    Vector3 OnUnitSphere();
    /// A point inside (or on) the circle of radius 1.
    Vector2 InsideUnitCircle();

private:
    State state_{};
};

} // namespace engine
