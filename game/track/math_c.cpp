#include "game/track/math_c.hpp"

#include "game/track/bounds_g.hpp"

namespace game {

MathC::ClipStatus MathC::GetClipStatus(const BoundsG& a, const BoundsG& b) {
    if (a.Contains(b))
        return ClipStatus::Inside;
    if (a.Intersect(b))
        return ClipStatus::Overlapping;
    return ClipStatus::Outside;
}

MathC::ClipStatus MathC::GetClipStatus(const engine::Rect& a, const engine::Rect& b) {
    if (RectContains(a, b))
        return ClipStatus::Inside;
    if (RectIntersect(a, b))
        return ClipStatus::Overlapping;
    return ClipStatus::Outside;
}

bool MathC::RectContains(const engine::Rect& r1, const engine::Rect& r2) {
    return r1.x <= r2.x && r1.y <= r2.y && r1.x + r1.width >= r2.x + r2.width &&
           r1.y + r1.height >= r2.y + r2.height;
}

bool MathC::RectIntersect(const engine::Rect& r1, const engine::Rect& r2) {
    return r1.x + r1.width >= r2.x && r1.y + r1.height >= r2.y && r1.x <= r2.x + r2.width &&
           r1.y <= r2.y + r2.height;
}

float MathC::RateLimit(float prevValue, float value, float posRateLimit, float negRateLimit) {
    const float d = value - prevValue;
    if (d > posRateLimit)
        return prevValue + posRateLimit;
    if (d < -negRateLimit)
        return prevValue - negRateLimit;
    return value;
}

} // namespace game
