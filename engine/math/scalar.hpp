#pragma once

// Scalar helpers shared by every math value type. All angles here are in degrees.

#include <cmath>
#include <limits>

namespace engine::scalar {

/// Pi as a float.
inline constexpr float kPi = 3.14159265358979323846f;
/// Multiply degrees by this to get radians.
inline constexpr float kDeg2Rad = kPi / 180.0f;
/// Multiply radians by this to get degrees.
inline constexpr float kRad2Deg = 180.0f / kPi;
/// The gap between 1.0f and the next float; tolerances are built as multiples of it.
inline constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
/// Positive infinity, the "no limit" value for speed caps.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Absolute value, usable in constant expressions.
constexpr float Abs(float v) {
    return v < 0.0f ? -v : v;
}

/// The smaller of two values.
constexpr float Min(float a, float b) {
    return a < b ? a : b;
}

/// The larger of two values.
constexpr float Max(float a, float b) {
    return a > b ? a : b;
}

/// Limits `value` to [min, max]; a NaN value passes through unchanged.
constexpr float Clamp(float value, float min, float max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

/// Limits `value` to [0, 1].
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

/// Blends from a (t = 0) to b (t = 1) without limiting t, so it extrapolates.
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

/// Blends from a to b with t limited to [0, 1].
constexpr float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

/// Where `value` sits between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    return Clamp01((value - a) / (b - a));
}

/// 1 for zero and positive values, -1 for negative ones. Zero counts as positive so a
/// result can always be used as a direction.
constexpr float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

/// Steps `current` toward `target` by at most `maxDelta`, landing exactly on the target.
/// A negative maxDelta steps away from the target.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

/// True when a and b are equal up to a few float steps, relative to their size and with
/// an absolute floor near zero.
constexpr bool Approximately(float a, float b) {
    return Abs(b - a) <= 8.0f * kEpsilon * Max(1.0f, Max(Abs(a), Abs(b)));
}

/// Wraps t into [0, length). A length of zero or less gives 0.
inline float Repeat(float t, float length) {
    if (!(length > 0.0f)) {
        return 0.0f;
    }
    const float r = t - std::floor(t / length) * length;
    // A tiny negative t rounds up to exactly `length`, which is the same point as 0.
    return (r >= length || r < 0.0f) ? 0.0f : r;
}

/// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
    const float r = Repeat(t, length * 2.0f);
    return length - Abs(r - length);
}

/// Shortest signed turn from `current` to `target` in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

/// Blends between two angles along the shorter way round, t limited to [0, 1]. The
/// result continues from `a` and is not wrapped into [0, 360).
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

/// Turns `current` toward `target` by at most `maxDelta` degrees, the shorter way round.
/// Lands exactly on `target` (not on an equivalent angle) once within reach.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + delta, maxDelta);
}

/// Eases `current` toward `target` like a critically damped spring that settles in about
/// `smoothTime` seconds, never passing the target. `velocity` carries the spring state
/// between calls (units per second) and must persist per follower. The step is limited so
/// the speed settles at no more than `maxSpeed`.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Cheap stand-in for exp(-x); close enough for the step sizes a frame produces.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    // Chase a stand-in target no further than maxChange away; that is what caps speed.
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    if ((goal - current > 0.0f) == (output > goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

/// SmoothDamp with no speed limit. Note that the fifth argument here is the time step.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

/// SmoothDamp for angles in degrees: eases the shorter way round. The result continues
/// from `current` and is not wrapped.
inline float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime,
                      maxSpeed, deltaTime);
}

/// SmoothDampAngle with no speed limit. Note that the fifth argument here is the time step.
inline float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                             float deltaTime) {
    return SmoothDampAngle(current, target, velocity, smoothTime, kInfinity, deltaTime);
}

} // namespace engine::scalar
