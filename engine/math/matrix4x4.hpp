#pragma once

// Matrices act on column vectors (v' = M * v), so A * B applies B first. Storage is
// column-major, element (row, col) at m[col * 4 + row]: data() can go to GL as it is.
// Cameras look along +z in their own space; the projections produce GL clip space with
// depth from -1 at the near plane to +1 at the far plane.

#include "engine/math/quaternion.hpp"
#include "engine/math/scalar.hpp"
#include "engine/math/vector3.hpp"
#include "engine/math/vector4.hpp"

#include <cassert>
#include <iosfwd>

namespace engine {

/// A 4x4 float transform: affine transforms and projections.
struct Matrix4x4 {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    /// The identity transform (also what a default-constructed matrix holds).
    static constexpr Matrix4x4 Identity() { return {}; }
    /// All sixteen entries zero; what Inverse returns for a singular matrix.
    static constexpr Matrix4x4 Zero() { return {{}}; }
    /// Moves points by `offset`; leaves directions alone.
    static constexpr Matrix4x4 Translate(const Vector3& offset);
    /// Rotates by `rotation`, which must be a unit quaternion.
    static constexpr Matrix4x4 Rotate(const Quaternion& rotation);
    /// Scales along the axes by `factors`.
    static constexpr Matrix4x4 Scale(const Vector3& factors);
    /// Scale, then rotate, then translate: how an object's local space maps to its parent.
    static constexpr Matrix4x4 TRS(const Vector3& translation, const Quaternion& rotation,
                                   const Vector3& scale);
    /// The inverse of a camera's placement: world space to the camera's own space, where it
    /// looks along +z with +y up.
    static constexpr Matrix4x4 WorldToCamera(const Vector3& position, const Quaternion& rotation);
    /// Perspective projection for a camera looking along +z; `fovYDegrees` is the full
    /// vertical field of view, `aspect` width / height, planes are distances along +z.
    /// Depth increases with distance: near maps to -1, far to +1. Degenerate input (zero
    /// aspect, zero field of view, or near == far) gives the zero matrix.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// Orthographic projection of the camera-space box [left, right] x [bottom, top] x
    /// [nearPlane, farPlane] onto clip space, near to depth -1 and far to +1. A box with a
    /// zero-width side gives the zero matrix.
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                  float farPlane);

    /// Element at (row, col).
    constexpr float& operator()(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    /// Element at (row, col).
    constexpr float operator()(int row, int col) const {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    /// The sixteen floats in column-major order, ready for a GL uniform upload.
    constexpr const float* data() const { return m; }
    /// The sixteen floats in column-major order.
    constexpr float* data() { return m; }

    /// Column `i` (0..3); column 3 of an affine transform holds its translation.
    constexpr Vector4 GetColumn(int i) const {
        assert(i >= 0 && i < 4);
        return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
    }
    /// Row `i` (0..3).
    constexpr Vector4 GetRow(int i) const {
        assert(i >= 0 && i < 4);
        return {m[i], m[4 + i], m[8 + i], m[12 + i]};
    }
    /// Replaces column `i` (0..3).
    constexpr void SetColumn(int i, const Vector4& c) {
        assert(i >= 0 && i < 4);
        m[i * 4] = c.x;
        m[i * 4 + 1] = c.y;
        m[i * 4 + 2] = c.z;
        m[i * 4 + 3] = c.w;
    }
    /// The translation of an affine transform.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    /// Transforms a point including any projection, dividing by the resulting w. A w of
    /// exactly zero (a point on a perspective camera's own plane) is left undivided.
    constexpr Vector3 MultiplyPoint(const Vector3& p) const;
    /// Transforms a point by the affine part only; faster than MultiplyPoint and exact for
    /// any matrix whose bottom row is (0, 0, 0, 1).
    constexpr Vector3 MultiplyPointAffine(const Vector3& p) const;
    /// Transforms a direction: the upper 3x3 only, so translation does not apply.
    constexpr Vector3 MultiplyVector(const Vector3& v) const;

    /// Swaps rows and columns.
    constexpr Matrix4x4 Transpose() const;
    /// Determinant of the full 4x4.
    float Determinant() const;
    /// General inverse, projections included. A singular matrix (determinant zero, or so
    /// small its reciprocal overflows) gives the zero matrix.
    Matrix4x4 Inverse() const;
    /// The rotation of a translate-rotate-scale matrix with no skew. A mirroring matrix is
    /// read as a rotation with a negative x scale; a zero scale axis gives identity.
    Quaternion Rotation() const;
    /// Per-axis scale of a translate-rotate-scale matrix: the column lengths, with x made
    /// negative when the matrix mirrors. Skew cannot be represented, hence "lossy".
    Vector3 LossyScale() const;
};

/// Matrix product; the result applies `b` first, then `a`.
constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r = Matrix4x4::Zero();
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            }
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

/// Transforms a homogeneous column vector.
constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    const float* m = a.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

/// Exact equality of all sixteen entries.
constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}
/// Exact inequality.
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

/// True when every entry of a and b differs by at most `eps`.
constexpr bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (!(scalar::Abs(a.m[i] - b.m[i]) <= eps)) {
            return false;
        }
    }
    return true;
}

/// Writes the matrix row by row, for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

constexpr Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    Matrix4x4 r;
    r.m[12] = offset.x;
    r.m[13] = offset.y;
    r.m[14] = offset.z;
    return r;
}

constexpr Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Columns are the images of Right, Up and Forward.
    return {{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f, 2.0f * (xy - wz),
             1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f, 2.0f * (xz + wy), 2.0f * (yz - wx),
             1.0f - 2.0f * (xx + yy), 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
}

constexpr Matrix4x4 Matrix4x4::Scale(const Vector3& factors) {
    Matrix4x4 r;
    r.m[0] = factors.x;
    r.m[5] = factors.y;
    r.m[10] = factors.z;
    return r;
}

constexpr Matrix4x4 Matrix4x4::TRS(const Vector3& translation, const Quaternion& rotation,
                                   const Vector3& scale) {
    // T * R * S without the two full products: scale R's columns, then drop t in.
    Matrix4x4 r = Rotate(rotation);
    for (int row = 0; row < 3; ++row) {
        r.m[row] *= scale.x;
        r.m[4 + row] *= scale.y;
        r.m[8 + row] *= scale.z;
    }
    r.m[12] = translation.x;
    r.m[13] = translation.y;
    r.m[14] = translation.z;
    return r;
}

constexpr Matrix4x4 Matrix4x4::WorldToCamera(const Vector3& position, const Quaternion& rotation) {
    // A rigid transform inverts cheaply: the reverse rotation, then undo the offset.
    const Quaternion inverse = rotation.Inverse();
    Matrix4x4 r = Rotate(inverse);
    const Vector3 t = -(inverse * position);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

constexpr Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Vector3 v{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return w != 0.0f ? v / w : v;
}

constexpr Vector3 Matrix4x4::MultiplyPointAffine(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

constexpr Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

constexpr Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r.m[row * 4 + col] = m[col * 4 + row];
        }
    }
    return r;
}

} // namespace engine
