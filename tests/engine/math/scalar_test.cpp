/*
 * Checks the scalar float helpers against tables of hand-worked results, and the smoothing
 * functions by simulating frames. The table tests trace the arguments of the current row, so a
 * failure names its case. The damping functions leave their state with the caller: they return the
 * new position and update the velocity argument in place, and the tests carry both into the next
 * step.
 */
#include "engine/math/scalar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace engine::scalar {
namespace {

struct TernaryCase {
    float a;
    float b;
    float c;
    float expected;
};

struct BinaryCase {
    float a;
    float b;
    float expected;
};

// The expected value is the raw difference less whole turns. From 1000 to -1000 is -2000, and six
// turns added back give 160; 0 to 181 becomes 181 - 360 = -179.
TEST(ScalarDeltaAngle, IsTheShortestSignedTurn) {
    const std::vector<BinaryCase> cases = {
        {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f},  {0.0f, 90.0f, 90.0f},
        {90.0f, 0.0f, -90.0f},  {170.0f, -170.0f, 20.0f}, {-170.0f, 170.0f, -20.0f},
        {720.0f, 10.0f, 10.0f}, {-350.0f, 10.0f, 0.0f},   {45.0f, 45.0f + 3 * 360.0f, 0.0f},
        {0.0f, 179.0f, 179.0f}, {0.0f, 181.0f, -179.0f},  {1000.0f, -1000.0f, 160.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        EXPECT_NEAR(DeltaAngle(c.a, c.b), c.expected, 1e-3f);
    }
}

TEST(ScalarDeltaAngle, HalfTurnStaysInsideTheRange) {
    for (const BinaryCase& c : std::vector<BinaryCase>{{0.0f, 180.0f, 0.0f},
                                                       {0.0f, -180.0f, 0.0f},
                                                       {180.0f, 0.0f, 0.0f},
                                                       {-90.0f, 90.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b);
        // At exactly half a turn both directions are equally short, so only the size is checked
        // and either sign passes.
        EXPECT_FLOAT_EQ(std::abs(DeltaAngle(c.a, c.b)), 180.0f);
    }
}

TEST(ScalarRepeat, WrapsIntoHalfOpenRange) {
    const std::vector<BinaryCase> cases = {
        {370.0f, 360.0f, 10.0f},
        {-10.0f, 360.0f, 350.0f},
        {720.0f, 360.0f, 0.0f},
        {0.0f, 360.0f, 0.0f},
        {-720.5f, 360.0f, 359.5f},
        {2.5f, 1.0f, 0.5f},
        // Rounds to exactly 360 if computed naively; the same point as 0.
        {-1e-7f, 360.0f, 0.0f},
        // No valid range at all.
        {5.0f, 0.0f, 0.0f},
        {5.0f, -3.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Repeat(" << c.a << ", " << c.b << ")");
        const float r = Repeat(c.a, c.b);
        EXPECT_NEAR(r, c.expected, 1e-4f);
        // The tolerance above would accept -0.00005 for 0, so the bounds are checked exactly. No
        // value could meet both bounds for a zero or negative length, so those rows skip them.
        if (c.b > 0.0f) {
            EXPECT_GE(r, 0.0f);
            EXPECT_LT(r, c.b);
        }
    }
}

// The wave repeats every two lengths. With length 2, 5.5 is 1.5 into the second period and gives
// 1.5, while 3 is past the peak and gives 4 - 3 = 1.
TEST(ScalarPingPong, BouncesBetweenZeroAndLength) {
    const std::vector<BinaryCase> cases = {
        {0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f},  {3.0f, 2.0f, 1.0f},
        {4.0f, 2.0f, 0.0f}, {5.5f, 2.0f, 1.5f}, {-1.0f, 2.0f, 1.0f}, {-3.5f, 2.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "PingPong(" << c.a << ", " << c.b << ")");
        EXPECT_NEAR(PingPong(c.a, c.b), c.expected, 1e-5f);
    }
}

TEST(ScalarLerp, ClampsTWhileUnclampedExtrapolates) {
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 6.0f, 3.0f), 6.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 6.0f, -1.0f), -2.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 6.0f, 3.0f), 14.0f);
}

// The fraction is (c - a) / (b - a), which also serves a reversed range: (2.5 - 10) / (0 - 10) =
// 0.75.
TEST(ScalarInverseLerp, ReturnsClampedFraction) {
    const std::vector<TernaryCase> cases = {
        {0.0f, 10.0f, 2.5f, 0.25f}, {10.0f, 0.0f, 2.5f, 0.75f}, // reversed range
        {0.0f, 10.0f, -5.0f, 0.0f}, {0.0f, 10.0f, 15.0f, 1.0f},
        {4.0f, 4.0f, 4.0f, 0.0f}, // empty range must not divide by zero
        {4.0f, 4.0f, 9.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "InverseLerp(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.c), c.expected);
    }
}

// There is no zero result, so Sign can serve as a direction factor; the damping test below relies
// on that when start equals target.
TEST(ScalarSign, TreatsZeroAsPositive) {
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(3.5f), 1.0f);
    EXPECT_EQ(Sign(-1e-30f), -1.0f);
}

// These checks bracket the tolerance: near zero it lies between 1e-7 and 1e-5, and at a million
// between 0.5 and 8, where neighbouring floats are 0.0625 apart.
TEST(ScalarApproximately, ScalesWithMagnitudeAndHasAFloorNearZero) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + kEpsilon));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f)); // a few float steps apart at this size
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
    EXPECT_FALSE(Approximately(1e6f, 1e6f + 8.0f));
}

TEST(ScalarMoveTowards, StepsWithoutOvershooting) {
    const std::vector<TernaryCase> cases = {
        {0.0f, 10.0f, 3.0f, 3.0f},   {10.0f, 0.0f, 3.0f, 7.0f}, {0.0f, 10.0f, 20.0f, 10.0f},
        {-2.0f, -1.0f, 1.0f, -1.0f}, {5.0f, 5.0f, 1.0f, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "MoveTowards(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_EQ(MoveTowards(c.a, c.b, c.c), c.expected);
    }
}

// A partial step is added to the start angle without wrapping: -170 to 170 is a turn of -20, so a
// step of 5 gives -175, not 185.
TEST(ScalarMoveTowardsAngle, TurnsTheShortWayAndLandsOnTheTarget) {
    const std::vector<TernaryCase> cases = {
        {350.0f, 10.0f, 5.0f, 355.0f},
        {10.0f, 350.0f, 5.0f, 5.0f},
        // Within reach: exactly the target as given, not an equivalent 370.
        {350.0f, 10.0f, 30.0f, 10.0f},
        {0.0f, 90.0f, 10.0f, 10.0f},
        {-170.0f, 170.0f, 5.0f, -175.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "MoveTowardsAngle(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_FLOAT_EQ(MoveTowardsAngle(c.a, c.b, c.c), c.expected);
    }
}

// The result is a plus the clamped t times the shortest turn. From 0 to 270 that turn is -90, so
// halfway is -45, not 135.
TEST(ScalarLerpAngle, BlendsAcrossTheWrap) {
    const std::vector<TernaryCase> cases = {
        {350.0f, 10.0f, 0.5f, 360.0f}, // continues from a, not wrapped
        {10.0f, 350.0f, 0.5f, 0.0f},
        {0.0f, 90.0f, 2.0f, 90.0f}, // t is clamped
        {0.0f, 270.0f, 0.5f, -45.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "LerpAngle(" << c.a << ", " << c.b << ", " << c.c << ")");
        EXPECT_NEAR(LerpAngle(c.a, c.b, c.c), c.expected, 1e-4f);
    }
}

struct SmoothDampCase {
    const char* name;
    float start;
    float target;
    float smoothTime;
    float maxSpeed;
    float deltaTime;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const SmoothDampCase& c, std::ostream* os) {
    *os << c.name;
}

class ScalarSmoothDamp : public testing::TestWithParam<SmoothDampCase> {};

TEST_P(ScalarSmoothDamp, ApproachesWithoutOvershootWithinTheSpeedLimit) {
    const SmoothDampCase& c = GetParam();
    // Multiplying by side lets the same checks serve both directions. For a trip from 10 to -4 it
    // is -1, so at 0 the distance left is -1 * (-4 - 0) = 4. When start equals target it is 1, and
    // the two checks together hold the position in place.
    const float side = Sign(c.target - c.start);
    const float distance = std::abs(c.target - c.start);
    // Time to settle: a dozen spring time scales (no less than a dozen frames) plus the
    // trip at top speed.
    const float settle = 12.0f * std::max(c.smoothTime, c.deltaTime) + distance / c.maxSpeed;

    float position = c.start;
    float velocity = 0.0f;
    // The speed-limited trip of 100 units runs for 12 * 0.5 + 100 / 5 = 26 simulated seconds. An
    // infinite maxSpeed adds nothing, and a zero smoothTime still gets about a dozen frames.
    for (float t = 0.0f; t < settle; t += c.deltaTime) {
        const float next =
            SmoothDamp(position, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        ASSERT_TRUE(std::isfinite(next) && std::isfinite(velocity));
        // Never on the far side of the target.
        ASSERT_GE(side * (c.target - next), 0.0f) << "overshot at t=" << t;
        // Never moving back toward the start either.
        ASSERT_GE(side * (next - position), 0.0f) << "reversed at t=" << t;
        ASSERT_LE(std::abs(next - position), c.maxSpeed * c.deltaTime * 1.001f)
            << "too fast at t=" << t;
        position = next;
    }
    EXPECT_NEAR(position, c.target, 1e-3f * std::max(1.0f, distance));
    EXPECT_NEAR(velocity, 0.0f, 1e-2f * std::max(1.0f, distance));
}

// The name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores. The last three rows cover the edges: a step five times smoothTime, a smoothTime of
// zero, and a start on the target.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScalarSmoothDamp,
    testing::Values(SmoothDampCase{"Up60Hz", 0.0f, 10.0f, 0.3f, kInfinity, 1.0f / 60.0f},
                    SmoothDampCase{"Down60Hz", 10.0f, -4.0f, 0.3f, kInfinity, 1.0f / 60.0f},
                    SmoothDampCase{"SpeedLimited", 0.0f, 100.0f, 0.5f, 5.0f, 1.0f / 60.0f},
                    SmoothDampCase{"SpeedLimitedDown", 50.0f, -50.0f, 2.0f, 8.0f, 1.0f / 30.0f},
                    SmoothDampCase{"StepLongerThanSmoothTime", 0.0f, 1.0f, 0.05f, kInfinity, 0.25f},
                    SmoothDampCase{"ZeroSmoothTime", 3.0f, 7.0f, 0.0f, kInfinity, 1.0f / 60.0f},
                    SmoothDampCase{"AlreadyThere", 2.0f, 2.0f, 0.3f, kInfinity, 1.0f / 60.0f}),
    [](const testing::TestParamInfo<SmoothDampCase>& p) { return p.param.name; });

TEST(ScalarSmoothDampLimits, SpeedLimitActuallySlowsTheTrip) {
    // 100 units at no more than 5 units/s cannot be done in 18 s.
    float position = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 18 * 60; ++i) {
        position = SmoothDamp(position, 100.0f, velocity, 0.5f, 5.0f, 1.0f / 60.0f);
    }
    // At the limit, 18 s cover 18 * 5 = 90 units. The lower bound allows 10 units, or two seconds
    // of cruising, for getting up to speed.
    EXPECT_LT(position, 90.0f);
    EXPECT_GT(position, 80.0f); // but it does cruise close to the limit
}

TEST(ScalarSmoothDampLimits, IncomingVelocityThatWouldPassTheTargetStopsOnIt) {
    // At 100 units/s a step of 0.1 s could carry the position about 10 units, far past the target
    // at 1. The velocity must be cleared too, or the next step would start by moving away. In the
    // five-argument call the last value is the time step.
    float velocity = 100.0f;
    const float position = SmoothDamp(0.0f, 1.0f, velocity, 1.0f, 0.1f);
    EXPECT_EQ(position, 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(ScalarSmoothDampLimits, ZeroTimeStepHoldsStill) {
    float velocity = 3.0f;
    EXPECT_EQ(SmoothDamp(2.0f, 10.0f, velocity, 0.3f, 0.0f), 2.0f);
    // Motion can then resume after an empty frame. Deriving the velocity as distance over time
    // would be 0 / 0 here.
    EXPECT_EQ(velocity, 3.0f);
}

TEST(ScalarSmoothDampAngle, GoesTheShortWayRoundTheWrap) {
    // 350 -> 10 is +20 degrees through 360, not -340 back through 180.
    float angle = 350.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 120; ++i) {
        const float next = SmoothDampAngle(angle, 10.0f, velocity, 0.2f, 1.0f / 60.0f);
        // The angle counts on past 360 and settles at 370, the same heading as 10, so a wrapped
        // result would fail this check.
        ASSERT_GE(next, angle);
        ASSERT_LE(next, 370.0f);
        angle = next;
    }
    EXPECT_NEAR(angle, 370.0f, 1e-2f);
}

TEST(ScalarSmoothDampAngle, StaysUnderMaxSpeed) {
    float angle = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 60; ++i) {
        const float next = SmoothDampAngle(angle, 180.0f, velocity, 0.1f, 90.0f, 1.0f / 60.0f);
        ASSERT_LE(next - angle, 90.0f / 60.0f * 1.001f);
        angle = next;
    }
    // This also fixes the direction: 180 is half a turn either way, and only a turn upwards can
    // end above 70.
    EXPECT_GT(angle, 70.0f); // one second at up to 90 deg/s, after spinning up
}

} // namespace
} // namespace engine::scalar
