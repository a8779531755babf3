#include "engine/math/vector2.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;

static_assert(Vector2{1, 2} - Vector2{3, 5} == Vector2{-2, -3});
static_assert(2.0f * Vector2{1, -2} == Vector2{2, -4});

TEST(Vector2Perpendicular, TurnsCounterclockwise) {
    EXPECT_EQ(Vector2::Right().Perpendicular(), Vector2::Up());
    EXPECT_EQ(Vector2::Up().Perpendicular(), Vector2::Left());
    EXPECT_EQ(Vector2::Dot(Vector2{3, 7}.Perpendicular(), Vector2{3, 7}), 0.0f);
}

TEST(Vector2SignedAngle, IsPositiveCounterclockwise) {
    struct Case {
        Vector2 from;
        Vector2 to;
        float expected;
    };
    const std::vector<Case> cases = {
        {Vector2::Right(), Vector2::Up(), 90.0f},
        {Vector2::Up(), Vector2::Right(), -90.0f},
        {{1, 0}, {1, -1}, -45.0f},
        {{2, 2}, {-3, 3}, 90.0f},
        {{1, 0}, {0, 0}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.expected, 1e-4f);
        EXPECT_NEAR(Vector2::Angle(c.from, c.to), std::abs(c.expected), 1e-4f);
    }
    EXPECT_NEAR(std::abs(Vector2::SignedAngle(Vector2::Right(), Vector2::Left())), 180.0f, 1e-4f);
}

TEST(Vector2Normalized, GivesUnitLengthOrZeroForTinyVectors) {
    EXPECT_TRUE(Near(Vector2{3, -4}.Normalized(), {0.6f, -0.8f}));
    EXPECT_EQ((Vector2{1e-6f, 0}).Normalized(), Vector2::Zero());
    EXPECT_FLOAT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5.0f);
}

TEST(Vector2Helpers, ClampMoveReflectLerp) {
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({3, 4}, 2.5f), {1.5f, 2}));
    EXPECT_EQ(Vector2::ClampMagnitude({3, 4}, 6.0f), (Vector2{3, 4}));
    EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {3, 4}, 2.5f), {1.5f, 2}));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 5.5f), (Vector2{3, 4}));
    EXPECT_TRUE(Near(Vector2::Reflect({1, -2}, Vector2::Up()), {1, 2}));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {4, 8}, 1.5f), (Vector2{4, 8}));
    EXPECT_EQ(Vector2::LerpUnclamped({0, 0}, {4, 8}, 1.5f), (Vector2{6, 12}));
    EXPECT_EQ(Vector2::Scale({2, 3}, {4, -1}), (Vector2{8, -3}));
    EXPECT_EQ(Vector2::Min({2, 3}, {4, -1}), (Vector2{2, -1}));
    EXPECT_EQ(Vector2::Max({2, 3}, {4, -1}), (Vector2{4, 3}));
}

TEST(Vector2SmoothDamp, ReachesTheTargetWithoutPassingItOrSpeeding) {
    const Vector2 target{-40, 30};
    const float maxSpeed = 6.0f;
    const float dt = 1.0f / 60.0f;
    Vector2 position;
    Vector2 velocity;
    for (int i = 0; i < 60 * 20; ++i) {
        const Vector2 next = Vector2::SmoothDamp(position, target, velocity, 0.5f, maxSpeed, dt);
        ASSERT_GE(Vector2::Dot(target, target - next), 0.0f) << "overshot at step " << i;
        ASSERT_LE(Vector2::Distance(next, position), maxSpeed * dt * 1.001f);
        position = next;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
}

TEST(Vector2SmoothDamp, IncomingVelocityThatWouldPassTheTargetStopsOnIt) {
    Vector2 velocity{100, 0};
    const Vector2 position = Vector2::SmoothDamp({0, 0}, {1, 0}, velocity, 1.0f, 0.1f);
    EXPECT_EQ(position, (Vector2{1, 0}));
    EXPECT_EQ(velocity, Vector2::Zero());
}

} // namespace
} // namespace engine
