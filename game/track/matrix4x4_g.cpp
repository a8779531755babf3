#include "game/track/matrix4x4_g.hpp"

#include "game/track/math_c.hpp"

#include <cmath>

namespace game {

namespace {

using Rows = float[16]; // row by row: element (r, c) at [r * 4 + c]

void ToRows(const Matrix4x4G& m, Rows& a) {
    const float v[16] = {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                         m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33};
    for (int i = 0; i < 16; ++i)
        a[i] = v[i];
}

Matrix4x4G FromRows(const Rows& a) {
    return {a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[6],  a[7],
            a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]};
}

// The cofactor matrix's transpose (the adjugate) and the determinant of a 4x4, both from the
// twelve 2x2 minors of the top and bottom row pairs.
float Adjugate(const Rows& a, Rows* adj) {
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (adj) {
        Rows& r = *adj;
        r[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
        r[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
        r[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
        r[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
        r[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
        r[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
        r[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
        r[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
        r[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
        r[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
        r[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
        r[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
        r[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
        r[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
        r[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
        r[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;
    }
    return det;
}

Vector3G RowScaledTo(const Vector3G& row, float length) {
    if (row.sqrMagnitude() <= MathC::SqrEpsilon)
        return row;
    return row * (length / row.magnitude());
}

} // namespace

float Matrix4x4G::Get(int row, int col) const {
    Rows a;
    ToRows(*this, a);
    return a[(row & 3) * 4 + (col & 3)];
}

void Matrix4x4G::SetElement(int row, int col, float value) {
    Rows a;
    ToRows(*this, a);
    a[(row & 3) * 4 + (col & 3)] = value;
    *this = FromRows(a);
}

Vector3G Matrix4x4G::MultiplyPoint3x4(float px, float py, float pz) const {
    return {px * m00 + py * m10 + pz * m20 + m30, px * m01 + py * m11 + pz * m21 + m31,
            px * m02 + py * m12 + pz * m22 + m32};
}
Vector3G Matrix4x4G::MultiplyPoint3x4(const Vector3G& p) const {
    return MultiplyPoint3x4(p.x, p.y, p.z);
}
void Matrix4x4G::MultiplyPoint3x4(const Vector3G& p, Vector3G& o) const {
    o = MultiplyPoint3x4(p.x, p.y, p.z);
}

Vector3G Matrix4x4G::MultiplyPoint(float px, float py, float pz) const {
    const float w = px * m03 + py * m13 + pz * m23 + m33;
    return MultiplyPoint3x4(px, py, pz) * (1.0f / w);
}
Vector3G Matrix4x4G::MultiplyPoint(const Vector3G& p) const {
    return MultiplyPoint(p.x, p.y, p.z);
}
void Matrix4x4G::MultiplyPoint(const Vector3G& p, Vector3G& o) const {
    o = MultiplyPoint(p.x, p.y, p.z);
}

Vector3G Matrix4x4G::MultiplyVector(float vx, float vy, float vz) const {
    return {vx * m00 + vy * m10 + vz * m20, vx * m01 + vy * m11 + vz * m21,
            vx * m02 + vy * m12 + vz * m22};
}
Vector3G Matrix4x4G::MultiplyVector(const Vector3G& v) const {
    return MultiplyVector(v.x, v.y, v.z);
}
void Matrix4x4G::MultiplyVector(const Vector3G& v, Vector3G& o) const {
    o = MultiplyVector(v.x, v.y, v.z);
}

Matrix4x4G operator*(const Matrix4x4G& m1, const Matrix4x4G& m0) {
    Rows a, b, r;
    ToRows(m0, a);
    ToRows(m1, b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = sum;
        }
    }
    return FromRows(r);
}

Vector3G operator*(const Matrix4x4G& m, const Vector3G& v) {
    return m.MultiplyPoint3x4(v);
}

void Matrix4x4G::Append(const Matrix4x4G& m0) {
    *this = *this * m0;
}

void Matrix4x4G::Prepend(const Matrix4x4G& m1) {
    *this = m1 * *this;
}

Matrix4x4G Matrix4x4G::TRS(const Vector3G& t, const QuaternionG& q, const Vector3G& s) {
    Matrix4x4G m;
    m.SetTRS(t, q, s);
    return m;
}

Matrix4x4G Matrix4x4G::TRS(const Vector3G& t, const AngleAxisG& r, const Vector3G& s) {
    return TRS(t, QuaternionG::AngleAxis(r.angle, r.axis), s);
}

void Matrix4x4G::SetTRS(const Vector3G& t, const QuaternionG& q, const Vector3G& s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m00 = s.x * (w * w + x * x - y * y - z * z);
    m01 = s.x * (2 * x * y + 2 * w * z);
    m02 = s.x * (2 * x * z - 2 * w * y);
    m03 = 0.0f;
    m10 = s.y * (2 * x * y - 2 * w * z);
    m11 = s.y * (w * w - x * x + y * y - z * z);
    m12 = s.y * (2 * y * z + 2 * w * x);
    m13 = 0.0f;
    m20 = s.z * (2 * x * z + 2 * w * y);
    m21 = s.z * (2 * y * z - 2 * w * x);
    m22 = s.z * (w * w - x * x - y * y + z * z);
    m23 = 0.0f;
    m30 = t.x;
    m31 = t.y;
    m32 = t.z;
    m33 = 1.0f;
}

void Matrix4x4G::SetTRS(const Vector3G& t, const AngleAxisG& r, const Vector3G& s) {
    SetTRS(t, QuaternionG::AngleAxis(r.angle, r.axis), s);
}

Matrix4x4G Matrix4x4G::LookAt(const Vector3G& eye, const Vector3G& target, const Vector3G& up) {
    const Vector3G z = (target - eye).normalized();
    const Vector3G x = Vector3G::Cross(up, z).normalized();
    const Vector3G y = Vector3G::Cross(z, x);
    return {x.x, x.y, x.z, 0.0f, y.x,   y.y,   y.z,   0.0f,
            z.x, z.y, z.z, 0.0f, eye.x, eye.y, eye.z, 1.0f};
}

Matrix4x4G Matrix4x4G::transposed() const {
    return {m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33};
}

void Matrix4x4G::Transpose() {
    *this = transposed();
}

float Matrix4x4G::determinant() const {
    Rows a;
    ToRows(*this, a);
    return Adjugate(a, nullptr);
}

Matrix4x4G Matrix4x4G::inverse() const {
    Rows a, adj;
    ToRows(*this, a);
    const float det = Adjugate(a, &adj);
    if (std::fabs(det) < MathC::Epsilon)
        return Zero();
    const float inv = 1.0f / det;
    for (float& v : adj)
        v *= inv;
    return FromRows(adj);
}

Matrix4x4G Matrix4x4G::inverseFast() const {
    const float det = determinant();
    if (std::fabs(det) < MathC::Epsilon)
        return Zero();
    const float inv = 1.0f / det;
    Matrix4x4G r;
    // The 3x3 adjugate over the determinant.
    r.m00 = (m11 * m22 - m12 * m21) * inv;
    r.m01 = (m02 * m21 - m01 * m22) * inv;
    r.m02 = (m01 * m12 - m02 * m11) * inv;
    r.m10 = (m12 * m20 - m10 * m22) * inv;
    r.m11 = (m00 * m22 - m02 * m20) * inv;
    r.m12 = (m02 * m10 - m00 * m12) * inv;
    r.m20 = (m10 * m21 - m11 * m20) * inv;
    r.m21 = (m01 * m20 - m00 * m21) * inv;
    r.m22 = (m00 * m11 - m01 * m10) * inv;
    // The translation taken back through the inverse rotation and scale.
    const Vector3G back = r.MultiplyVector(-m30, -m31, -m32);
    r.m30 = back.x;
    r.m31 = back.y;
    r.m32 = back.z;
    r.m03 = r.m13 = r.m23 = 0.0f;
    r.m33 = 1.0f;
    return r;
}

bool Matrix4x4G::Invert() {
    if (std::fabs(determinant()) < MathC::Epsilon)
        return false;
    *this = inverse();
    return true;
}

bool Matrix4x4G::InvertFast() {
    if (std::fabs(determinant()) < MathC::Epsilon)
        return false;
    *this = inverseFast();
    return true;
}

void Matrix4x4G::SetXAxis(const Vector3G& v) {
    m00 = v.x;
    m01 = v.y;
    m02 = v.z;
    m03 = 0.0f;
}

void Matrix4x4G::SetYAxis(const Vector3G& v) {
    m10 = v.x;
    m11 = v.y;
    m12 = v.z;
    m13 = 0.0f;
}

void Matrix4x4G::SetZAxis(const Vector3G& v) {
    m20 = v.x;
    m21 = v.y;
    m22 = v.z;
    m23 = 0.0f;
}

void Matrix4x4G::SetPosition(const Vector3G& p) {
    m30 = p.x;
    m31 = p.y;
    m32 = p.z;
    m33 = 1.0f;
}

Vector3G Matrix4x4G::scale() const {
    return {xAxis().magnitude(), yAxis().magnitude(), zAxis().magnitude()};
}

void Matrix4x4G::SetScale(const Vector3G& s) {
    SetXAxis(RowScaledTo(xAxis(), s.x));
    SetYAxis(RowScaledTo(yAxis(), s.y));
    SetZAxis(RowScaledTo(zAxis(), s.z));
}

QuaternionG Matrix4x4G::rotation() const {
    // Read the basis with the scale taken out of each axis row, so that a scaled matrix
    // gives its rotation too (rows too short to have a direction are taken as they are).
    Matrix4x4G b = *this;
    b.SetXAxis(RowScaledTo(xAxis(), 1.0f));
    b.SetYAxis(RowScaledTo(yAxis(), 1.0f));
    b.SetZAxis(RowScaledTo(zAxis(), 1.0f));
    QuaternionG q;
    const float trace = b.m00 + b.m11 + b.m22 + b.m33;
    if (trace > MathC::Epsilon) {
        const float s = 2.0f * std::sqrt(trace);
        q = {(b.m12 - b.m21) / s, (b.m20 - b.m02) / s, (b.m01 - b.m10) / s, s * 0.25f};
    } else if (b.m00 > b.m11 && b.m00 > b.m22) {
        const float s = 2.0f * std::sqrt(1.0f + b.m00 - b.m11 - b.m22);
        q = {s * 0.25f, (b.m01 + b.m10) / s, (b.m02 + b.m20) / s, (b.m12 - b.m21) / s};
    } else if (b.m11 > b.m22) {
        const float s = 2.0f * std::sqrt(1.0f + b.m11 - b.m00 - b.m22);
        q = {(b.m01 + b.m10) / s, s * 0.25f, (b.m12 + b.m21) / s, (b.m20 - b.m02) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + b.m22 - b.m00 - b.m11);
        q = {(b.m02 + b.m20) / s, (b.m12 + b.m21) / s, s * 0.25f, (b.m01 - b.m10) / s};
    }
    q.Normalize();
    return q;
}

void Matrix4x4G::SetRotation(const QuaternionG& q) {
    SetTRS(position(), q, scale());
}

AngleAxisG Matrix4x4G::angleAxis() const {
    return rotation().angleAxis();
}

void Matrix4x4G::SetAngleAxis(const AngleAxisG& r) {
    SetRotation(QuaternionG::AngleAxis(r.angle, r.axis));
}

} // namespace game
