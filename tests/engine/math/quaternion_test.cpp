#include "engine/math/quaternion.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;
using lanefire::test::SameRotation;

float Length(const Quaternion& q) {
    return std::sqrt(Quaternion::Dot(q, q));
}

TEST(QuaternionConventions, PositiveTurnsMatchTheLeftHandedWorld) {
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {"yaw right", Quaternion::Euler(0, 90, 0), Vector3::Forward(), Vector3::Right()},
        {"pitch down", Quaternion::Euler(90, 0, 0), Vector3::Forward(), Vector3::Down()},
        {"roll", Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
        {"turn around", Quaternion::Euler(0, 180, 0), Vector3::Forward(), Vector3::Back()},
        {"axis yaw", Quaternion::AngleAxis(90, Vector3::Up()), Vector3::Forward(),
         Vector3::Right()},
        {"negative yaw", Quaternion::AngleAxis(-90, Vector3::Up()), Vector3::Forward(),
         Vector3::Left()},
        {"unnormalised axis", Quaternion::AngleAxis(90, {0, 0, 7}), Vector3::Right(),
         Vector3::Up()},
        {"identity", Quaternion::Identity(), {1, 2, 3}, {1, 2, 3}},
        {"default is identity", Quaternion{}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected));
    }
}

TEST(QuaternionConventions, EulerAppliesRollThenPitchThenYaw) {
    const std::vector<Vector3> angles = {
        {30, 45, 60}, {-20, 170, 5}, {90, 10, 20}, {-90, 33, -12}, {400, -50, 725},
    };
    for (const auto& e : angles) {
        SCOPED_TRACE(testing::Message() << "Euler" << e);
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::Right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::Forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), composed));
    }
}

TEST(QuaternionProduct, AppliesTheRightOperandFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
    // Pitch first sends Forward down, and yaw leaves Down alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::Forward(), Vector3::Down()));
    // Yaw first sends Forward right, and pitch leaves Right alone.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::Forward(), Vector3::Right()));

    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 5, 70);
    const Vector3 v{1, -2, 0.5f};
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
}

TEST(QuaternionInverse, UndoesTheRotation) {
    const Quaternion q = Quaternion::Euler(25, -130, 60);
    const Vector3 v{3, -1, 2};
    EXPECT_TRUE(Near(q.Inverse() * (q * v), v));
    EXPECT_TRUE(SameRotation(q * q.Inverse(), Quaternion::Identity()));
}

class QuaternionEulerRoundTrip : public testing::TestWithParam<Vector3> {};

TEST_P(QuaternionEulerRoundTrip, ReadsBackTheSameRotationInRange) {
    const Quaternion q = Quaternion::Euler(GetParam());
    const Vector3 e = q.EulerAngles();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e[i], 0.0f) << "component " << i << " of " << e;
        EXPECT_LT(e[i], 360.0f) << "component " << i << " of " << e;
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-5f)) << "read back " << e;
}

INSTANTIATE_TEST_SUITE_P(
    Angles, QuaternionEulerRoundTrip,
    testing::Values(Vector3{0, 0, 0}, Vector3{30, 45, 60}, Vector3{-30, -45, -60},
                    Vector3{10, 370, -725}, Vector3{180, 0, 0}, Vector3{0, 180, 0},
                    Vector3{0, 0, 180}, Vector3{45, 135, 225}, Vector3{-0.0001f, -0.0001f, 0},
                    // Gimbal lock and its neighbourhood, where yaw and roll blur together.
                    Vector3{90, 0, 0}, Vector3{-90, 0, 0}, Vector3{90, 30, 40},
                    Vector3{-90, 30, 40}, Vector3{90, -170, 170}, Vector3{270, 15, 0},
                    Vector3{89.99f, 20, 75}, Vector3{-89.99f, 250, -40},
                    Vector3{89.9999f, 123, 321}, Vector3{-89.9f, 10, 10}));

TEST(QuaternionEulerAngles, ReadsBackCanonicalAngles) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{10, 400, -20}, {10, 40, 340}},
        // Locked: at +90 only yaw - roll survives, at -90 yaw + roll; roll reads as 0.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 10, 20}, {90, 350, 0}},
        {{-90, 10, 20}, {270, 30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.input);
        EXPECT_TRUE(Near(Quaternion::Euler(c.input).EulerAngles(), c.expected, 2e-3f));
    }
}

TEST(QuaternionAngleAxis, RoundTripsThroughToAngleAxis) {
    struct Case {
        float degrees;
        Vector3 axis;
        Vector3 unitAxis;
    };
    const std::vector<Case> cases = {
        {30, Vector3::Up(), Vector3::Up()},
        {270, {1, 1, 0}, {0.70710678f, 0.70710678f, 0}},
        {180, {0, 0, -3}, {0, 0, -1}},
        {0.01f, Vector3::Right(), Vector3::Right()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about " << c.axis);
        float degrees = -1.0f;
        Vector3 axis;
        Quaternion::AngleAxis(c.degrees, c.axis).ToAngleAxis(degrees, axis);
        EXPECT_NEAR(degrees, c.degrees, 1e-3f);
        EXPECT_TRUE(Near(axis, c.unitAxis));
    }
}

TEST(QuaternionAngleAxis, DegenerateInputsGiveIdentity) {
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
    float degrees = -1.0f;
    Vector3 axis;
    Quaternion::Identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(axis, Vector3::Right());
    EXPECT_EQ((Quaternion{0, 0, 0, 0}).Normalized(), Quaternion::Identity());
}

struct LookCase {
    const char* name;
    Vector3 forward;
    Vector3 up;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class QuaternionLookRotation : public testing::TestWithParam<LookCase> {};

TEST_P(QuaternionLookRotation, AimsForwardAndKeepsUpInThePlane) {
    const LookCase& c = GetParam();
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_NEAR(Length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized()));

    const Vector3 side = Vector3::Cross(c.up, c.forward);
    if (side.Magnitude() > 1e-3f) {
        const Vector3 up = q * Vector3::Up();
        // In the plane of up and forward (nothing along their normal), on up's side.
        EXPECT_NEAR(Vector3::Dot(up, side.Normalized()), 0.0f, 1e-5f) << "up " << up;
        EXPECT_GT(Vector3::Dot(up, c.up), 0.0f) << "up " << up;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuaternionLookRotation,
                         testing::Values(LookCase{"Ahead", Vector3::Forward(), Vector3::Up()},
                                         LookCase{"Right", Vector3::Right(), Vector3::Up()},
                                         LookCase{"Behind", Vector3::Back(), Vector3::Up()},
                                         LookCase{"Diagonal", {1, 1, 1}, Vector3::Up()},
                                         LookCase{"LongForward", {0, -3, 4}, Vector3::Up()},
                                         LookCase{"TiltedUp", {1, 0, 2}, {0.3f, 1, 0.2f}},
                                         LookCase{"UpsideDown", Vector3::Forward(),
                                                  Vector3::Down()},
                                         LookCase{"StraightDown", Vector3::Down(), Vector3::Up()},
                                         LookCase{"StraightUp", Vector3::Up(), Vector3::Up()},
                                         LookCase{"AlongCustomUp", Vector3::Right(), {2, 0, 0}},
                                         LookCase{"ZeroUp", {0, 1, 1}, Vector3::Zero()}),
                         [](const testing::TestParamInfo<LookCase>& p) { return p.param.name; });

TEST(QuaternionLookRotationCases, MatchesTheEquivalentEulerTurns) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity()));
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Forward(), Vector3::Down()),
                             Quaternion::Euler(0, 0, 180)));
    // Straight down or up with world up: a plain pitch, Right stays Right.
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Down()), Quaternion::Euler(90, 0, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::Up()), Quaternion::Euler(-90, 0, 0)));
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionFromToRotation, TurnsTheShortestWay) {
    struct Case {
        Vector3 from;
        Vector3 to;
        float degrees;
    };
    const std::vector<Case> cases = {
        {Vector3::Forward(), Vector3::Right(), 90},
        {Vector3::Up(), {1, 1, 0}, 45},
        {{0, 0, 3}, {0, 5, 5}, 45}, // lengths do not matter
        {Vector3::Right(), Vector3::Left(), 180},
        {Vector3::Up(), Vector3::Down(), 180},
        {{1, 2, 3}, {-1, -2, -3}, 180},
        {{1, 2, 3}, {2, 4, 6}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(Length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()));
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), c.degrees, 1e-2f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionAngle, MeasuresTheTurnBetweenRotations) {
    struct Case {
        const char* name;
        Quaternion a;
        Quaternion b;
        float degrees;
    };
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    const std::vector<Case> cases = {
        {"simple", Quaternion::Identity(), Quaternion::AngleAxis(30, Vector3::Up()), 30},
        {"negated is the same rotation", q, -q, 0},
        {"long way round is short", Quaternion::AngleAxis(350, Vector3::Up()),
         Quaternion::Identity(), 10},
        {"half turn", Quaternion::Euler(0, 90, 0), Quaternion::Euler(0, -90, 0), 180},
        {"relative", q, Quaternion::AngleAxis(25, {1, 2, 3}) * q, 25},
        // acos of the dot product would round this to zero.
        {"tiny", Quaternion::Identity(), Quaternion::AngleAxis(0.01f, Vector3::Right()), 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.degrees, 1e-3f);
    }
}

struct SlerpCase {
    const char* name;
    Quaternion a;
    Quaternion b;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const SlerpCase& c, std::ostream* os) {
    *os << c.name;
}

class QuaternionSlerp : public testing::TestWithParam<SlerpCase> {};

TEST_P(QuaternionSlerp, HitsEndPointsAndMovesAtConstantSpeed) {
    const SlerpCase& c = GetParam();
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(c.a, c.b, 0.0f), c.a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(c.a, c.b, 1.0f), c.b));
    const float total = Quaternion::Angle(c.a, c.b);
    for (const float t : {0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        const Quaternion mid = Quaternion::Slerp(c.a, c.b, t);
        EXPECT_NEAR(Length(mid), 1.0f, 1e-5f);
        EXPECT_NEAR(Quaternion::Angle(c.a, mid), total * t, 2e-2f);
        EXPECT_NEAR(Quaternion::Angle(mid, c.b), total * (1.0f - t), 2e-2f);
        // The same whichever of the two equivalent quaternions b is given as.
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(c.a, -c.b, t), mid));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuaternionSlerp,
    testing::Values(
        SlerpCase{"Yaw", Quaternion::Identity(), Quaternion::AngleAxis(120, Vector3::Up())},
        SlerpCase{"General", Quaternion::Euler(10, 20, 30), Quaternion::Euler(-60, 150, 5)},
        SlerpCase{"NearlyHalfTurn", Quaternion::Identity(), Quaternion::AngleAxis(179, {1, 1, 0})},
        SlerpCase{"Tiny", Quaternion::Euler(5, 5, 5), Quaternion::Euler(5, 5.001f, 5)},
        SlerpCase{"Same", Quaternion::Euler(5, 5, 5), Quaternion::Euler(5, 5, 5)}),
    [](const testing::TestParamInfo<SlerpCase>& p) { return p.param.name; });

TEST(QuaternionSlerpPath, TakesTheShortArc) {
    // 270 degrees one way is 90 the other, so halfway is -45, not 135.
    const Quaternion mid =
        Quaternion::Slerp(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up()), 0.5f);
    EXPECT_TRUE(SameRotation(mid, Quaternion::AngleAxis(-45, Vector3::Up())));
    const Quaternion lerped =
        Quaternion::Lerp(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up()), 0.5f);
    EXPECT_TRUE(SameRotation(lerped, Quaternion::AngleAxis(-45, Vector3::Up())));
}

TEST(QuaternionSlerpPath, ClampedAndUnclampedParameters) {
    const Quaternion a = Quaternion::AngleAxis(10, Vector3::Right());
    const Quaternion b = Quaternion::AngleAxis(40, Vector3::Right());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.5f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f),
                             Quaternion::AngleAxis(55, Vector3::Right())));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -1.0f),
                             Quaternion::AngleAxis(-20, Vector3::Right())));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
    EXPECT_NEAR(Length(Quaternion::Lerp(a, b, 0.3f)), 1.0f, 1e-5f);
}

TEST(QuaternionRotateTowards, StepsByAtMostTheLimitAndLandsExactly) {
    const Quaternion from = Quaternion::Identity();
    const Quaternion to = Quaternion::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0)));
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 100), to);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 500), to);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 0), from));

    Quaternion q = from;
    int steps = 0;
    while (q != to && steps < 100) {
        q = Quaternion::RotateTowards(q, to, 7);
        ++steps;
    }
    EXPECT_EQ(steps, 15); // ceil(100 / 7)
}

TEST(QuaternionSignedAngle, AgreesWithAngleAxis) {
    // Turning `from` by the vector signed angle about the axis must land on `to`.
    const Vector3 axis = Vector3{1, 2, -1}.Normalized();
    const Vector3 from = Vector3::Cross(axis, Vector3::Forward()).Normalized();
    for (const float degrees : {-150.0f, -30.0f, 10.0f, 120.0f}) {
        SCOPED_TRACE(testing::Message() << degrees);
        const Vector3 to = Quaternion::AngleAxis(degrees, axis) * from;
        EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), degrees, 1e-3f);
    }
}

} // namespace
} // namespace engine
