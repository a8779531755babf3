#pragma once

#include "engine/math/scalar.hpp"
#include "engine/math/vector3.hpp"

#include <iosfwd>

namespace engine {

/// An axis-aligned box stored as its centre and half-size. Faces count as inside: a point
/// on a face is contained, and boxes that only touch intersect.
struct Bounds {
    Vector3 center;
    /// Half the size on each axis; never negative for a box built through this API.
    Vector3 extents;

    /// A box of full size `size` around `center`.
    static constexpr Bounds FromCenterSize(const Vector3& center, const Vector3& size) {
        return {center, size * 0.5f};
    }
    /// The box spanning two corners. Each axis of `min` must not exceed that of `max`.
    static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }

    /// Full size on each axis.
    constexpr Vector3 Size() const { return extents * 2.0f; }
    /// The corner with the smallest coordinates.
    constexpr Vector3 Min() const { return center - extents; }
    /// The corner with the largest coordinates.
    constexpr Vector3 Max() const { return center + extents; }
    /// Reshapes the box to span two corners. Each axis of `min` must not exceed that of `max`.
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        *this = FromMinMax(min, max);
    }

    /// True when `point` is inside or on the surface.
    constexpr bool Contains(const Vector3& point) const {
        const Vector3 lo = Min();
        const Vector3 hi = Max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
    /// Grows the box just enough to contain `point`.
    constexpr void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(Min(), point), Vector3::Max(Max(), point));
    }
    /// Grows the box just enough to contain `other`.
    constexpr void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(Min(), other.Min()), Vector3::Max(Max(), other.Max()));
    }
    /// Grows the size by `amount` on every axis (each face moves out by amount / 2).
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    /// Grows the size by `amount` per axis (each face moves out by half of it).
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }
    /// True when the two boxes overlap or touch.
    constexpr bool Intersects(const Bounds& other) const {
        const Vector3 lo = Min(), hi = Max();
        const Vector3 otherLo = other.Min(), otherHi = other.Max();
        return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
               lo.z <= otherHi.z && hi.z >= otherLo.z;
    }
    /// The point of the box nearest to `point`: `point` itself when inside.
    constexpr Vector3 ClosestPoint(const Vector3& point) const {
        const Vector3 lo = Min(), hi = Max();
        return {scalar::Clamp(point.x, lo.x, hi.x), scalar::Clamp(point.y, lo.y, hi.y),
                scalar::Clamp(point.z, lo.z, hi.z)};
    }
    /// Squared distance from `point` to the box; 0 inside.
    constexpr float SqrDistance(const Vector3& point) const {
        return (ClosestPoint(point) - point).SqrMagnitude();
    }
    /// Casts a ray (direction of any non-zero length) at the box. On a hit, `distance` is
    /// how far along the ray, in world units, the box is entered: 0 when the origin is
    /// inside. A miss or a zero direction returns false and leaves `distance` alone.
    bool IntersectRay(const Vector3& origin, const Vector3& direction, float& distance) const;
};

/// Exact equality of centre and extents.
constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}
/// Exact inequality.
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}

/// True when centres and extents each agree within `eps` per component.
constexpr bool ApproxEqual(const Bounds& a, const Bounds& b, float eps = 1e-5f) {
    return ApproxEqual(a.center, b.center, eps) && ApproxEqual(a.extents, b.extents, eps);
}

/// Writes "center (x, y, z) extents (x, y, z)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Bounds& b);

inline bool Bounds::IntersectRay(const Vector3& origin, const Vector3& direction,
                                 float& distance) const {
    const Vector3 dir = direction.Normalized();
    if (dir == Vector3::Zero()) {
        return false;
    }
    // Slab test: clip the ray's [0, inf) interval against each pair of parallel faces.
    const Vector3 lo = Min(), hi = Max();
    float tEnter = 0.0f;
    float tExit = scalar::kInfinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = dir[axis];
        if (d == 0.0f) {
            // Parallel to this slab: 0 * inf would be NaN, so decide directly.
            if (o < lo[axis] || o > hi[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - o) / d;
        float t1 = (hi[axis] - o) / d;
        if (t0 > t1) {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        tEnter = scalar::Max(tEnter, t0);
        tExit = scalar::Min(tExit, t1);
        if (tEnter > tExit) {
            return false;
        }
    }
    distance = tEnter;
    return true;
}

} // namespace engine
