// The track's geometry kit: vectors, quaternions, matrices, planes, boxes and clipping.

#include "engine/core/log.hpp"
#include "game/track/angle_axis_g.hpp"
#include "game/track/bounds_g.hpp"
#include "game/track/math_c.hpp"
#include "game/track/matrix4x4_g.hpp"
#include "game/track/plane_g.hpp"
#include "game/track/quaternion_g.hpp"
#include "game/track/vector3_g.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::AngleAxisG;
using game::BoundsG;
using game::MathC;
using game::Matrix4x4G;
using game::PlaneG;
using game::QuaternionG;
using game::Vector3G;
using lanefire::test::Near;
using lanefire::test::SameRotation;
using Clip = MathC::ClipStatus;

::testing::AssertionResult NearV(const Vector3G& actual, const Vector3G& expected,
                                 float eps = 1e-5f) {
    return Near<engine::Vector3>(actual, expected, eps);
}

::testing::AssertionResult NearM(const Matrix4x4G& actual, const Matrix4x4G& expected,
                                 float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(actual.Get(r, c) - expected.Get(r, c)) > eps)
                return ::testing::AssertionFailure()
                       << "element (" << r << ", " << c << ") is " << actual.Get(r, c)
                       << ", expected " << expected.Get(r, c);
    return ::testing::AssertionSuccess();
}

BoundsG Box(Vector3G min, Vector3G max) {
    return BoundsG::MinMax(min, max);
}

// --- Vector3G ---

TEST(Vector3GTest, NormalizeReportsTheFormerLengthAndLeavesTinyVectorsAlone) {
    struct Case {
        Vector3G v;
        float length;
        Vector3G result;
    };
    const Case cases[] = {
        {{3, 4, 0}, 5.0f, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, 2.0f, {0, 0, -1}},
        {{1e-6f, 0, 0}, 0.0f, {1e-6f, 0, 0}}, // below sqrt(SqrEpsilon): kept as it is
        {{0, 0, 0}, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3G v = c.v;
        EXPECT_FLOAT_EQ(v.Normalize(), c.length) << c.v.ToString();
        EXPECT_TRUE(NearV(v, c.result)) << c.v.ToString();
        EXPECT_TRUE(NearV(c.v.normalized(), c.result)) << c.v.ToString();
    }
}

TEST(Vector3GTest, AngleIsInDegreesAndNeverNaNForParallelVectors) {
    struct Case {
        Vector3G a, b;
        float degrees;
    };
    const Case cases[] = {
        {Vector3G::right, Vector3G::up, 90.0f},
        {Vector3G::right, -Vector3G::right, 180.0f},
        {Vector3G::right, {1, 1, 0}, 45.0f},
        // Normalised, these two have a dot with themselves that rounds to just above 1.
        {{0.1f, 0.3f, 0.7f}, {0.1f, 0.3f, 0.7f}, 0.0f},
        {{0.1f, 1.8f, 0.7f}, {0.1f, 1.8f, 0.7f}, 0.0f},
    };
    for (const Case& c : cases) {
        const float angle = Vector3G::Angle(c.a, c.b);
        EXPECT_FALSE(std::isnan(angle)) << c.a.ToString() << " " << c.b.ToString();
        EXPECT_NEAR(angle, c.degrees, 1e-3f) << c.a.ToString() << " " << c.b.ToString();
    }
}

TEST(Vector3GTest, RotateTurnsByAFractionOfTheAngleAndFallsBackToTarget) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector3G from, to;
        float t;
        Vector3G expected;
    };
    const Case cases[] = {
        {Vector3G::right, Vector3G::forward, 0.5f, {h, 0, h}},
        {Vector3G::right, Vector3G::forward, 1.0f, Vector3G::forward},
        {Vector3G::right, Vector3G::forward, 0.0f, Vector3G::right},
        // Parallel and opposite directions have no axis: the target comes back unchanged.
        {Vector3G::right, {2, 0, 0}, 0.5f, {2, 0, 0}},
        {Vector3G::right, -Vector3G::right, 0.5f, -Vector3G::right},
        {Vector3G::up, {0, -3, 0}, 0.25f, {0, -3, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(NearV(Vector3G::Rotate(c.from, c.to, c.t), c.expected))
            << c.from.ToString() << " -> " << c.to.ToString() << " t " << c.t;
}

TEST(Vector3GTest, LerpLimitsT) {
    const Vector3G a{0, 0, 0}, b{2, 4, 6};
    EXPECT_EQ(Vector3G::Lerp(a, b, 0.5f), Vector3G(1, 2, 3));
    EXPECT_EQ(Vector3G::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3G::Lerp(a, b, -1.0f), a);
}

TEST(Vector3GTest, AllAndAnyComparisons) {
    const Vector3G a{0, 0, 0}, b{1, 0, 1};
    struct Case {
        const char* name;
        bool value, expected;
    };
    const Case cases[] = {
        {"LessAll", Vector3G::LessAll(a, b), false},
        {"LessEqualAll", Vector3G::LessEqualAll(a, b), true},
        {"LessAny", Vector3G::LessAny(a, b), true},
        {"LessEqualAny", Vector3G::LessEqualAny(b, a), true},
        {"GreaterAll", Vector3G::GreaterAll(b, a), false},
        {"GreaterEqualAll", Vector3G::GreaterEqualAll(b, a), true},
        {"GreaterAny", Vector3G::GreaterAny(a, b), false},
        {"GreaterEqualAny", Vector3G::GreaterEqualAny(a, b), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(Vector3GTest, ParseReadsUpToThreePiecesAndDefaultsTheRest) {
    struct Case {
        const char* text;
        Vector3G expected;
    };
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}},
        {"1.5, -2", {1.5f, -2, 0}},
        {",,4,", {4, 0, 0}}, // empty pieces are dropped, not read as 0
        {"", {0, 0, 0}},
        {"1,2,3,4", {1, 2, 3}},
        {" +7 ,1e2,-0.25 ", {7, 100, -0.25f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vector3G::Parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Vector3GTest, ParseLogsAPieceThatIsNotANumberAndReadsItAsZero) {
    engine::LogCapture log;
    EXPECT_EQ(Vector3G::Parse("1,two,3"), Vector3G(1, 0, 3));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "two"), 1u);
}

TEST(Vector3GTest, TextForms) {
    EXPECT_EQ(Vector3G(1, 0.5f, -2).ToString(), "(1, 0.5, -2)");
    EXPECT_EQ(Vector3G(0.1f, 0, 1e20f).ToString(), "(0.1, 0, 1e+20)");
    EXPECT_EQ(QuaternionG::identity.ToString(), "(0, 0, 0, 1)");
    EXPECT_EQ(AngleAxisG(90, 0, 1, 0).ToString(), "(0, 1, 0, 90)");
    EXPECT_EQ(PlaneG(Vector3G::up, -2.5f).ToString(), "( 0, 1, 0, -2.5)");
    EXPECT_EQ(Box({0, -1, 0}, {1, 1, 2}).ToString(), "min: (0, -1, 0), max: (1, 1, 2)");
}

TEST(Vector3GTest, ConvertsToAndFromTheEngineVector) {
    const engine::Vector3 e = Vector3G(1, 2, 3);
    EXPECT_EQ(e, (engine::Vector3{1, 2, 3}));
    const Vector3G back = engine::Vector3{4, 5, 6};
    EXPECT_EQ(back, Vector3G(4, 5, 6));
    EXPECT_EQ(Vector3G(7, 8), Vector3G(7, 8, 0));
}

// --- QuaternionG ---

TEST(QuaternionGTest, AngleAxisRoundTrips) {
    struct Case {
        float angle;
        Vector3G axis;
    };
    const Case cases[] = {
        {90, Vector3G::up},
        {180, Vector3G::right},
        {270, {1, 1, 0}},
        {30, {0, 0, -5}},
    };
    for (const Case& c : cases) {
        const AngleAxisG read = QuaternionG::AngleAxis(c.angle, c.axis).angleAxis();
        EXPECT_NEAR(read.angle, c.angle, 1e-3f) << c.angle;
        EXPECT_TRUE(NearV(read.axis, c.axis.normalized(), 1e-4f)) << c.angle;
    }
    // No rotation: the axis cannot be recovered and comes back as the raw (zero) vector.
    const AngleAxisG none = QuaternionG::identity.angleAxis();
    EXPECT_EQ(none.angle, 0.0f);
    EXPECT_EQ(none.axis, Vector3G::zero);
}

TEST(QuaternionGTest, AngleAxisOfAShortAxisUsesItUnchanged) {
    const QuaternionG q = QuaternionG::AngleAxis(180, {1e-6f, 0, 0});
    EXPECT_NEAR(q.x, 1e-6f, 1e-12f);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
}

TEST(QuaternionGTest, AngleAxisReadIsNeverNaNWhenWRoundsPastOne) {
    for (const float w : {1.0000001f, -1.0000001f, 1.5f}) {
        const AngleAxisG read = QuaternionG(0, 0, 0, w).angleAxis();
        EXPECT_FALSE(std::isnan(read.angle)) << w;
        EXPECT_FALSE(std::isnan(read.axis.x)) << w;
    }
    EXPECT_NEAR(QuaternionG(0, 0, 0, -1.0000001f).angleAxis().angle, 360.0f, 1e-3f);
}

TEST(QuaternionGTest, ProductAppliesTheRightFactorFirst) {
    const QuaternionG a = QuaternionG::AngleAxis(90, Vector3G::up);
    const QuaternionG b = QuaternionG::AngleAxis(90, Vector3G::right);
    const Vector3G v{0.3f, -1, 2};
    EXPECT_TRUE(NearV((a * b) * v, a * (b * v)));
    EXPECT_FALSE(NearV((a * b) * v, b * (a * v)));
    // A positive turn about up takes forward to right, as in the engine.
    EXPECT_TRUE(NearV(a * Vector3G::forward, Vector3G::right));
    Vector3G o;
    a.Rotate(Vector3G::forward, o);
    EXPECT_TRUE(NearV(o, Vector3G::right));
    EXPECT_TRUE(SameRotation(a * a.inverse(), engine::Quaternion::Identity()));
}

TEST(QuaternionGTest, NormalizeOfANearZeroQuaternionIsIdentity) {
    EXPECT_EQ(QuaternionG(1e-6f, 0, 0, 0).normalized(), QuaternionG::identity);
    const QuaternionG q = QuaternionG(0, 2, 0, 0).normalized();
    EXPECT_EQ(q, QuaternionG(0, 1, 0, 0));
}

TEST(QuaternionGTest, SlerpTakesTheShorterArc) {
    const QuaternionG q0 = QuaternionG::AngleAxis(20, {1, 2, 3});
    // The negated target is the same rotation: every t stays on q0.
    for (const float t : {0.0f, 0.3f, 1.0f, 1.7f}) {
        const QuaternionG r = QuaternionG::Slerp(q0, -q0, t);
        EXPECT_NEAR(r.x, q0.x, 1e-5f) << t;
        EXPECT_NEAR(r.y, q0.y, 1e-5f) << t;
        EXPECT_NEAR(r.z, q0.z, 1e-5f) << t;
        EXPECT_NEAR(r.w, q0.w, 1e-5f) << t;
    }
    struct Case {
        float from, to, t, expected; // degrees about up
    };
    const Case cases[] = {
        {0, 90, 0.5f, 45},   // far apart: spherical blend
        {0, 90, 0.0f, 0},    //
        {0, 90, 1.0f, 90},   //
        {0, 10, 0.5f, 5},    // close: normalised linear blend
        {0, 90, 1.5f, 135},  // t is not limited
        {0, 270, 0.5f, -45}, // 270 is -90 the short way
    };
    for (const Case& c : cases) {
        const QuaternionG r = QuaternionG::Slerp(QuaternionG::AngleAxis(c.from, Vector3G::up),
                                                 QuaternionG::AngleAxis(c.to, Vector3G::up), c.t);
        EXPECT_TRUE(SameRotation(r, QuaternionG::AngleAxis(c.expected, Vector3G::up), 1e-3f))
            << c.from << " -> " << c.to << " t " << c.t;
    }
    QuaternionG out;
    QuaternionG::Slerp(QuaternionG::identity, QuaternionG::AngleAxis(90, Vector3G::up), 0.5f, out);
    EXPECT_TRUE(SameRotation(out, QuaternionG::AngleAxis(45, Vector3G::up), 1e-4f));
}

TEST(QuaternionGTest, IntegrateFollowsTheAngularVelocity) {
    // A quarter turn a second about up, in 1 ms steps.
    const float speed = 0.5f * 3.14159265f;
    QuaternionG q = QuaternionG::AngleAxis(30, Vector3G::right);
    const QuaternionG start = q;
    for (int i = 0; i < 1000; ++i)
        q = QuaternionG::Integrate(q, {0, speed, 0}, 0.001f);
    EXPECT_NEAR(QuaternionG::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(SameRotation(q, QuaternionG::AngleAxis(90, Vector3G::up) * start, 2e-3f));
}

// --- Matrix4x4G ---

struct Pose {
    Vector3G t;
    float angle;
    Vector3G axis;
    Vector3G s;
};

const Pose kPoses[] = {
    {{0, 0, 0}, 0, Vector3G::up, {1, 1, 1}},    {{1, 2, 3}, 90, Vector3G::up, {1, 1, 1}},
    {{-4, 0, 9}, 37, {1, 2, -1}, {2, 3, 0.5f}}, {{0, 5, 0}, 180, Vector3G::right, {1, 2, 1}},
    {{0, 0, 1}, -120, {1, 1, 1}, {-1, 1, 1}}, // mirrored
};

Matrix4x4G Make(const Pose& p) {
    return Matrix4x4G::TRS(p.t, QuaternionG::AngleAxis(p.angle, p.axis), p.s);
}

TEST(Matrix4x4GTest, TrsMapsPointsLikeScaleRotateTranslate) {
    const Vector3G p{0.5f, -2, 3};
    for (const Pose& pose : kPoses) {
        const Matrix4x4G m = Make(pose);
        const QuaternionG q = QuaternionG::AngleAxis(pose.angle, pose.axis);
        const Vector3G scaled{p.x * pose.s.x, p.y * pose.s.y, p.z * pose.s.z};
        EXPECT_TRUE(NearV(m.MultiplyPoint3x4(p), q * scaled + pose.t, 1e-4f)) << pose.angle;
        EXPECT_TRUE(NearV(m * p, q * scaled + pose.t, 1e-4f)) << pose.angle;
        EXPECT_TRUE(NearV(m.MultiplyPoint(p), q * scaled + pose.t, 1e-4f)) << pose.angle;
        EXPECT_TRUE(NearV(m.MultiplyVector(p), q * scaled, 1e-4f)) << pose.angle;
        EXPECT_TRUE(NearV(m.position(), pose.t)) << pose.angle;
        EXPECT_TRUE(NearV(m.xAxis(), q * Vector3G(pose.s.x, 0, 0), 1e-5f)) << pose.angle;
    }
}

TEST(Matrix4x4GTest, ItsStorageIsTheEngineMatrixTransposedInMeaning) {
    // The engine's translation by (1, 2, 3) lands in row 3.
    const Matrix4x4G moved = engine::Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(moved.position(), Vector3G(1, 2, 3));
    EXPECT_EQ(moved.m03, 0.0f);
    // Any engine transform converts to the same transform here, element for element.
    for (const Pose& pose : kPoses) {
        const engine::Matrix4x4 e =
            engine::Matrix4x4::TRS(pose.t, QuaternionG::AngleAxis(pose.angle, pose.axis), pose.s);
        EXPECT_TRUE(NearM(Matrix4x4G(e), Make(pose), 1e-5f)) << pose.angle;
        const engine::Matrix4x4 back = Matrix4x4G(e);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(back.m[i], e.m[i]) << i;
    }
    EXPECT_EQ(Matrix4x4G(engine::Matrix4x4{}).m01, 0.0f);
    engine::Matrix4x4 e;
    e(1, 0) = 7; // the engine's m10
    EXPECT_EQ(Matrix4x4G(e).m01, 7.0f);
}

TEST(Matrix4x4GTest, RotationReadsBackTheTrsQuaternionIncludingHalfTurns) {
    const Vector3G scales[] = {Vector3G::one, {2, 0.5f, 7}};
    struct Case {
        float angle;
        Vector3G axis;
    };
    // Half turns have a trace of 0 and take each of the three largest-diagonal branches.
    const Case cases[] = {
        {0, Vector3G::up},      {90, Vector3G::up},       {180, Vector3G::up},
        {180, Vector3G::right}, {180, Vector3G::forward}, {180, {1, 1, 0}},
        {180, {0, 1, 1}},       {180, {1, 0, 1}},         {120, {1, 1, 1}},
        {-45, {0, 1, 1}},       {179, {0.2f, 1, 0.1f}},   {300, {3, -1, 2}},
    };
    for (const Vector3G& s : scales) {
        for (const Case& c : cases) {
            const QuaternionG q = QuaternionG::AngleAxis(c.angle, c.axis);
            const Matrix4x4G m = Matrix4x4G::TRS({1, 2, 3}, q, s);
            EXPECT_TRUE(SameRotation(m.rotation(), q, 1e-4f))
                << c.angle << " " << c.axis.ToString() << " scale " << s.ToString();
            const AngleAxisG r = m.angleAxis();
            EXPECT_TRUE(SameRotation(QuaternionG::AngleAxis(r.angle, r.axis), q, 1e-4f))
                << c.angle << " scale " << s.ToString();
        }
    }
}

TEST(Matrix4x4GTest, ProductAppendAndPrependOrder) {
    const Matrix4x4G a = Make(kPoses[1]);
    const Matrix4x4G b = Make(kPoses[2]);
    const Vector3G p{1, -1, 2};
    EXPECT_TRUE(NearV((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-4f));
    Matrix4x4G appended = a;
    appended.Append(b); // b first, then a
    EXPECT_TRUE(NearM(appended, a * b));
    Matrix4x4G prepended = a;
    prepended.Prepend(b); // a first, then b
    EXPECT_TRUE(NearM(prepended, b * a));
    EXPECT_FALSE(NearM(a * b, b * a));
}

TEST(Matrix4x4GTest, InversesUndoTheMatrix) {
    for (const Pose& pose : kPoses) {
        const Matrix4x4G m = Make(pose);
        EXPECT_TRUE(NearM(m * m.inverse(), Matrix4x4G::identity)) << pose.angle;
        EXPECT_TRUE(NearM(m.inverse() * m, Matrix4x4G::identity)) << pose.angle;
        EXPECT_TRUE(NearM(m * m.inverseFast(), Matrix4x4G::identity)) << pose.angle;
        EXPECT_TRUE(NearM(m.inverseFast(), m.inverse())) << pose.angle;
        Matrix4x4G inPlace = m;
        EXPECT_TRUE(inPlace.InvertFast());
        EXPECT_TRUE(NearM(inPlace, m.inverse()));
    }
    // A projective matrix (column 3 not (0, 0, 0, 1)) needs the full inverse.
    Matrix4x4G proj = Make(kPoses[2]);
    proj.m03 = 0.25f;
    proj.m23 = -0.5f;
    proj.m33 = 2.0f;
    EXPECT_TRUE(NearM(proj * proj.inverse(), Matrix4x4G::identity));
    Matrix4x4G inPlace = proj;
    EXPECT_TRUE(inPlace.Invert());
    EXPECT_TRUE(NearM(inPlace, proj.inverse()));
}

TEST(Matrix4x4GTest, SingularMatricesInvertToZeroOrStayUnchanged) {
    const Matrix4x4G flat = Matrix4x4G::TRS({1, 2, 3}, QuaternionG::identity, {1, 0, 1});
    EXPECT_EQ(flat.determinant(), 0.0f);
    EXPECT_TRUE(NearM(flat.inverse(), Matrix4x4G::Zero(), 0.0f));
    EXPECT_TRUE(NearM(flat.inverseFast(), Matrix4x4G::Zero(), 0.0f));
    Matrix4x4G m = flat;
    EXPECT_FALSE(m.Invert());
    EXPECT_FALSE(m.InvertFast());
    EXPECT_TRUE(NearM(m, flat, 0.0f));
}

TEST(Matrix4x4GTest, DeterminantIsTheVolumeScale) {
    EXPECT_NEAR(Make(kPoses[2]).determinant(), 3.0f, 1e-4f);
    EXPECT_NEAR(Make(kPoses[4]).determinant(), -1.0f, 1e-4f);
    EXPECT_NEAR(Matrix4x4G::identity.determinant(), 1.0f, 0.0f);
}

TEST(Matrix4x4GTest, MultiplyPointDividesByW) {
    Matrix4x4G m;
    m.m33 = 2.0f;
    m.m30 = 4.0f;
    EXPECT_EQ(m.MultiplyPoint(1, 2, 3), Vector3G(2.5f, 1, 1.5f));
    EXPECT_EQ(m.MultiplyPoint3x4(1, 2, 3), Vector3G(5, 2, 3));
    Vector3G o;
    m.MultiplyVector({1, 2, 3}, o);
    EXPECT_EQ(o, Vector3G(1, 2, 3));
}

TEST(Matrix4x4GTest, PropertySettersKeepTheOtherParts) {
    const QuaternionG q = QuaternionG::AngleAxis(40, {0, 1, 1});
    Matrix4x4G m = Matrix4x4G::TRS({1, 2, 3}, q, {2, 3, 4});
    EXPECT_TRUE(NearV(m.scale(), {2, 3, 4}, 1e-5f));

    m.SetScale({1, 1, 5});
    EXPECT_TRUE(NearV(m.scale(), {1, 1, 5}, 1e-5f));
    EXPECT_TRUE(SameRotation(m.rotation(), q, 1e-4f));
    EXPECT_EQ(m.position(), Vector3G(1, 2, 3));

    const QuaternionG r = QuaternionG::AngleAxis(-75, Vector3G::right);
    m.SetRotation(r);
    EXPECT_TRUE(NearM(m, Matrix4x4G::TRS({1, 2, 3}, r, {1, 1, 5}), 1e-5f));
    m.SetAngleAxis(AngleAxisG(90, Vector3G::up));
    EXPECT_TRUE(NearV(m.MultiplyVector(Vector3G::forward), Vector3G::right * 5.0f, 1e-5f));

    // A row too short to have a direction keeps its length.
    Matrix4x4G flat = Matrix4x4G::TRS({}, QuaternionG::identity, {1, 0, 1});
    flat.m03 = 1.0f;
    flat.SetScale({3, 3, 3});
    EXPECT_EQ(flat.scale(), Vector3G(3, 0, 3));
    EXPECT_EQ(flat.m03, 0.0f);

    Matrix4x4G axes = Matrix4x4G::Zero();
    axes.m03 = axes.m13 = 9.0f;
    axes.SetXAxis({1, 2, 3});
    axes.SetYAxis({4, 5, 6});
    axes.SetPosition({7, 8, 9});
    EXPECT_EQ(axes.xAxis(), Vector3G(1, 2, 3));
    EXPECT_EQ(axes.m03, 0.0f);
    EXPECT_EQ(axes.m13, 0.0f);
    EXPECT_EQ(axes.m33, 1.0f);
    EXPECT_EQ(axes.position(), Vector3G(7, 8, 9));
}

TEST(Matrix4x4GTest, LookAtPlacesAnObjectAtEyeFacingTarget) {
    const Vector3G eye{1, 2, 3};
    const Matrix4x4G m = Matrix4x4G::LookAt(eye, eye + Vector3G(5, 0, 0), Vector3G::up);
    EXPECT_TRUE(NearV(m.zAxis(), Vector3G::right));
    EXPECT_TRUE(NearV(m.yAxis(), Vector3G::up));
    EXPECT_TRUE(NearV(m.MultiplyPoint3x4(Vector3G::forward), eye + Vector3G::right));
    EXPECT_TRUE(NearM(Matrix4x4G::LookAt({}, {0, 0, 2}, Vector3G::up), Matrix4x4G::identity));
}

TEST(Matrix4x4GTest, TransposeSwapsRowsAndColumns) {
    const Matrix4x4G m{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Matrix4x4G t = m.transposed();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t.Get(r, c), m.Get(c, r));
    Matrix4x4G inPlace = m;
    inPlace.Transpose();
    EXPECT_TRUE(NearM(inPlace, t, 0.0f));
    EXPECT_EQ(m.m12, 6.0f);
}

// --- PlaneG ---

TEST(PlaneGTest, ConstructionDistancesAndProjections) {
    // Three points: the normal Cross(p1 - p0, p2 - p0) is kept at its length.
    const PlaneG fromPoints({0, 1, 0}, {2, 1, 0}, {0, 1, 3});
    EXPECT_EQ(fromPoints.normal, Vector3G(0, -6, 0));
    EXPECT_FLOAT_EQ(fromPoints.GetDistanceToPoint({5, 1, 5}), 0.0f);
    EXPECT_FLOAT_EQ(fromPoints.GetDistanceToPoint({0, 2, 0}), -6.0f);

    const PlaneG ground(Vector3G::up, Vector3G(0, 2, 0));
    EXPECT_EQ(ground.distance, -2.0f);
    EXPECT_EQ(ground.ReflectPoint({1, 5, 1}), Vector3G(1, -1, 1));
    EXPECT_EQ(ground.ProjectPoint({1, 5, 1}), Vector3G(1, 2, 1));
    EXPECT_EQ(ground.ReflectVector({1, 5, 1}), Vector3G(1, -5, 1));
    EXPECT_EQ(ground.ProjectVector({1, 5, 1}), Vector3G(1, 0, 1));

    PlaneG set;
    set.Set3Points({0, 1, 0}, {2, 1, 0}, {0, 1, 3});
    EXPECT_EQ(set.normal, fromPoints.normal);
    set.SetNormalAndPoint(Vector3G::up, {0, 2, 0});
    EXPECT_EQ(set.distance, -2.0f);
}

TEST(PlaneGTest, NormalizeScalesTheDistanceOnlyForAUsableNormal) {
    PlaneG p({0, 2, 0}, -4.0f);
    p.Normalize();
    EXPECT_EQ(p.normal, Vector3G(0, 1, 0));
    EXPECT_EQ(p.distance, -2.0f);
    PlaneG tiny({0, 1e-7f, 0}, -4.0f);
    tiny.Normalize();
    EXPECT_EQ(tiny.normal, Vector3G(0, 1e-7f, 0));
    EXPECT_EQ(tiny.distance, -4.0f);
}

// --- BoundsG and clipping ---

TEST(BoundsGTest, ContainsIsStrictOnTheMinSideOnly) {
    const BoundsG a = Box({0, 0, 0}, {10, 10, 10});
    struct Case {
        BoundsG b;
        bool contains, intersects;
        Clip clip;
    };
    const Case cases[] = {
        {a, false, true, Clip::Overlapping}, // itself: the min side is strict
        {Box({1, 1, 1}, {10, 10, 10}), true, true, Clip::Inside},
        {Box({1, 1, 1}, {9, 9, 9}), true, true, Clip::Inside},
        {Box({0, 1, 1}, {9, 9, 9}), false, true, Clip::Overlapping},
        {Box({1, 1, 1}, {11, 9, 9}), false, true, Clip::Overlapping},
        {Box({10, 0, 0}, {12, 10, 10}), false, true, Clip::Overlapping}, // shares a face
        {Box({-2, -2, -2}, {0, 0, 0}), false, true, Clip::Overlapping},  // shares a corner
        {Box({10.5f, 0, 0}, {12, 10, 10}), false, false, Clip::Outside},
        {Box({1, 11, 1}, {2, 12, 2}), false, false, Clip::Outside},
        {Box({5, 5, 5}, {5, 5, 5}), true, true, Clip::Inside}, // a point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Contains(c.b), c.contains) << c.b.ToString();
        EXPECT_EQ(a.Intersect(c.b), c.intersects) << c.b.ToString();
        EXPECT_EQ(c.b.Intersect(a), c.intersects) << c.b.ToString();
        EXPECT_EQ(MathC::GetClipStatus(a, c.b), c.clip) << c.b.ToString();
    }
}

TEST(BoundsGTest, CentreSizeAndEngineConversions) {
    const BoundsG b({1, 2, 3}, {2, 4, 6});
    EXPECT_EQ(b.min, Vector3G(0, 0, 0));
    EXPECT_EQ(b.max, Vector3G(2, 4, 6));
    EXPECT_EQ(b.center(), Vector3G(1, 2, 3));
    EXPECT_EQ(b.size(), Vector3G(2, 4, 6));
    EXPECT_EQ(b.extents(), Vector3G(1, 2, 3));

    const engine::Bounds e = b;
    EXPECT_EQ(e.center, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(e.extents, (engine::Vector3{1, 2, 3}));
    const BoundsG back = engine::Bounds::FromMinMax({-1, 0, 2}, {3, 1, 2});
    EXPECT_EQ(back.min, Vector3G(-1, 0, 2));
    EXPECT_EQ(back.max, Vector3G(3, 1, 2));
}

TEST(BoundsGTest, ResetIsAnEmptyBox) {
    BoundsG b = Box({0, 0, 0}, {1, 1, 1});
    b.Reset();
    EXPECT_TRUE(Vector3G::GreaterAll(b.min, b.max));
    EXPECT_FALSE(b.Intersect(Box({0, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(Box({-1, -1, -1}, {1, 1, 1}).Intersect(b));
}

TEST(MathCTest, RectClipStatusIsNotStrict) {
    const engine::Rect a{0, 0, 10, 10};
    struct Case {
        engine::Rect b;
        Clip clip;
    };
    const Case cases[] = {
        {a, Clip::Inside}, // unlike boxes, a rectangle holds an identical one
        {{2, 2, 8, 8}, Clip::Inside},
        {{2, 2, 9, 8}, Clip::Overlapping},
        {{10, 0, 5, 5}, Clip::Overlapping},  // shares an edge
        {{-5, -5, 5, 5}, Clip::Overlapping}, // shares a corner
        {{-5, -5, 20, 20}, Clip::Overlapping},
        {{11, 0, 5, 5}, Clip::Outside},
        {{0, -6, 5, 5}, Clip::Outside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathC::GetClipStatus(a, c.b), c.clip)
            << c.b.x << ", " << c.b.y << ", " << c.b.width << ", " << c.b.height;
        EXPECT_EQ(MathC::RectIntersect(a, c.b), c.clip != Clip::Outside);
        EXPECT_EQ(MathC::RectIntersect(c.b, a), c.clip != Clip::Outside);
        EXPECT_EQ(MathC::RectContains(a, c.b), c.clip == Clip::Inside);
    }
}

TEST(MathCTest, RateLimitBoundsTheStepEachWay) {
    struct Case {
        float prev, value, up, down, expected;
    };
    const Case cases[] = {
        {0, 10, 2, 3, 2},  {0, -10, 2, 3, -3}, {0, 1.5f, 2, 3, 1.5f},
        {0, -3, 2, 3, -3}, {5, 7, 2, 3, 7},    {5, 5, 0, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathC::RateLimit(c.prev, c.value, c.up, c.down), c.expected)
            << c.prev << " -> " << c.value;
}

} // namespace
