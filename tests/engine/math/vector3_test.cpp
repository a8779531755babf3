#include "engine/math/vector3.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;

// The hot operators must stay usable in constant expressions.
static_assert(Vector3{1, 2, 3} + Vector3{1, 1, 1} == Vector3{2, 3, 4});
static_assert(-Vector3{1, -2, 3} * 2.0f == Vector3{-2, 4, -6});
static_assert(Vector3::Dot({1, 2, 3}, {4, 5, 6}) == 32.0f);
static_assert(Vector3{6, 3, 9} / 3.0f != Vector3{2, 1, 2});

TEST(Vector3Cross, FollowsTheLeftHandedAxes) {
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross({1, 2, 3}, {4, 5, 6}), (Vector3{-3, 6, -3}));
    EXPECT_EQ(Vector3::Cross({4, 5, 6}, {1, 2, 3}), (Vector3{3, -6, 3}));
}

TEST(Vector3Indexing, MapsToTheNamedComponents) {
    Vector3 v{1, 2, 3};
    v[0] = 7.0f;
    v[2] = 9.0f;
    EXPECT_EQ(v, (Vector3{7, 2, 9}));
    const Vector3& c = v;
    EXPECT_EQ(c[1], 2.0f);
}

TEST(Vector3ComponentWise, ScaleMinMaxWorkPerAxis) {
    const Vector3 a{1, -5, 3};
    const Vector3 b{4, 2, -6};
    EXPECT_EQ(Vector3::Scale(a, b), (Vector3{4, -10, -18}));
    EXPECT_EQ(Vector3::Min(a, b), (Vector3{1, -5, -6}));
    EXPECT_EQ(Vector3::Max(a, b), (Vector3{4, 2, 3}));
}

TEST(Vector3Normalized, GivesUnitLengthOrZeroForTinyVectors) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, -5, 0}, {0, -1, 0}},
        {{0, 0, 2e-5f}, {0, 0, 1}}, // just above the cut-off still has a direction
        {{0, 0, 1e-6f}, {0, 0, 0}},   {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input);
        EXPECT_TRUE(Near(c.input.Normalized(), c.expected));
    }
    EXPECT_FLOAT_EQ((Vector3{1, 2, 3}).Magnitude(), std::sqrt(14.0f));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
}

TEST(Vector3Angle, IsUnsignedDegreesAndAccurateForTinyAngles) {
    struct Case {
        Vector3 from;
        Vector3 to;
        float expected;
    };
    const std::vector<Case> cases = {
        {Vector3::Right(), Vector3::Up(), 90.0f},
        {Vector3::Right(), Vector3::Left(), 180.0f},
        {{1, 0, 0}, {1, 1, 0}, 45.0f},
        {{1, 1, 0}, {1, 0, 0}, 45.0f},
        {{2, 0, 0}, {5, 0, 0}, 0.0f},
        {{0, 0, 0}, {1, 0, 0}, 0.0f},
        // acos(dot) rounds this to zero in float.
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-4f * std::max(1.0f, c.expected));
    }
}

TEST(Vector3SignedAngle, SignFollowsTheAxis) {
    // A positive turn about Up takes Forward to Right.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f,
                1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f,
                1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90.0f,
                1e-4f);
    // The axis only picks the sign; it need not be perpendicular or unit length.
    EXPECT_NEAR(Vector3::SignedAngle({0, 0, 1}, {1, 0, 1}, {0.3f, 5, 0}), 45.0f, 1e-4f);
}

TEST(Vector3Projection, SplitsAlongAndAcrossANormal) {
    struct Case {
        Vector3 v;
        Vector3 normal;
        Vector3 along;
        Vector3 across;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, {0, 2, 0}, {0, 2, 0}, {1, 0, 3}},  // normal need not be unit length
        {{1, 2, 3}, {0, -1, 0}, {0, 2, 0}, {1, 0, 3}}, // nor point the same way
        {{2, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, -1, 0}},
        {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}}, // no normal: nothing along it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " on " << c.normal);
        EXPECT_TRUE(Near(Vector3::Project(c.v, c.normal), c.along));
        EXPECT_TRUE(Near(Vector3::ProjectOnPlane(c.v, c.normal), c.across));
    }
}

TEST(Vector3Reflect, MirrorsOffTheSurface) {
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Reflect({0, 0, 2}, Vector3::Back()), {0, 0, -2}));
    // Grazing along the surface is unchanged.
    EXPECT_TRUE(Near(Vector3::Reflect({3, 0, 1}, Vector3::Up()), {3, 0, 1}));
}

TEST(Vector3ClampMagnitude, ShortensOnlyLongVectors) {
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 10.0f), (Vector3{3, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, scalar::kInfinity), (Vector3{3, 4, 0}));
}

TEST(Vector3Lerp, ClampsTWhileUnclampedExtrapolates) {
    const Vector3 a{0, 2, -2};
    const Vector3 b{4, 2, 2};
    EXPECT_EQ(Vector3::Lerp(a, b, 0.25f), (Vector3{1, 2, -1}));
    EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), (Vector3{8, 2, 6}));
}

TEST(Vector3MoveTowards, StepsAlongTheLineAndLandsExactly) {
    const Vector3 from{0, 0, 0};
    const Vector3 to{3, 0, 4};
    EXPECT_TRUE(Near(Vector3::MoveTowards(from, to, 1.0f), {0.6f, 0, 0.8f}));
    EXPECT_EQ(Vector3::MoveTowards(from, to, 5.0f), to);
    EXPECT_EQ(Vector3::MoveTowards(from, to, 50.0f), to);
    EXPECT_EQ(Vector3::MoveTowards(to, to, 1.0f), to);
    EXPECT_TRUE(Near(Vector3::MoveTowards(from, to, -10.0f), {-6, 0, -8}));
}

struct SmoothDampCase {
    const char* name;
    Vector3 start;
    Vector3 target;
    Vector3 velocity;
    float smoothTime;
    float maxSpeed;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const SmoothDampCase& c, std::ostream* os) {
    *os << c.name;
}

class Vector3SmoothDamp : public testing::TestWithParam<SmoothDampCase> {};

TEST_P(Vector3SmoothDamp, ReachesTheTargetWithoutPassingItOrSpeeding) {
    const SmoothDampCase& c = GetParam();
    const float dt = 1.0f / 60.0f;
    const Vector3 approach = c.target - c.start;
    Vector3 position = c.start;
    Vector3 velocity = c.velocity;
    for (int i = 0; i < 60 * 40; ++i) {
        const Vector3 next =
            Vector3::SmoothDamp(position, c.target, velocity, c.smoothTime, c.maxSpeed, dt);
        // Past the target would put it on the far side of the plane through the target.
        ASSERT_GE(Vector3::Dot(approach, c.target - next), -1e-4f) << "overshot at step " << i;
        if (c.velocity == Vector3::Zero()) {
            ASSERT_LE(Vector3::Distance(next, position), c.maxSpeed * dt * 1.001f)
                << "too fast at step " << i;
        }
        position = next;
    }
    EXPECT_TRUE(Near(position, c.target, 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Vector3SmoothDamp,
    testing::Values(
        SmoothDampCase{"FromRest", {0, 0, 0}, {10, -5, 3}, {}, 0.3f, scalar::kInfinity},
        SmoothDampCase{"SpeedLimited", {0, 0, 0}, {0, 0, 100}, {}, 0.5f, 5.0f},
        SmoothDampCase{"DiagonalSpeedLimited", {1, 1, 1}, {-30, 40, 0}, {}, 1.0f, 4.0f},
        // Moving sideways at first: it must curve in, not swing past.
        SmoothDampCase{
            "SidewaysVelocity", {0, 0, 0}, {0, 0, 10}, {20, 0, 0}, 0.4f, scalar::kInfinity}),
    [](const testing::TestParamInfo<SmoothDampCase>& p) { return p.param.name; });

TEST(Vector3SmoothDampLimits, IncomingVelocityThatWouldPassTheTargetStopsOnIt) {
    Vector3 velocity{0, 0, 100};
    const Vector3 position = Vector3::SmoothDamp({0, 0, 0}, {0, 0, 1}, velocity, 1.0f, 0.1f);
    EXPECT_EQ(position, (Vector3{0, 0, 1}));
    EXPECT_EQ(velocity, Vector3::Zero());
}

TEST(Vector3SmoothDampLimits, SpeedLimitActuallySlowsTheTrip) {
    Vector3 position;
    Vector3 velocity;
    for (int i = 0; i < 18 * 60; ++i) {
        position = Vector3::SmoothDamp(position, {0, 100, 0}, velocity, 0.5f, 5.0f, 1.0f / 60.0f);
    }
    EXPECT_GT(position.y, 80.0f);
    EXPECT_LT(position.y, 90.0f);
}

} // namespace
} // namespace engine
