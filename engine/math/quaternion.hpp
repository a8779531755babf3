#pragma once

// Rotations follow the left-handed world: a positive angle about an axis turns clockwise
// when looking along that axis, so a positive turn about Up takes Forward to Right.
// Euler angles are degrees, applied about z first, then x, then y:
//   Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).

#include "engine/math/scalar.hpp"
#include "engine/math/vector3.hpp"

#include <cmath>
#include <iosfwd>

namespace engine {

/// A rotation stored as a unit quaternion (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
/// q and -q are the same rotation.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    /// No rotation.
    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    /// Rotation from Euler angles in degrees (z, then x, then y).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    /// Rotation from Euler angles in degrees held in a vector (z, then x, then y).
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    /// Rotation of `degrees` about `axis` (any length); identity when the axis is zero.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    /// Rotation whose Forward points along `forward` and whose Up lies in the plane of
    /// `forward` and `up`, on up's side. Zero forward gives identity. Forward parallel to up
    /// (or a zero up) still aims forward, with a stand-in up; looking straight up or down
    /// with the world up keeps Right as Right.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    /// Rotation built from three orthonormal basis vectors: the images of Right, Up and
    /// Forward. The basis must satisfy Cross(up, forward) == right.
    static Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward);
    /// The smallest rotation turning direction `from` onto direction `to`; identity if
    /// either is zero. Opposite directions turn 180 degrees about some perpendicular axis.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    /// Four-component dot product; its magnitude is cos(half the angle between rotations).
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Angle in degrees between two rotations, in [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);
    /// Constant-speed blend along the shorter arc, t limited to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, scalar::Clamp01(t));
    }
    /// Constant-speed blend along the shorter arc; t outside [0, 1] keeps turning.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Cheaper blend along the shorter arc, normalised, t limited to [0, 1]. Speed is not
    /// constant; fine for small steps.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    /// Turns `from` toward `to` by at most `maxDegrees`, landing exactly on `to`.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

    /// Euler angles in degrees (z, then x, then y), each in [0, 360). At a pitch of +-90
    /// degrees yaw and roll share one axis; the roll is then reported as 0.
    Vector3 EulerAngles() const;
    /// Splits the rotation into an angle in degrees, in [0, 360], and a unit axis. With no
    /// rotation the axis is Right and the angle 0.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    /// The reverse rotation. Expects a unit quaternion.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    /// This quaternion scaled to unit length; identity when it is (nearly) zero.
    Quaternion Normalized() const;
};

/// Combined rotation: `b` is applied first, then `a`.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// Rotates `v` by `q`. Expects a unit quaternion.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + w*t + u x t with t = 2 (u x v): the expanded form of q v q^-1, fewer multiplies.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

/// Negates every component; the result is the same rotation.
constexpr Quaternion operator-(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

/// Exact component equality. q and -q compare unequal though they are the same rotation.
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
/// Exact component inequality.
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

/// True when a and b are the same rotation within `eps` per component, accepting b's
/// negation too.
constexpr bool ApproxEqual(const Quaternion& a, const Quaternion& b, float eps = 1e-5f) {
    const float s = Quaternion::Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return scalar::Abs(a.x - s * b.x) <= eps && scalar::Abs(a.y - s * b.y) <= eps &&
           scalar::Abs(a.z - s * b.z) <= eps && scalar::Abs(a.w - s * b.w) <= eps;
}

/// Writes "(x, y, z, w)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Quaternion& q);

inline Quaternion Quaternion::Normalized() const {
    const float sqrLength = Dot(*this, *this);
    if (sqrLength < scalar::kEpsilon * scalar::kEpsilon) {
        return Identity();
    }
    const float inv = 1.0f / std::sqrt(sqrLength);
    return {x * inv, y * inv, z * inv, w * inv};
}

} // namespace engine
