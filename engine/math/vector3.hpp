#pragma once

// World space is left-handed: x right, y up, z forward. Functions that look at one vector
// are members; those that combine vectors, and the named constants, are static.

#include "engine/math/scalar.hpp"

#include <cassert>
#include <cmath>
#include <iosfwd>

namespace engine {

/// A point or direction in 3D space.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    /// (0, 0, 0).
    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    /// (1, 1, 1).
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    /// World up, +y.
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    /// World down, -y.
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    /// World left, -x.
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    /// World right, +x.
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    /// World forward, +z.
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    /// World back, -z.
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

    /// Component by index: 0 is x, 1 is y, 2 is z.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    /// Component by index: 0 is x, 1 is y, 2 is z.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    /// Squared length; cheaper than Magnitude when only comparing lengths.
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    /// Length.
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// This direction with length 1, or zero when shorter than 1e-5 (no usable direction).
    Vector3 Normalized() const;

    /// Dot product.
    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    /// Cross product. In this left-handed space Cross(Up, Forward) is Right.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Component-wise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    /// Component-wise minimum.
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {scalar::Min(a.x, b.x), scalar::Min(a.y, b.y), scalar::Min(a.z, b.z)};
    }
    /// Component-wise maximum.
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {scalar::Max(a.x, b.x), scalar::Max(a.y, b.y), scalar::Max(a.z, b.z)};
    }
    /// Blend from a to b, t not limited, so it extrapolates.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Blend from a to b with t limited to [0, 1].
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, scalar::Clamp01(t));
    }
    /// Distance between two points.
    static float Distance(const Vector3& a, const Vector3& b);
    /// Moves `current` toward `target` by at most `maxDistanceDelta`, landing exactly on it.
    /// A negative maxDistanceDelta moves away from the target.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target,
                               float maxDistanceDelta);
    /// The vector form of scalar::SmoothDamp: eases toward `target` along a critically damped
    /// spring, never passing it, with speed settling at no more than `maxSpeed`.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    /// SmoothDamp with no speed limit. Note that the fifth argument here is the time step.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, velocity, smoothTime, scalar::kInfinity, deltaTime);
    }
    /// The part of `v` along `onNormal` (any length); zero when onNormal is zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    /// `v` with its part along `planeNormal` removed, i.e. flattened onto that plane.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    /// Mirrors `direction` off a surface with unit-length `normal`.
    static constexpr Vector3 Reflect(const Vector3& direction, const Vector3& normal);
    /// Unsigned angle between two directions in degrees, in [0, 180]; 0 if either is zero.
    static float Angle(const Vector3& from, const Vector3& to);
    /// Angle from `from` to `to` in degrees, positive when turning about `axis` the way a
    /// positive rotation about that axis turns.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    /// `v` shortened to at most `maxLength`, direction kept.
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
};

/// Component-wise sum.
constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
/// Component-wise difference.
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
/// The opposite vector.
constexpr Vector3 operator-(const Vector3& v) {
    return {-v.x, -v.y, -v.z};
}
/// Scales every component.
constexpr Vector3 operator*(const Vector3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
/// Scales every component.
constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}
/// Divides every component.
constexpr Vector3 operator/(const Vector3& v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
/// Adds in place.
constexpr Vector3& operator+=(Vector3& a, const Vector3& b) {
    return a = a + b;
}
/// Subtracts in place.
constexpr Vector3& operator-=(Vector3& a, const Vector3& b) {
    return a = a - b;
}
/// Scales in place.
constexpr Vector3& operator*=(Vector3& v, float s) {
    return v = v * s;
}
/// Divides in place.
constexpr Vector3& operator/=(Vector3& v, float s) {
    return v = v / s;
}
/// Exact component equality; use ApproxEqual for computed values.
constexpr bool operator==(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
/// Exact component inequality.
constexpr bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

/// True when every component of a and b differs by at most `eps`.
constexpr bool ApproxEqual(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
    return scalar::Abs(a.x - b.x) <= eps && scalar::Abs(a.y - b.y) <= eps &&
           scalar::Abs(a.z - b.z) <= eps;
}

/// Writes "(x, y, z)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Vector3& v);

constexpr Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - normal * (2.0f * Dot(normal, direction));
}

inline Vector3 Vector3::Normalized() const {
    const float length = Magnitude();
    return length > 1e-5f ? *this / length : Zero();
}

inline float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude();
}

inline Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target,
                                    float maxDistanceDelta) {
    const Vector3 toTarget = target - current;
    const float sqrDistance = toTarget.SqrMagnitude();
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget * (maxDistanceDelta / std::sqrt(sqrDistance));
}

inline Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                                   float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = scalar::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Chase a stand-in target no further than maxSpeed * smoothTime away; that caps speed.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    const Vector3 chased = current - change;

    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = chased + (change + temp) * decay;

    // Past the real target means the step crossed it: stop there instead.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Zero();
    }
    return output;
}

inline Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrLength = onNormal.SqrMagnitude();
    if (sqrLength < scalar::kEpsilon * scalar::kEpsilon) {
        return Zero();
    }
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

inline Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}

inline float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // atan2 of |cross| and dot stays accurate near 0 and 180 degrees, where acos does not.
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * scalar::kRad2Deg;
}

inline float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const Vector3 cross = Cross(from, to);
    const float angle = std::atan2(cross.Magnitude(), Dot(from, to)) * scalar::kRad2Deg;
    return Dot(axis, cross) < 0.0f ? -angle : angle;
}

inline Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqrLength = v.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) {
        return v;
    }
    return v * (maxLength / std::sqrt(sqrLength));
}

} // namespace engine
