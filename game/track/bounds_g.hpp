#pragma once
// An axis-aligned box by its two corners.

#include "engine/math/bounds.hpp"
#include "game/track/vector3_g.hpp"

#include <string>

namespace game {

/// An axis-aligned box `min`..`max`. Converts implicitly to and from the engine's
/// centre-and-extents box.
///
/// Containment is strict on the min side and not on the max side, so a box is not inside an
/// identical box, and of quadtree cells sharing a face only the lower one's ancestor holds
/// something lying on that face.
struct BoundsG {

    Vector3G min;
    Vector3G max;

    constexpr BoundsG() = default;
    /// The box of full size `size` around `center`.
    constexpr BoundsG(const Vector3G& center, const Vector3G& size)
        : min(center - size * 0.5f)
        , max(center + size * 0.5f) {}
    constexpr BoundsG(const engine::Bounds& b)
        : BoundsG(Vector3G(b.center), Vector3G(b.extents) * 2.0f) {}
    constexpr operator engine::Bounds() const { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    /// The box spanning two corners.
    static constexpr BoundsG MinMax(const Vector3G& min, const Vector3G& max) {
        BoundsG b;
        b.min = min;
        b.max = max;
        return b;
    }

    constexpr Vector3G center() const { return (min + max) * 0.5f; }
    constexpr Vector3G size() const { return max - min; }
    constexpr Vector3G extents() const { return (max - min) * 0.5f; }

    /// An empty box (min at the largest float, max at the lowest), ready to grow.
    void Reset();
    /// min < other.min on every axis and max >= other.max on every axis.
    constexpr bool Contains(const BoundsG& other) const {
        return Vector3G::LessAll(min, other.min) && Vector3G::GreaterEqualAll(max, other.max);
    }
    /// The boxes overlap or touch.
    constexpr bool Intersect(const BoundsG& other) const {
        return Vector3G::GreaterEqualAll(max, other.min) && Vector3G::LessEqualAll(min, other.max);
    }

    /// "min: (x, y, z), max: (x, y, z)".
    std::string ToString() const;
};

/// Exact corner equality.
constexpr bool operator==(const BoundsG& a, const BoundsG& b) {
    return a.min == b.min && a.max == b.max;
}

} // namespace game
