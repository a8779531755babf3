#pragma once

// Screen and UI space: x right, y up. Functions that look at one vector are members;
// those that combine vectors, and the named constants, are static.

#include "engine/math/scalar.hpp"

#include <cassert>
#include <cmath>
#include <iosfwd>

namespace engine {

/// A point or direction in 2D space.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    /// (0, 0).
    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    /// (1, 1).
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    /// +y.
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    /// -y.
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    /// -x.
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    /// +x.
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    /// Component by index: 0 is x, 1 is y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    /// Component by index: 0 is x, 1 is y.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    /// Squared length; cheaper than Magnitude when only comparing lengths.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    /// Length.
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// This direction with length 1, or zero when shorter than 1e-5 (no usable direction).
    Vector2 Normalized() const;
    /// This vector turned 90 degrees counterclockwise (x right, y up).
    constexpr Vector2 Perpendicular() const { return {-y, x}; }

    /// Dot product.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    /// Component-wise product.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
        return {a.x * b.x, a.y * b.y};
    }
    /// Component-wise minimum.
    static constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
        return {scalar::Min(a.x, b.x), scalar::Min(a.y, b.y)};
    }
    /// Component-wise maximum.
    static constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
        return {scalar::Max(a.x, b.x), scalar::Max(a.y, b.y)};
    }
    /// Blend from a to b, t not limited, so it extrapolates.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// Blend from a to b with t limited to [0, 1].
    static constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, scalar::Clamp01(t));
    }
    /// Distance between two points.
    static float Distance(const Vector2& a, const Vector2& b);
    /// Moves `current` toward `target` by at most `maxDistanceDelta`, landing exactly on it.
    /// A negative maxDistanceDelta moves away from the target.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target,
                               float maxDistanceDelta);
    /// The 2D form of scalar::SmoothDamp: eases toward `target` along a critically damped
    /// spring, never passing it, with speed settling at no more than `maxSpeed`.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    /// SmoothDamp with no speed limit. Note that the fifth argument here is the time step.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, velocity, smoothTime, scalar::kInfinity, deltaTime);
    }
    /// Mirrors `direction` off a surface with unit-length `normal`.
    static constexpr Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    /// Unsigned angle between two directions in degrees, in [0, 180]; 0 if either is zero.
    static float Angle(const Vector2& from, const Vector2& to);
    /// Angle from `from` to `to` in degrees, positive counterclockwise, in [-180, 180].
    static float SignedAngle(const Vector2& from, const Vector2& to);
    /// `v` shortened to at most `maxLength`, direction kept.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
};

/// Component-wise sum.
constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
/// Component-wise difference.
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
/// The opposite vector.
constexpr Vector2 operator-(const Vector2& v) {
    return {-v.x, -v.y};
}
/// Scales every component.
constexpr Vector2 operator*(const Vector2& v, float s) {
    return {v.x * s, v.y * s};
}
/// Scales every component.
constexpr Vector2 operator*(float s, const Vector2& v) {
    return v * s;
}
/// Divides every component.
constexpr Vector2 operator/(const Vector2& v, float s) {
    return {v.x / s, v.y / s};
}
/// Adds in place.
constexpr Vector2& operator+=(Vector2& a, const Vector2& b) {
    return a = a + b;
}
/// Subtracts in place.
constexpr Vector2& operator-=(Vector2& a, const Vector2& b) {
    return a = a - b;
}
/// Scales in place.
constexpr Vector2& operator*=(Vector2& v, float s) {
    return v = v * s;
}
/// Divides in place.
constexpr Vector2& operator/=(Vector2& v, float s) {
    return v = v / s;
}
/// Exact component equality; use ApproxEqual for computed values.
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}
/// Exact component inequality.
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

/// True when every component of a and b differs by at most `eps`.
constexpr bool ApproxEqual(const Vector2& a, const Vector2& b, float eps = 1e-5f) {
    return scalar::Abs(a.x - b.x) <= eps && scalar::Abs(a.y - b.y) <= eps;
}

/// Writes "(x, y)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Vector2& v);

constexpr Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    return direction - normal * (2.0f * Dot(normal, direction));
}

inline Vector2 Vector2::Normalized() const {
    const float length = Magnitude();
    return length > 1e-5f ? *this / length : Zero();
}

inline float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).Magnitude();
}

inline Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target,
                                    float maxDistanceDelta) {
    const Vector2 toTarget = target - current;
    const float sqrDistance = toTarget.SqrMagnitude();
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget * (maxDistanceDelta / std::sqrt(sqrDistance));
}

inline Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = scalar::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Chase a stand-in target no further than maxSpeed * smoothTime away; that caps speed.
    const Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector2 chased = current - change;

    const Vector2 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector2 output = chased + (change + temp) * decay;

    // Past the real target means the step crossed it: stop there instead.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Zero();
    }
    return output;
}

inline float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return scalar::Abs(SignedAngle(from, to));
}

inline float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // atan2 of the 2D cross and dot stays accurate near 0 and 180 degrees.
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * scalar::kRad2Deg;
}

inline Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) {
        return v;
    }
    return v * (maxLength / std::sqrt(sqrLength));
}

} // namespace engine
