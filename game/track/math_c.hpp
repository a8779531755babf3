#pragma once
// Constants and clipping tests shared by the track geometry.

#include "engine/math/rect.hpp"

namespace game {

struct BoundsG;

/// Angle factors, tolerances and box / rectangle clipping tests.
class MathC {
public:
    static constexpr float ToDegrees = 57.29578f;
    static constexpr float ToRadians = 0.017453292f;
    static constexpr float Epsilon = 1e-5f;
    static constexpr float SqrEpsilon = 1e-10f;

    /// Where a second shape lies relative to a first one.
    enum class ClipStatus { Inside = 0, Overlapping = 1, Outside = 2 };

    /// Where b lies relative to a: Inside when a contains b (strict on the min side),
    /// Overlapping when they meet (touching counts), else Outside.
    static ClipStatus GetClipStatus(const BoundsG& a, const BoundsG& b);
    /// Where rectangle b lies relative to a. Unlike the box test, containment here is not
    /// strict on any side; touching edges overlap.
    static ClipStatus GetClipStatus(const engine::Rect& a, const engine::Rect& b);
    /// True when r1 holds r2, edges included.
    static bool RectContains(const engine::Rect& r1, const engine::Rect& r2);
    /// True when r1 and r2 meet, touching edges included.
    static bool RectIntersect(const engine::Rect& r1, const engine::Rect& r2);
    /// Moves from prevValue toward value by at most posRateLimit up or negRateLimit down.
    static float RateLimit(float prevValue, float value, float posRateLimit, float negRateLimit);
};

} // namespace game
