#pragma once
// The track's own 3-vector (same frame as the engine's: left-handed, y up, z forward).

#include "engine/math/vector3.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

/// A point or direction of 32-bit floats, converting implicitly to and from the engine's.
struct Vector3G {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static const Vector3G zero;
    static const Vector3G one;
    static const Vector3G right;
    static const Vector3G up;
    static const Vector3G forward;

    constexpr Vector3G() = default;
    constexpr Vector3G(float x_, float y_)
        : x(x_)
        , y(y_) {}
    constexpr Vector3G(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_) {}
    constexpr Vector3G(const engine::Vector3& v)
        : x(v.x)
        , y(v.y)
        , z(v.z) {}
    constexpr operator engine::Vector3() const { return {x, y, z}; }

    float magnitude() const;
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Scales to unit length and returns the former length; a vector shorter than
    /// sqrt(SqrEpsilon) is left as it is and reports 0.
    float Normalize();
    /// A unit-length copy by the Normalize rule.
    Vector3G normalized() const;

    constexpr void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    constexpr void Negate() {
        x = -x;
        y = -y;
        z = -z;
    }
    constexpr void ScaleBy(float s) {
        x *= s;
        y *= s;
        z *= s;
    }
    constexpr void IncrementBy(const Vector3G& v) {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    constexpr void DecrementBy(const Vector3G& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
    }

    static constexpr float Dot(const Vector3G& a, const Vector3G& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static constexpr Vector3G Cross(const Vector3G& a, const Vector3G& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Unsigned angle in degrees between two directions of any length.
    static float Angle(const Vector3G& a, const Vector3G& b);
    static float Distance(const Vector3G& a, const Vector3G& b);
    static constexpr float SqrDistance(const Vector3G& a, const Vector3G& b) {
        return Vector3G(a.x - b.x, a.y - b.y, a.z - b.z).sqrMagnitude();
    }
    /// Blend from `from` to `to`, t limited to [0, 1].
    static Vector3G Lerp(const Vector3G& from, const Vector3G& to, float t);
    /// Turns `from` toward `to` by the fraction t of the angle between them. With (nearly)
    /// parallel or opposite directions there is no usable axis and the result is `to`.
    static Vector3G Rotate(const Vector3G& from, const Vector3G& to, float t);

    static constexpr bool LessAll(const Vector3G& a, const Vector3G& b) {
        return a.x < b.x && a.y < b.y && a.z < b.z;
    }
    static constexpr bool LessEqualAll(const Vector3G& a, const Vector3G& b) {
        return a.x <= b.x && a.y <= b.y && a.z <= b.z;
    }
    static constexpr bool GreaterAll(const Vector3G& a, const Vector3G& b) {
        return a.x > b.x && a.y > b.y && a.z > b.z;
    }
    static constexpr bool GreaterEqualAll(const Vector3G& a, const Vector3G& b) {
        return a.x >= b.x && a.y >= b.y && a.z >= b.z;
    }
    static constexpr bool LessAny(const Vector3G& a, const Vector3G& b) {
        return a.x < b.x || a.y < b.y || a.z < b.z;
    }
    static constexpr bool LessEqualAny(const Vector3G& a, const Vector3G& b) {
        return a.x <= b.x || a.y <= b.y || a.z <= b.z;
    }
    static constexpr bool GreaterAny(const Vector3G& a, const Vector3G& b) {
        return a.x > b.x || a.y > b.y || a.z > b.z;
    }
    static constexpr bool GreaterEqualAny(const Vector3G& a, const Vector3G& b) {
        return a.x >= b.x || a.y >= b.y || a.z >= b.z;
    }

    /// Reads "x, y, z" (pieces split at commas, empty pieces dropped, '.' as the decimal
    /// point); missing or unreadable components are 0.
    static Vector3G Parse(std::string_view text);
    /// "(x, y, z)", each number in its shortest exact text form.
    std::string ToString() const;
};

inline constexpr Vector3G Vector3G::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3G Vector3G::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3G Vector3G::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3G Vector3G::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3G Vector3G::forward{0.0f, 0.0f, 1.0f};

constexpr Vector3G operator+(const Vector3G& a, const Vector3G& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3G operator-(const Vector3G& a, const Vector3G& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3G operator-(const Vector3G& v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3G operator*(const Vector3G& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3G operator*(float s, const Vector3G& v) {
    return {v.x * s, v.y * s, v.z * s};
}
/// Multiplies by 1/s, so a zero s gives infinities.
constexpr Vector3G operator/(const Vector3G& v, float s) {
    const float inv = 1.0f / s;
    return {v.x * inv, v.y * inv, v.z * inv};
}
constexpr Vector3G& operator+=(Vector3G& a, const Vector3G& b) {
    return a = a + b;
}
constexpr Vector3G& operator-=(Vector3G& a, const Vector3G& b) {
    return a = a - b;
}
constexpr Vector3G& operator*=(Vector3G& v, float s) {
    return v = v * s;
}
constexpr Vector3G& operator/=(Vector3G& v, float s) {
    return v = v / s;
}
/// Exact component equality.
constexpr bool operator==(const Vector3G& a, const Vector3G& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

namespace detail {
/// `open`, then the values in their shortest exact text (engine::AppendShortestFloat)
/// joined by ", ", then ")": the text form of the kit's vectors, quaternions and planes.
std::string FormatFloats(std::string_view open, std::initializer_list<float> values);
} // namespace detail

} // namespace game
