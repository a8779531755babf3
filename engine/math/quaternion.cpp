#include "engine/math/quaternion.hpp"

#include <cmath>

namespace engine {

namespace {

// Degrees wrapped into [0, 360). Rounding can land a tiny negative angle on exactly 360,
// which Repeat folds back to 0.
float WrapDegrees(float degrees) {
    return scalar::Repeat(degrees, 360.0f);
}

// How close (cos p -+ sin p) may come to zero before EulerAngles treats the pitch as
// exactly +-90 degrees. About a hundred times float rounding noise, so an input of exactly
// 90 degrees is caught, while the rotation error this costs stays near 1e-5 radians.
constexpr float kGimbalLockScale = 1e-5f;

} // namespace

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    const float hx = xDegrees * scalar::kDeg2Rad * 0.5f;
    const float hy = yDegrees * scalar::kDeg2Rad * 0.5f;
    const float hz = zDegrees * scalar::kDeg2Rad * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    // The product yaw * pitch * roll written out, so roll is applied first.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    if (n == Vector3::Zero()) {
        return Identity();
    }
    const float half = degrees * scalar::kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    // The basis vectors are the matrix columns; m<row><col>.
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    const float trace = m00 + m11 + m22;

    // Divide by the largest of the four candidate components so nothing small is divided by.
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) {
        return Identity();
    }
    Vector3 right = Vector3::Cross(up.Normalized(), f);
    if (right.SqrMagnitude() < 1e-10f) {
        // Up gives no sideways direction. Borrow a horizontal axis that is not along
        // forward, so looking straight up or down keeps Right as Right.
        const Vector3 helper = scalar::Abs(f.x) < 0.9f ? Vector3::Right() : Vector3::Forward();
        right = helper - f * Vector3::Dot(helper, f);
    }
    right = right.Normalized();
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero()) {
        return Identity();
    }
    const float d = Vector3::Dot(a, b);
    if (d < -1.0f + 1e-6f) {
        // Opposite: the cross product vanishes, so pick any axis perpendicular to `a`.
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::Up(), a);
        }
        axis = axis.Normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (a x b, 1 + a.b) is the half-angle rotation scaled by 2 cos(angle / 2).
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Angle of the relative rotation from atan2, which stays accurate for tiny angles where
    // acos(dot) rounds to zero.
    const Quaternion r = a.Inverse() * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, scalar::Abs(r.w)) * scalar::kRad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Take the relative rotation from a to b (b flipped onto a's hemisphere for the short
    // way), scale its angle by t, and apply it after a. Unlike the sin-weight formula this
    // needs no special case for nearly equal inputs and extrapolates exactly.
    const Quaternion target = Dot(a, b) < 0.0f ? -b : b;
    const Quaternion r = a.Inverse() * target;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    if (!(s > 0.0f)) {
        return a.Normalized();
    }
    const float half = std::atan2(s, r.w) * t;
    const float k = std::sin(half) / s;
    return (a * Quaternion{r.x * k, r.y * k, r.z * k, std::cos(half)}).Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = scalar::Clamp01(t);
    const float wb = Dot(a, b) < 0.0f ? -t : t;
    const float wa = 1.0f - t;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                      a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) {
        return to;
    }
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

Vector3 Quaternion::EulerAngles() const {
    // Writing Euler's product out in half angles (p pitch, y yaw, r roll) gives
    //   (w + x, y - z) = (cos p + sin p) * (cos(y - r), sin(y - r))
    //   (w - x, y + z) = (cos p - sin p) * (cos(y + r), sin(y + r)).
    // Reading the angles from these pairs stays accurate right up to the gimbal lock, where
    // a matrix-based read-out loses most of its digits.
    const Quaternion q = Normalized();
    const float a = std::sqrt((q.w + q.x) * (q.w + q.x) + (q.y - q.z) * (q.y - q.z));
    const float b = std::sqrt((q.w - q.x) * (q.w - q.x) + (q.y + q.z) * (q.y + q.z));
    const float pitch = 2.0f * std::atan2(a - b, a + b);
    const float halfDiff = std::atan2(q.y - q.z, q.w + q.x);
    const float halfSum = std::atan2(q.y + q.z, q.w - q.x);

    float yaw = halfSum + halfDiff;
    float roll = halfSum - halfDiff;
    // At +90 pitch only yaw - roll is defined (b vanishes), at -90 only yaw + roll (a
    // vanishes); report the whole turn as yaw. Near the lock the other pair is noise, but
    // scaled by the vanishing factor, so dropping it costs less than kGimbalLockScale rad.
    if (b < kGimbalLockScale) {
        yaw = 2.0f * halfDiff;
        roll = 0.0f;
    } else if (a < kGimbalLockScale) {
        yaw = 2.0f * halfSum;
        roll = 0.0f;
    }
    return {WrapDegrees(pitch * scalar::kRad2Deg), WrapDegrees(yaw * scalar::kRad2Deg),
            WrapDegrees(roll * scalar::kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    const float s = std::sqrt(x * x + y * y + z * z);
    if (!(s > 0.0f)) {
        degrees = 0.0f;
        axis = Vector3::Right();
        return;
    }
    degrees = 2.0f * std::atan2(s, w) * scalar::kRad2Deg;
    axis = Vector3{x, y, z} / s;
}

} // namespace engine
