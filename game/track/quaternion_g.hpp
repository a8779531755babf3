#pragma once
// The track's own quaternion; w is the scalar part.

#include "engine/math/quaternion.hpp"
#include "game/track/angle_axis_g.hpp"
#include "game/track/vector3_g.hpp"

#include <string>

namespace game {

/// A rotation (or any 4-vector) of 32-bit floats, converting implicitly to and from the
/// engine's quaternion component by component.
struct QuaternionG {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static const QuaternionG identity;

    constexpr QuaternionG() = default;
    constexpr QuaternionG(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_) {}
    constexpr QuaternionG(const engine::Quaternion& q)
        : x(q.x)
        , y(q.y)
        , z(q.z)
        , w(q.w) {}
    constexpr operator engine::Quaternion() const { return {x, y, z, w}; }

    /// Rotation of `angle` degrees about `axis`; the axis is normalised unless it is too
    /// short to have a direction, in which case it is used as given.
    static QuaternionG AngleAxis(float angle, const Vector3G& axis);
    void SetAngleAxis(float angle, const Vector3G& axis);
    void SetAngleAxis(const AngleAxisG& angleAxis) {
        SetAngleAxis(angleAxis.angle, angleAxis.axis);
    }
    /// The rotation as an angle in degrees and an axis (unit when the angle is not ~0).
    AngleAxisG angleAxis() const;

    /// The conjugate; the inverse rotation of a unit quaternion.
    constexpr QuaternionG inverse() const { return {-x, -y, -z, w}; }
    constexpr void Invert() {
        x = -x;
        y = -y;
        z = -z;
    }
    constexpr void Negate() {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    /// Unit-length copy; identity when the quaternion is (nearly) zero.
    QuaternionG normalized() const;
    void Normalize();

    /// Rotates v; o receives the result.
    void Rotate(const Vector3G& v, Vector3G& o) const;

    constexpr void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    constexpr void ScaleBy(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
    }
    constexpr void IncrementBy(const QuaternionG& q) {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
    }
    constexpr void DecrementBy(const QuaternionG& q) {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
    }

    /// Four-component dot product.
    static constexpr float Dot(const QuaternionG& a, const QuaternionG& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// One explicit integration step of an angular velocity (radians per second, world
    /// axes), normalised.
    static QuaternionG Integrate(const QuaternionG& rotation, const Vector3G& angularVelocity,
                                 float dt);
    /// Blend along the shorter arc; t is not limited. Nearly equal rotations blend
    /// linearly (normalised) to keep sin(theta) away from zero.
    static QuaternionG Slerp(const QuaternionG& q0, const QuaternionG& q1, float t);
    static void Slerp(const QuaternionG& q0, const QuaternionG& q1, float t, QuaternionG& o);

    /// "(x, y, z, w)".
    std::string ToString() const;
};

inline constexpr QuaternionG QuaternionG::identity{0.0f, 0.0f, 0.0f, 1.0f};

/// Hamilton product: rotating by the result applies b first, then a.
constexpr QuaternionG operator*(const QuaternionG& a, const QuaternionG& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
/// v rotated by a unit quaternion q.
constexpr Vector3G operator*(const QuaternionG& q, const Vector3G& v) {
    const Vector3G u{q.x, q.y, q.z};
    const Vector3G t = Vector3G::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3G::Cross(u, t);
}
constexpr QuaternionG operator*(const QuaternionG& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
constexpr QuaternionG operator*(float s, const QuaternionG& q) {
    return q * s;
}
/// Multiplies by 1/s.
constexpr QuaternionG operator/(const QuaternionG& q, float s) {
    return q * (1.0f / s);
}
constexpr QuaternionG operator+(const QuaternionG& a, const QuaternionG& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr QuaternionG operator-(const QuaternionG& a, const QuaternionG& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr QuaternionG operator-(const QuaternionG& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}
/// Exact component equality (q and -q differ here though they are one rotation).
constexpr bool operator==(const QuaternionG& a, const QuaternionG& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace game
