#pragma once

#include "engine/math/scalar.hpp"
#include "engine/math/vector3.hpp"

#include <cassert>
#include <iosfwd>

namespace engine {

/// A homogeneous coordinate or a matrix row/column: w is 1 for points, 0 for directions.
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    /// A point: w = 1, so matrices apply their translation to it.
    static constexpr Vector4 Point(const Vector3& p) { return {p.x, p.y, p.z, 1.0f}; }
    /// A direction: w = 0, so matrices leave their translation out.
    static constexpr Vector4 Direction(const Vector3& d) { return {d.x, d.y, d.z, 0.0f}; }

    /// Component by index: 0 is x, 1 is y, 2 is z, 3 is w.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    /// Component by index: 0 is x, 1 is y, 2 is z, 3 is w.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    /// The first three components, w dropped without dividing.
    constexpr Vector3 Xyz() const { return {x, y, z}; }

    /// Dot product of all four components.
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
};

/// Component-wise sum.
constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
/// Component-wise difference.
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
/// The opposite vector.
constexpr Vector4 operator-(const Vector4& v) {
    return {-v.x, -v.y, -v.z, -v.w};
}
/// Scales every component.
constexpr Vector4 operator*(const Vector4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
/// Scales every component.
constexpr Vector4 operator*(float s, const Vector4& v) {
    return v * s;
}
/// Divides every component.
constexpr Vector4 operator/(const Vector4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
/// Exact component equality; use ApproxEqual for computed values.
constexpr bool operator==(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
/// Exact component inequality.
constexpr bool operator!=(const Vector4& a, const Vector4& b) {
    return !(a == b);
}

/// True when every component of a and b differs by at most `eps`.
constexpr bool ApproxEqual(const Vector4& a, const Vector4& b, float eps = 1e-5f) {
    return scalar::Abs(a.x - b.x) <= eps && scalar::Abs(a.y - b.y) <= eps &&
           scalar::Abs(a.z - b.z) <= eps && scalar::Abs(a.w - b.w) <= eps;
}

/// Writes "(x, y, z, w)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Vector4& v);

} // namespace engine
