#include "engine/math/matrix4x4.hpp"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// The twelve 2x2 minors the Laplace expansion of a 4x4 is built from: `s` from rows 0-1,
// `c` from rows 2-3. Determinant and Inverse share them.
struct Minors {
    float s[6];
    float c[6];
};

Minors ComputeMinors(const Matrix4x4& a) {
    auto e = [&a](int row, int col) { return a(row, col); };
    Minors n{};
    n.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    n.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    n.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    n.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    n.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    n.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    n.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    n.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    n.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    n.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    n.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    n.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    return n;
}

float DeterminantFrom(const Minors& n) {
    return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] +
           n.s[5] * n.c[0];
}

// Signed volume of the upper 3x3; negative when the matrix mirrors.
float Determinant3x3(const Matrix4x4& a) {
    const Vector3 c0 = a.GetColumn(0).Xyz();
    const Vector3 c1 = a.GetColumn(1).Xyz();
    const Vector3 c2 = a.GetColumn(2).Xyz();
    return Vector3::Dot(c0, Vector3::Cross(c1, c2));
}

} // namespace

float Matrix4x4::Determinant() const {
    return DeterminantFrom(ComputeMinors(*this));
}

Matrix4x4 Matrix4x4::Inverse() const {
    const Minors n = ComputeMinors(*this);
    const float det = DeterminantFrom(n);
    // Written negated so a NaN determinant is rejected too.
    if (!(scalar::Abs(det) > std::numeric_limits<float>::min())) {
        return Zero();
    }
    // Past the check above 1 / det is at most about 1e38, so it cannot overflow.
    const float inv = 1.0f / det;
    auto e = [this](int row, int col) { return (*this)(row, col); };
    const float* s = n.s;
    const float* c = n.c;

    Matrix4x4 r;
    r(0, 0) = (e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3]) * inv;
    r(0, 1) = (-e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3]) * inv;
    r(0, 2) = (e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3]) * inv;
    r(0, 3) = (-e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]) * inv;

    r(1, 0) = (-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1]) * inv;
    r(1, 1) = (e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1]) * inv;
    r(1, 2) = (-e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1]) * inv;
    r(1, 3) = (e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]) * inv;

    r(2, 0) = (e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0]) * inv;
    r(2, 1) = (-e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0]) * inv;
    r(2, 2) = (e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0]) * inv;
    r(2, 3) = (-e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]) * inv;

    r(3, 0) = (-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0]) * inv;
    r(3, 1) = (e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0]) * inv;
    r(3, 2) = (-e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0]) * inv;
    r(3, 3) = (e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]) * inv;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float tanHalf = std::tan(fovYDegrees * scalar::kDeg2Rad * 0.5f);
    if (aspect == 0.0f || tanHalf == 0.0f || nearPlane == farPlane) {
        return Zero();
    }
    const float f = 1.0f / tanHalf;
    const float depth = farPlane - nearPlane;
    Matrix4x4 r = Zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // z_clip = a z + b with w_clip = z: a n + b = -n and a f + b = f give these.
    r(2, 2) = (farPlane + nearPlane) / depth;
    r(2, 3) = -2.0f * farPlane * nearPlane / depth;
    // w = +z because the camera looks along +z (a -z camera would need -1 here).
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                  float farPlane) {
    if (left == right || bottom == top || nearPlane == farPlane) {
        return Zero();
    }
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (farPlane - nearPlane);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Quaternion Matrix4x4::Rotation() const {
    Vector3 right = GetColumn(0).Xyz();
    const Vector3 up = GetColumn(1).Xyz().Normalized();
    const Vector3 forward = GetColumn(2).Xyz().Normalized();
    // Same convention as LossyScale: mirroring is carried by a negative x scale.
    if (Determinant3x3(*this) < 0.0f) {
        right = -right;
    }
    right = right.Normalized();
    if (right == Vector3::Zero() || up == Vector3::Zero() || forward == Vector3::Zero()) {
        return Quaternion::Identity();
    }
    return Quaternion::FromBasis(right, up, forward);
}

Vector3 Matrix4x4::LossyScale() const {
    const float sx = GetColumn(0).Xyz().Magnitude();
    return {Determinant3x3(*this) < 0.0f ? -sx : sx, GetColumn(1).Xyz().Magnitude(),
            GetColumn(2).Xyz().Magnitude()};
}

} // namespace engine
