#include "engine/math/matrix4x4.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;
using lanefire::test::SameRotation;

struct TrsCase {
    const char* name;
    Vector3 translation;
    Quaternion rotation;
    Vector3 scale;
};

const std::vector<TrsCase>& TrsCases() {
    static const std::vector<TrsCase> cases = {
        {"identity", {}, Quaternion::Identity(), Vector3::One()},
        {"translate only", {1, -2, 3}, Quaternion::Identity(), Vector3::One()},
        {"yaw and move", {5, 0, -4}, Quaternion::Euler(0, 90, 0), Vector3::One()},
        {"uneven scale", {0.5f, 10, 2}, Quaternion::Euler(30, -45, 60), {2, 0.5f, 3}},
        {"mirrored x", {-1, 2, 0}, Quaternion::Euler(10, 20, 30), {-2, 1, 1}},
        {"mirrored y", {3, 3, 3}, Quaternion::Euler(-70, 200, 15), {1, -1.5f, 0.25f}},
        // Turns past 120 degrees leave the diagonal negative-sum, exercising each of the
        // other branches of the rotation read-out.
        {"big turn about x", {}, Quaternion::AngleAxis(150, {1, 0.2f, 0.1f}), {1, 2, 3}},
        {"big turn about y", {}, Quaternion::AngleAxis(-160, {0.1f, 1, -0.3f}), {2, 1, 1}},
        {"big turn about z", {}, Quaternion::AngleAxis(140, {0.2f, 0.1f, -1}), {1, 1, 0.5f}},
        {"far and small", {100, -50, 25}, Quaternion::Euler(5, 95, -45), {0.1f, 0.2f, 0.3f}},
    };
    return cases;
}

TEST(Matrix4x4Layout, IsColumnMajorWithTranslationInTheLastColumn) {
    const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.m[15], 1.0f);
    EXPECT_EQ(t.m[3], 0.0f); // row 3 stays (0, 0, 0, 1): no accidental row-major transpose
    EXPECT_EQ(t.m[7], 0.0f);
    EXPECT_EQ(t.m[11], 0.0f);
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t(1, 3), 2.0f);
    EXPECT_EQ(t.data(), &t.m[0]);
    EXPECT_EQ(t.GetColumn(3), (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(t.GetRow(0), (Vector4{1, 0, 0, 1}));
    EXPECT_EQ(t.GetPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(Matrix4x4{}, Matrix4x4::Identity());
}

TEST(Matrix4x4Layout, SetColumnAndTransposeSwapRowsWithColumns) {
    Matrix4x4 a;
    a.SetColumn(0, {1, 2, 3, 4});
    a.SetColumn(2, {5, 6, 7, 8});
    EXPECT_EQ(a(2, 0), 3.0f);
    EXPECT_EQ(a(3, 2), 8.0f);
    const Matrix4x4 t = a.Transpose();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.GetRow(i), a.GetColumn(i)) << "row " << i;
    }
    EXPECT_EQ(t.Transpose(), a);
}

TEST(Matrix4x4Product, AppliesTheRightOperandFirst) {
    const Matrix4x4 move = Matrix4x4::Translate({1, 0, 0});
    const Matrix4x4 grow = Matrix4x4::Scale({2, 2, 2});
    // Scale then move: (1, 1, 1) -> (2, 2, 2) -> (3, 2, 2).
    EXPECT_TRUE(Near((move * grow).MultiplyPoint({1, 1, 1}), Vector3{3, 2, 2}));
    // Move then scale: (1, 1, 1) -> (2, 1, 1) -> (4, 2, 2).
    EXPECT_TRUE(Near((grow * move).MultiplyPoint({1, 1, 1}), Vector3{4, 2, 2}));

    const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
    const Matrix4x4 b = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100);
    const Vector3 p{0.5f, -1, 4};
    EXPECT_TRUE(Near((b * a).MultiplyPoint(p), b.MultiplyPoint(a.MultiplyPoint(p)), 1e-4f));
    EXPECT_TRUE(Near(a * Vector4::Point(p), Vector4::Point(a.MultiplyPointAffine(p))));
}

TEST(Matrix4x4Trs, MatchesScaleThenRotateThenTranslateByHand) {
    const std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 3}, {-7, 4, 1}};
    for (const auto& c : TrsCases()) {
        SCOPED_TRACE(c.name);
        const Matrix4x4 m = Matrix4x4::TRS(c.translation, c.rotation, c.scale);
        EXPECT_TRUE(Near(m, Matrix4x4::Translate(c.translation) * Matrix4x4::Rotate(c.rotation) *
                                Matrix4x4::Scale(c.scale)));
        for (const auto& p : points) {
            const Vector3 expected = c.rotation * Vector3::Scale(c.scale, p) + c.translation;
            EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-3f));
            EXPECT_TRUE(Near(m.MultiplyPointAffine(p), expected, 1e-3f));
            // Directions ignore the translation.
            EXPECT_TRUE(Near(m.MultiplyVector(p), c.rotation * Vector3::Scale(c.scale, p), 1e-4f));
            EXPECT_TRUE(Near(m * Vector4::Direction(p), Vector4::Direction(m.MultiplyVector(p))));
        }
    }
}

TEST(Matrix4x4Inverse, UndoesTrsBothWays) {
    for (const auto& c : TrsCases()) {
        SCOPED_TRACE(c.name);
        const Matrix4x4 m = Matrix4x4::TRS(c.translation, c.rotation, c.scale);
        const Matrix4x4 inverse = m.Inverse();
        EXPECT_TRUE(Near(m * inverse, Matrix4x4::Identity(), 1e-3f));
        EXPECT_TRUE(Near(inverse * m, Matrix4x4::Identity(), 1e-3f));
    }
}

TEST(Matrix4x4Inverse, HandlesProjectionsAndKnownInverses) {
    const Matrix4x4 viewProjection =
        Matrix4x4::Perspective(70, 16.0f / 9.0f, 0.1f, 500) *
        Matrix4x4::WorldToCamera({3, 2, -10}, Quaternion::Euler(15, 30, 0));
    EXPECT_TRUE(Near(viewProjection * viewProjection.Inverse(), Matrix4x4::Identity(), 1e-4f));

    EXPECT_TRUE(
        Near(Matrix4x4::Scale({2, 4, 8}).Inverse(), Matrix4x4::Scale({0.5f, 0.25f, 0.125f})));
    EXPECT_TRUE(
        Near(Matrix4x4::Translate({1, -2, 3}).Inverse(), Matrix4x4::Translate({-1, 2, -3})));
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    EXPECT_TRUE(Near(Matrix4x4::Rotate(q).Inverse(), Matrix4x4::Rotate(q).Transpose()));
}

TEST(Matrix4x4Inverse, SingularMatricesGiveZero) {
    Matrix4x4 repeatedRow = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 30, 0), Vector3::One());
    for (int col = 0; col < 4; ++col) {
        repeatedRow(2, col) = repeatedRow(0, col);
    }
    const std::vector<Matrix4x4> singular = {
        Matrix4x4::Scale({0, 1, 1}),
        Matrix4x4::TRS({5, 5, 5}, Quaternion::Euler(10, 20, 30), {1, 0, 1}),
        Matrix4x4::Zero(),
        repeatedRow,
    };
    for (const auto& m : singular) {
        SCOPED_TRACE(testing::Message() << m);
        EXPECT_EQ(m.Inverse(), Matrix4x4::Zero());
    }
}

// A dense matrix with no zero minors, so every term of the expansion matters. Rows as
// written; its determinant, worked out exactly, is 2.
Matrix4x4 Dense() {
    const float rows[4][4] = {{2, -1, 0, 3}, {1, 3, 2, -2}, {0, 1, 4, 1}, {3, 0, -1, 2}};
    Matrix4x4 d;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            d(row, col) = rows[row][col];
        }
    }
    return d;
}

TEST(Matrix4x4Inverse, InvertsADenseMatrix) {
    const Matrix4x4 d = Dense();
    EXPECT_TRUE(Near(d * d.Inverse(), Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Near(d.Inverse() * d, Matrix4x4::Identity(), 1e-5f));
    EXPECT_TRUE(Near(d.Inverse().Inverse(), d, 1e-5f));
}

TEST(Matrix4x4Determinant, MatchesHandComputedValues) {
    EXPECT_FLOAT_EQ(Dense().Determinant(), 2.0f);
    EXPECT_FLOAT_EQ(Dense().Transpose().Determinant(), 2.0f);
    // Rows and columns 0 and 3 form [[2, 1], [1, 1]] (det 1), the rest is diag(3, 4).
    Matrix4x4 block;
    block(0, 0) = 2;
    block(0, 3) = 1;
    block(3, 0) = 1;
    block(1, 1) = 3;
    block(2, 2) = 4;
    const Quaternion q = Quaternion::Euler(33, 66, 99);
    EXPECT_FLOAT_EQ(block.Determinant(), 12.0f);
    EXPECT_FLOAT_EQ(Matrix4x4::Scale({2, 3, 4}).Determinant(), 24.0f);
    EXPECT_NEAR(Matrix4x4::Rotate(q).Determinant(), 1.0f, 1e-5f);
    EXPECT_NEAR(Matrix4x4::TRS({1, 2, 3}, q, {-1, 2, 1}).Determinant(), -2.0f, 1e-5f);
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Determinant(), 0.0f);
    // The determinant of the product is the product of the determinants.
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, q, {2, 1, 1});
    EXPECT_NEAR((a * block).Determinant(), 24.0f, 1e-3f);
}

TEST(Matrix4x4Decompose, RecoversRotationAndScale) {
    for (const auto& c : TrsCases()) {
        SCOPED_TRACE(c.name);
        const Matrix4x4 m = Matrix4x4::TRS(c.translation, c.rotation, c.scale);
        EXPECT_EQ(m.GetPosition(), c.translation);
        // Mirroring can be split between axes more than one way; rebuilding must agree.
        EXPECT_TRUE(Near(Matrix4x4::TRS(m.GetPosition(), m.Rotation(), m.LossyScale()), m, 1e-4f));
        if (c.scale.x > 0 && c.scale.y > 0 && c.scale.z > 0) {
            EXPECT_TRUE(SameRotation(m.Rotation(), c.rotation));
            EXPECT_TRUE(Near(m.LossyScale(), c.scale, 1e-5f));
        }
    }
    // A mirror on x alone is reported as exactly that.
    const Matrix4x4 mirror = Matrix4x4::TRS({}, Quaternion::Euler(0, 40, 0), {-3, 1, 2});
    EXPECT_TRUE(Near(mirror.LossyScale(), Vector3{-3, 1, 2}));
    EXPECT_TRUE(SameRotation(mirror.Rotation(), Quaternion::Euler(0, 40, 0)));
    // A flattened axis leaves no rotation to read.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Rotation(), Quaternion::Identity());
}

struct PerspectiveCase {
    float fovY;
    float aspect;
    float nearPlane;
    float farPlane;
};

TEST(Matrix4x4Perspective, MapsTheFrustumOntoGlClipSpace) {
    const std::vector<PerspectiveCase> cases = {
        {60, 16.0f / 9.0f, 0.1f, 1000}, {90, 1, 1, 10}, {30, 0.5f, 2, 3}, {120, 2, 0.01f, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fov " << c.fovY << " aspect " << c.aspect << " near "
                                        << c.nearPlane << " far " << c.farPlane);
        const Matrix4x4 p = Matrix4x4::Perspective(c.fovY, c.aspect, c.nearPlane, c.farPlane);
        EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, c.nearPlane}), Vector3{0, 0, -1}, 1e-4f));
        EXPECT_TRUE(Near(p.MultiplyPoint({0, 0, c.farPlane}), Vector3{0, 0, 1}, 1e-4f));
        // The frustum's top-right edge lands on the clip-space corner at any depth.
        const float halfHeight = std::tan(c.fovY * 0.5f * scalar::kDeg2Rad);
        for (const float z : {c.nearPlane, 0.5f * (c.nearPlane + c.farPlane), c.farPlane}) {
            const Vector3 corner{halfHeight * c.aspect * z, halfHeight * z, z};
            const Vector3 ndc = p.MultiplyPoint(corner);
            EXPECT_NEAR(ndc.x, 1.0f, 1e-4f);
            EXPECT_NEAR(ndc.y, 1.0f, 1e-4f);
        }
        // Depth grows with distance in front of the camera.
        float lastDepth = -2.0f;
        for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
            const float depth = p.MultiplyPoint({0, 0, scalar::Lerp(c.nearPlane, c.farPlane, t)}).z;
            EXPECT_GT(depth, lastDepth);
            lastDepth = depth;
        }
        EXPECT_EQ(p.GetRow(3), (Vector4{0, 0, 1, 0})); // w is view-space z
    }
}

TEST(Matrix4x4Perspective, PointOnTheCameraPlaneStaysFinite) {
    const Vector3 v = Matrix4x4::Perspective(60, 1, 1, 10).MultiplyPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << v;
}

TEST(Matrix4x4Orthographic, MapsTheBoxOntoGlClipSpace) {
    const Matrix4x4 o = Matrix4x4::Orthographic(-4, 6, -1, 3, 0.5f, 20);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, 0.5f}), Vector3{-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({6, 3, 20}), Vector3{1, 1, 1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({1, 1, 10.25f}), Vector3{0, 0, 0}));
}

TEST(Matrix4x4Projection, DegenerateParametersGiveZero) {
    EXPECT_EQ(Matrix4x4::Perspective(60, 0, 0.1f, 100), Matrix4x4::Zero());
    EXPECT_EQ(Matrix4x4::Perspective(0, 1, 0.1f, 100), Matrix4x4::Zero());
    EXPECT_EQ(Matrix4x4::Perspective(60, 1, 5, 5), Matrix4x4::Zero());
    EXPECT_EQ(Matrix4x4::Orthographic(1, 1, 0, 1, 0, 1), Matrix4x4::Zero());
    EXPECT_EQ(Matrix4x4::Orthographic(0, 1, 0, 1, 3, 3), Matrix4x4::Zero());
}

TEST(Matrix4x4WorldToCamera, PutsWhatTheCameraSeesAtPositiveZ) {
    // Behind the origin looking forward: the origin is 10 units ahead.
    EXPECT_TRUE(
        Near(Matrix4x4::WorldToCamera({0, 0, -10}, Quaternion::Identity()).MultiplyPoint({0, 0, 0}),
             Vector3{0, 0, 10}));
    // Turned to look along +x: a point on +x is straight ahead, one on -z is to the right.
    const Matrix4x4 view = Matrix4x4::WorldToCamera({0, 0, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_TRUE(Near(view.MultiplyPoint({5, 0, 0}), Vector3{0, 0, 5}));
    EXPECT_TRUE(Near(view.MultiplyPoint({0, 0, -2}), Vector3{2, 0, 0}));

    const Vector3 position{3, 4, -5};
    const Quaternion rotation = Quaternion::Euler(20, -35, 10);
    const Matrix4x4 w2c = Matrix4x4::WorldToCamera(position, rotation);
    EXPECT_TRUE(Near(w2c, Matrix4x4::TRS(position, rotation, Vector3::One()).Inverse(), 1e-5f));

    // Through the projection, the nearer of two points along the view gets less depth.
    const Matrix4x4 vp = Matrix4x4::Perspective(60, 1, 0.1f, 100) * w2c;
    const Vector3 ahead = rotation * Vector3::Forward();
    EXPECT_LT(vp.MultiplyPoint(position + ahead * 5.0f).z,
              vp.MultiplyPoint(position + ahead * 6.0f).z);
}

} // namespace
} // namespace engine
