#include "game/track/quaternion_g.hpp"

#include "game/track/math_c.hpp"

#include <algorithm>
#include <cmath>

namespace game {

QuaternionG QuaternionG::AngleAxis(float angle, const Vector3G& axis) {
    QuaternionG q;
    q.SetAngleAxis(angle, axis);
    return q;
}

void QuaternionG::SetAngleAxis(float angle, const Vector3G& axis) {
    const Vector3G unit = axis.normalized(); // unchanged when too short to normalise
    const float half = angle * MathC::ToRadians * 0.5f;
    const float s = std::sin(half);
    x = unit.x * s;
    y = unit.y * s;
    z = unit.z * s;
    w = std::cos(half);
}

AngleAxisG QuaternionG::angleAxis() const {
    QuaternionG q = *this;
    if (q.w > 1.0f)
        q.Normalize();
    // Normalising can still leave w a hair above 1 (or below -1), where acos is NaN.
    const float cw = std::clamp(q.w, -1.0f, 1.0f);
    const float angle = 2.0f * std::acos(cw) * MathC::ToDegrees;
    const float s = std::sqrt(1.0f - cw * cw);
    Vector3G axis{q.x, q.y, q.z};
    if (s >= MathC::Epsilon)
        axis = axis * (1.0f / s);
    return {angle, axis};
}

QuaternionG QuaternionG::normalized() const {
    QuaternionG q = *this;
    q.Normalize();
    return q;
}

void QuaternionG::Normalize() {
    const float sqrLength = Dot(*this, *this);
    if (sqrLength < MathC::SqrEpsilon) {
        *this = identity;
        return;
    }
    ScaleBy(1.0f / std::sqrt(sqrLength));
}

void QuaternionG::Rotate(const Vector3G& v, Vector3G& o) const {
    o = *this * v;
}

QuaternionG QuaternionG::Integrate(const QuaternionG& rotation, const Vector3G& angularVelocity,
                                   float dt) {
    const QuaternionG spin{angularVelocity.x, angularVelocity.y, angularVelocity.z, 0.0f};
    return (rotation + (spin * rotation) * (dt * 0.5f)).normalized();
}

QuaternionG QuaternionG::Slerp(const QuaternionG& q0, const QuaternionG& q1, float t) {
    QuaternionG o;
    Slerp(q0, q1, t, o);
    return o;
}

void QuaternionG::Slerp(const QuaternionG& q0, const QuaternionG& q1, float t, QuaternionG& o) {
    QuaternionG target = q1;
    float c = Dot(q0, q1);
    if (c < 0.0f) {
        target.Negate();
        c = -c;
    }
    if (c < 0.95f) {
        const float theta = std::acos(c);
        const float invSin = 1.0f / std::sin(theta);
        o = q0 * (std::sin((1.0f - t) * theta) * invSin) + target * (std::sin(t * theta) * invSin);
        return;
    }
    o = (q0 + (target - q0) * t).normalized();
}

std::string QuaternionG::ToString() const {
    return detail::FormatFloats("(", {x, y, z, w});
}

std::string AngleAxisG::ToString() const {
    return detail::FormatFloats("(", {axis.x, axis.y, axis.z, angle});
}

} // namespace game
