#include "engine/math/rect.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;

// 4 wide, 2 high, from (1, 2) to (5, 4).
constexpr Rect kRect{1, 2, 4, 2};

TEST(RectShape, CornersCenterAndSize) {
    EXPECT_EQ(kRect.Min(), (Vector2{1, 2}));
    EXPECT_EQ(kRect.Max(), (Vector2{5, 4}));
    EXPECT_EQ(kRect.Center(), (Vector2{3, 3}));
    EXPECT_EQ(kRect.Size(), (Vector2{4, 2}));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 4), kRect);
}

TEST(RectContains, IncludesMinEdgesAndExcludesMaxEdges) {
    struct Case {
        const char* name;
        Vector2 point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"middle", {3, 3}, true},           {"min corner", {1, 2}, true},
        {"left edge", {1, 3}, true},        {"bottom edge", {3, 2}, true},
        {"right edge", {5, 3}, false},      {"top edge", {3, 4}, false},
        {"max corner", {5, 4}, false},      {"just inside max", {4.999f, 3.999f}, true},
        {"left of it", {0.999f, 3}, false}, {"below it", {3, 1.999f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kRect.Contains(c.point), c.inside);
    }
}

TEST(RectContains, AdjacentTilesNeverShareAPoint) {
    const Rect left{0, 0, 10, 10};
    const Rect right{10, 0, 10, 10};
    for (const float y : {0.0f, 5.0f, 9.99f}) {
        const Vector2 onSeam{10, y};
        EXPECT_NE(left.Contains(onSeam), right.Contains(onSeam)) << "y = " << y;
    }
}

TEST(RectOverlaps, NeedsSharedAreaNotJustAnEdge) {
    struct Case {
        const char* name;
        Rect other;
        bool overlaps;
    };
    const std::vector<Case> cases = {
        {"same", kRect, true},
        {"inside", {2, 2.5f, 1, 1}, true},
        {"around", {0, 0, 10, 10}, true},
        {"a sliver on the right", {4.9f, 0, 3, 10}, true},
        {"touching the right edge", {5, 2, 3, 2}, false},
        {"touching the top edge", {1, 4, 4, 3}, false},
        {"touching a corner", {5, 4, 1, 1}, false},
        {"apart", {10, 10, 1, 1}, false},
        {"zero area inside", {2, 3, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kRect.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(kRect), c.overlaps);
    }
}

TEST(RectNormalized, MapsBetweenPointsAndFractions) {
    struct Case {
        Vector2 normalized;
        Vector2 point;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {1, 2}},
        {{1, 1}, {5, 4}},
        {{0.5f, 0.5f}, {3, 3}},
        {{0.25f, 0.75f}, {2, 3.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normalized);
        EXPECT_TRUE(Near(Rect::NormalizedToPoint(kRect, c.normalized), c.point));
        EXPECT_TRUE(Near(Rect::PointToNormalized(kRect, c.point), c.normalized));
    }
}

TEST(RectNormalized, ClampsToTheRectangle) {
    EXPECT_TRUE(Near(Rect::NormalizedToPoint(kRect, {-1, 2}), {1, 4}));
    EXPECT_TRUE(Near(Rect::PointToNormalized(kRect, {-10, 40}), {0, 1}));
    // A zero-width rect has no fraction along x to report.
    EXPECT_TRUE(Near(Rect::PointToNormalized(Rect{3, 0, 0, 2}, {3, 1}), {0, 0.5f}));
}

} // namespace
} // namespace engine
