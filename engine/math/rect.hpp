#pragma once

#include "engine/math/scalar.hpp"
#include "engine/math/vector2.hpp"

#include <iosfwd>

namespace engine {

/// An axis-aligned 2D rectangle: corner (x, y) with the smallest coordinates, plus a
/// non-negative size. It is half-open, [x, x + width) by [y, y + height), so rectangles
/// tiled edge to edge never both claim a point on their shared edge.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    /// The rectangle spanning [xMin, xMax) by [yMin, yMax). Needs xMin <= xMax, yMin <= yMax.
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    /// The corner with the smallest coordinates.
    constexpr Vector2 Min() const { return {x, y}; }
    /// The corner with the largest coordinates (just outside the rectangle).
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    /// The middle point.
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Width and height.
    constexpr Vector2 Size() const { return {width, height}; }

    /// True when `point` lies inside: the min edges count, the max edges do not.
    constexpr bool Contains(const Vector2& point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    /// True when the two rectangles share some area; touching edges do not count, and a
    /// zero-size rectangle overlaps nothing.
    constexpr bool Overlaps(const Rect& other) const {
        // Intersect the spans rather than compare ends crosswise: the crosswise test
        // wrongly reports an empty span lying inside the other rectangle as overlapping.
        return scalar::Max(x, other.x) < scalar::Min(x + width, other.x + other.width) &&
               scalar::Max(y, other.y) < scalar::Min(y + height, other.y + other.height);
    }

    /// The point at fractional position `normalized` inside `rect`, (0, 0) being the min
    /// corner and (1, 1) the max; fractions are limited to [0, 1].
    static constexpr Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalized) {
        return {scalar::Lerp(rect.x, rect.x + rect.width, normalized.x),
                scalar::Lerp(rect.y, rect.y + rect.height, normalized.y)};
    }
    /// Where `point` sits inside `rect` as fractions in [0, 1]; outside points are limited
    /// to the edge and a zero-size axis gives 0.
    static constexpr Vector2 PointToNormalized(const Rect& rect, const Vector2& point) {
        return {scalar::InverseLerp(rect.x, rect.x + rect.width, point.x),
                scalar::InverseLerp(rect.y, rect.y + rect.height, point.y)};
    }
};

/// Exact equality of position and size.
constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
/// Exact inequality.
constexpr bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

/// Writes "rect(x, y, width, height)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Rect& r);

} // namespace engine
