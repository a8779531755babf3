#pragma once
// The track's own 4x4 matrix: points are row vectors multiplied on the left, so rows 0-2 are
// the images of the x, y and z axes and row 3 is the translation.

#include "engine/math/matrix4x4.hpp"
#include "game/track/angle_axis_g.hpp"
#include "game/track/quaternion_g.hpp"
#include "game/track/vector3_g.hpp"

namespace game {

/// Sixteen floats stored row by row (m00, m01, ..., m33). A point p maps to
/// (p.x, p.y, p.z, 1) times the matrix. Default-constructed it is the identity.
///
/// Converting to or from the engine's matrix copies the sixteen values in storage order.
/// The engine stores column by column and multiplies column vectors, so the copy is the
/// same transform: the engine's translation column becomes row 3 here.
struct Matrix4x4G {
    float m00 = 1.0f, m01 = 0.0f, m02 = 0.0f, m03 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f, m12 = 0.0f, m13 = 0.0f;
    float m20 = 0.0f, m21 = 0.0f, m22 = 1.0f, m23 = 0.0f;
    float m30 = 0.0f, m31 = 0.0f, m32 = 0.0f, m33 = 1.0f;

    static const Matrix4x4G identity;

    constexpr Matrix4x4G() = default;
    constexpr Matrix4x4G(float a00, float a01, float a02, float a03, float a10, float a11,
                         float a12, float a13, float a20, float a21, float a22, float a23,
                         float a30, float a31, float a32, float a33)
        : m00(a00)
        , m01(a01)
        , m02(a02)
        , m03(a03)
        , m10(a10)
        , m11(a11)
        , m12(a12)
        , m13(a13)
        , m20(a20)
        , m21(a21)
        , m22(a22)
        , m23(a23)
        , m30(a30)
        , m31(a31)
        , m32(a32)
        , m33(a33) {}
    constexpr Matrix4x4G(const engine::Matrix4x4& e)
        : Matrix4x4G(e.m[0], e.m[1], e.m[2], e.m[3], e.m[4], e.m[5], e.m[6], e.m[7], e.m[8], e.m[9],
                     e.m[10], e.m[11], e.m[12], e.m[13], e.m[14], e.m[15]) {}
    constexpr operator engine::Matrix4x4() const {
        engine::Matrix4x4 e;
        const float v[16] = {m00, m01, m02, m03, m10, m11, m12, m13,
                             m20, m21, m22, m23, m30, m31, m32, m33};
        for (int i = 0; i < 16; ++i)
            e.m[i] = v[i];
        return e;
    }

    /// The all-zero matrix: what the inverses give for a singular matrix.
    static constexpr Matrix4x4G Zero() { return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

    /// Element by row and column (0..3).
    float Get(int row, int col) const;
    void SetElement(int row, int col, float value);

    /// p transformed as a point: rotation, scale and translation, no division.
    Vector3G MultiplyPoint3x4(const Vector3G& p) const;
    void MultiplyPoint3x4(const Vector3G& p, Vector3G& o) const;
    Vector3G MultiplyPoint3x4(float px, float py, float pz) const;
    /// p through the full matrix, divided by the resulting w.
    Vector3G MultiplyPoint(const Vector3G& p) const;
    void MultiplyPoint(const Vector3G& p, Vector3G& o) const;
    Vector3G MultiplyPoint(float px, float py, float pz) const;
    /// v through the upper 3x3 only: rotation and scale, no translation.
    Vector3G MultiplyVector(const Vector3G& v) const;
    void MultiplyVector(const Vector3G& v, Vector3G& o) const;
    Vector3G MultiplyVector(float vx, float vy, float vz) const;

    /// this := this * m0: m0 is applied before the old matrix.
    void Append(const Matrix4x4G& m0);
    /// this := m1 * this: the old matrix is applied before m1.
    void Prepend(const Matrix4x4G& m1);

    /// Scale, then rotate by q (not normalised first), then translate by t.
    static Matrix4x4G TRS(const Vector3G& t, const QuaternionG& q, const Vector3G& s);
    static Matrix4x4G TRS(const Vector3G& t, const AngleAxisG& r, const Vector3G& s);
    void SetTRS(const Vector3G& t, const QuaternionG& q, const Vector3G& s);
    void SetTRS(const Vector3G& t, const AngleAxisG& r, const Vector3G& s);
    /// An object placed at eye, its z axis toward target and its y axis in the plane of z
    /// and up.
    static Matrix4x4G LookAt(const Vector3G& eye, const Vector3G& target, const Vector3G& up);

    Matrix4x4G transposed() const;
    void Transpose();
    float determinant() const;
    /// The full inverse; the zero matrix when |determinant| < Epsilon.
    Matrix4x4G inverse() const;
    /// The inverse of an affine matrix (column 3 = (0, 0, 0, 1)); the zero matrix when
    /// |determinant| < Epsilon.
    Matrix4x4G inverseFast() const;
    /// In place; false with the matrix unchanged when it is singular.
    bool Invert();
    bool InvertFast();

    constexpr Vector3G xAxis() const { return {m00, m01, m02}; }
    constexpr Vector3G yAxis() const { return {m10, m11, m12}; }
    constexpr Vector3G zAxis() const { return {m20, m21, m22}; }
    /// Writes row 0 and clears m03 (likewise for the other axes).
    void SetXAxis(const Vector3G& v);
    void SetYAxis(const Vector3G& v);
    void SetZAxis(const Vector3G& v);
    constexpr Vector3G position() const { return {m30, m31, m32}; }
    /// Writes row 3 and sets m33 = 1.
    void SetPosition(const Vector3G& p);
    /// The lengths of rows 0, 1 and 2.
    Vector3G scale() const;
    /// Rescales each axis row to the given length; a row too short to have a direction is
    /// left as it is. Clears column 3 of rows 0-2.
    void SetScale(const Vector3G& s);
    /// The unit quaternion of the basis.
    QuaternionG rotation() const;
    /// Rebuilds the matrix from the current position and scale and the new rotation.
    void SetRotation(const QuaternionG& q);
    AngleAxisG angleAxis() const;
    void SetAngleAxis(const AngleAxisG& r);
};

inline constexpr Matrix4x4G Matrix4x4G::identity{};

/// The transform that applies m0 first, then m1.
Matrix4x4G operator*(const Matrix4x4G& m1, const Matrix4x4G& m0);
/// v transformed as a point (same as MultiplyPoint3x4).
Vector3G operator*(const Matrix4x4G& m, const Vector3G& v);

} // namespace game
