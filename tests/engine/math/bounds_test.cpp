#include "engine/math/bounds.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// The box [-1, 3] x [0, 2] x [-2, 2] used by most cases.
constexpr Bounds kBox = Bounds::FromMinMax({-1, 0, -2}, {3, 2, 2});

TEST(BoundsShape, CornersSizeAndSetMinMaxAgree) {
    EXPECT_EQ(kBox.center, (Vector3{1, 1, 0}));
    EXPECT_EQ(kBox.extents, (Vector3{2, 1, 2}));
    EXPECT_EQ(kBox.Size(), (Vector3{4, 2, 4}));
    EXPECT_EQ(kBox.Min(), (Vector3{-1, 0, -2}));
    EXPECT_EQ(kBox.Max(), (Vector3{3, 2, 2}));
    EXPECT_EQ(Bounds::FromCenterSize({1, 1, 0}, {4, 2, 4}), kBox);

    Bounds b;
    b.SetMinMax({-1, 0, -2}, {3, 2, 2});
    EXPECT_EQ(b, kBox);
}

TEST(BoundsContains, IncludesTheFaces) {
    struct Case {
        Vector3 point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{1, 1, 0}, true},      {{-1, 0, -2}, true},    {{3, 2, 2}, true},
        {{3, 1, 0}, true},      {{3.01f, 1, 0}, false}, {{1, -0.01f, 0}, false},
        {{1, 1, 2.01f}, false}, {{-5, 1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point);
        EXPECT_EQ(kBox.Contains(c.point), c.inside);
    }
}

TEST(BoundsEncapsulate, GrowsJustEnoughToFitPoints) {
    Bounds b{{2, 2, 2}, {}}; // a box around a single point
    b.Encapsulate(Vector3{4, 1, 2});
    b.Encapsulate(Vector3{3, 5, -1});
    EXPECT_EQ(b.Min(), (Vector3{2, 1, -1}));
    EXPECT_EQ(b.Max(), (Vector3{4, 5, 2}));

    const Bounds before = b;
    b.Encapsulate(Vector3{3, 3, 0}); // already inside
    EXPECT_EQ(b, before);
}

TEST(BoundsEncapsulate, GrowsToTheUnionOfBoxes) {
    Bounds a = kBox;
    a.Encapsulate(Bounds::FromMinMax({0, -3, 1}, {5, 1, 4}));
    EXPECT_EQ(a.Min(), (Vector3{-1, -3, -2}));
    EXPECT_EQ(a.Max(), (Vector3{5, 2, 4}));

    Bounds inner = Bounds::FromMinMax({0, 0.5f, -1}, {1, 1, 1});
    inner.Encapsulate(kBox);
    EXPECT_EQ(inner, kBox);
}

TEST(BoundsExpand, GrowsTheSizeAroundTheSameCenter) {
    Bounds b = kBox;
    b.Expand(1.0f);
    EXPECT_EQ(b.center, kBox.center);
    EXPECT_EQ(b.Size(), (kBox.Size() + Vector3{1, 1, 1}));
    b.Expand({2, 0, -2});
    EXPECT_EQ(b.Size(), (kBox.Size() + Vector3{3, 1, -1}));
}

TEST(BoundsIntersects, CountsTouchingButNotSeparatedOnAnyAxis) {
    struct Case {
        const char* name;
        Bounds other;
        bool hit;
    };
    const std::vector<Case> cases = {
        {"overlapping", Bounds::FromMinMax({2, 1, 1}, {6, 6, 6}), true},
        {"inside", Bounds::FromMinMax({0, 0.5f, -1}, {1, 1, 1}), true},
        {"containing", Bounds::FromMinMax({-9, -9, -9}, {9, 9, 9}), true},
        {"touching face", Bounds::FromMinMax({3, 0, -2}, {4, 2, 2}), true},
        {"touching corner", Bounds::FromMinMax({3, 2, 2}, {4, 3, 3}), true},
        {"apart on x only", Bounds::FromMinMax({3.5f, 0, -2}, {4, 2, 2}), false},
        {"apart on y only", Bounds::FromMinMax({-1, -3, -2}, {3, -0.5f, 2}), false},
        {"apart on z only", Bounds::FromMinMax({-1, 0, 2.5f}, {3, 2, 4}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kBox.Intersects(c.other), c.hit);
        EXPECT_EQ(c.other.Intersects(kBox), c.hit);
    }
}

TEST(BoundsClosestPoint, ClampsOntoTheBox) {
    struct Case {
        Vector3 point;
        Vector3 closest;
        float sqrDistance;
    };
    const std::vector<Case> cases = {
        {{1, 1, 1}, {1, 1, 1}, 0},             // inside: itself
        {{3, 2, 2}, {3, 2, 2}, 0},             // on a corner
        {{6, 1, 0}, {3, 1, 0}, 9},             // off one face
        {{1, -2, 5}, {1, 0, 2}, 4 + 9},        // off an edge
        {{-2, 4, -4}, {-1, 2, -2}, 1 + 4 + 4}, // off a corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point);
        EXPECT_EQ(kBox.ClosestPoint(c.point), c.closest);
        EXPECT_FLOAT_EQ(kBox.SqrDistance(c.point), c.sqrDistance);
    }
}

TEST(BoundsIntersectRay, ReportsEntryDistanceInWorldUnits) {
    struct Case {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hit;
        float distance;
    };
    const Bounds unit{{}, {1, 1, 1}};
    const std::vector<Case> cases = {
        {"head on", {-5, 0, 0}, {1, 0, 0}, true, 4},
        {"long direction", {-5, 0, 0}, {2, 0, 0}, true, 4},
        {"from the other side", {0, 0, 7}, {0, 0, -1}, true, 6},
        {"diagonal at a corner", {-2, -2, -2}, {1, 1, 1}, true, 1.7320508f},
        {"offset but parallel inside the slab", {-5, 0.5f, -0.5f}, {1, 0, 0}, true, 4},
        {"grazing a face", {-5, 1, 0}, {1, 0, 0}, true, 4},
        // Along the near z face: (face - origin) / 0 is 0 / 0 there, which must not leak.
        {"grazing the near z face", {-5, 0, -1}, {1, 0, 0}, true, 4},
        {"from inside", {0.2f, 0, 0}, {0, 1, 0}, true, 0},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, false, 0},
        {"parallel outside the slab", {-5, 2, 0}, {1, 0, 0}, false, 0},
        {"passes beside", {-5, 0, 0}, {1, 1, 0}, false, 0},
        {"no direction", {-5, 0, 0}, {0, 0, 0}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float distance = -123.0f;
        EXPECT_EQ(unit.IntersectRay(c.origin, c.direction, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        } else {
            EXPECT_EQ(distance, -123.0f);
        }
    }
}

} // namespace
} // namespace engine
