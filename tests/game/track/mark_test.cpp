// Road segments: segment coordinates to and from world points, lengths, ground boxes, the
// matrices' refresh on "OnMove", and the mesh and collider authoring tools.

#include "game/track/mark.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/level_object.hpp"
#include "tests/game/track/segment_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using game::Mark;
using game::MarkType;
using game::Vector3G;
using lanefire::test::Curve;
using lanefire::test::NearG;
using lanefire::test::SegmentShape;
using lanefire::test::SegmentTest;
using lanefire::test::Straight;

constexpr float kPi = std::numbers::pi_v<float>;
const float kHalfSqrt2 = std::sqrt(0.5f);

using MarkTest = SegmentTest;

struct PointCase {
    const char* name;
    SegmentShape shape;
    engine::Vector3 position;
    float yaw;
    float longitudinal;
    float trasversal;
    Vector3G pos;
    Vector3G tang;
};

TEST_F(MarkTest, SegmentCoordinatesMapToWorldPointsAndBack) {
    const PointCase cases[] = {
        {"straight: 5 forward and 4 right", Straight(10, 8), {}, 0, 0.5f, 1, {4, 0, 5}, {0, 0, 1}},
        {"straight turned to +x",
         Straight(10, 8),
         {100, 0, 50},
         90,
         0.5f,
         1,
         {105, 0, 46},
         {1, 0, 0}},
        {"left curve end: 20 forward, 20 left",
         Curve(20, 90, 1),
         {},
         0,
         1,
         0,
         {-20, 0, 20},
         {-1, 0, 0}},
        {"right curve end: 20 forward, 20 right",
         Curve(20, 90, -1),
         {},
         0,
         1,
         0,
         {20, 0, 20},
         {1, 0, 0}},
        {"left curve halfway",
         Curve(20, 90, 1),
         {},
         0,
         0.5f,
         0,
         {-20 + 20 * kHalfSqrt2, 0, 20 * kHalfSqrt2},
         {-kHalfSqrt2, 0, kHalfSqrt2}},
        {"left curve outer edge", Curve(20, 90, 1, 8), {}, 0, 1, 1, {-20, 0, 24}, {-1, 0, 0}},
        {"right curve right edge is the inner one",
         Curve(20, 90, -1, 8),
         {},
         0,
         1,
         1,
         {20, 0, 16},
         {1, 0, 0}},
        {"right curve left edge at the start",
         Curve(20, 90, -1, 8),
         {},
         0,
         0,
         -1,
         {-4, 0, 0},
         {0, 0, 1}},
        {"left curve placed and turned",
         Curve(20, 90, 1),
         {10, 2, 10},
         90,
         1,
         0,
         {30, 2, 30},
         {0, 0, 1}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mark& mark = MakeSegment(c.shape, c.position, c.yaw);
        Vector3G pos, tang;
        mark.TokenToWorld(c.longitudinal, c.trasversal, pos, tang);
        EXPECT_TRUE(NearG(pos, c.pos));
        EXPECT_TRUE(NearG(tang, c.tang));

        float longitudinal = -9, trasversal = -9;
        mark.WorldToToken(c.pos, longitudinal, trasversal);
        EXPECT_NEAR(longitudinal, c.longitudinal, 1e-4f);
        EXPECT_NEAR(trasversal, c.trasversal, 1e-4f);
    }
}

TEST_F(MarkTest, LengthIsTheCentreLineAndSettingItKeepsTheRadius) {
    Mark& curve = MakeSegment(Curve(20, 90, 1));
    EXPECT_NEAR(curve.Length(), 10 * kPi, 1e-3f);
    curve.SetLength(5 * kPi);
    EXPECT_NEAR(curve.arcAngle, 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(curve.lengthOrRadius, 20.0f);

    Mark& straight = MakeSegment(Straight(10));
    straight.SetLength(25);
    EXPECT_FLOAT_EQ(straight.Length(), 25.0f);
}

TEST_F(MarkTest, PointsBehindACurveStartHaveSmallNegativeLongitudinal) {
    for (float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir);
        const Mark& curve = MakeSegment(Curve(20, 90, dir));
        float behind = 0, ahead = 0, trasversal = 0;
        curve.WorldToToken({0, 0, -0.5f}, behind, trasversal);
        curve.WorldToToken({0, 0, 0.5f}, ahead, trasversal);
        // Half a metre on a 20 m radius is about 1.43 degrees of 90.
        EXPECT_NEAR(behind, -0.0159f, 1e-3f);
        EXPECT_NEAR(ahead, 0.0159f, 1e-3f);
        // Straight ahead of the start is a little outside the arc: 20.006 m from its centre.
        EXPECT_NEAR(trasversal, dir * 0.0016f, 1e-4f);
    }
}

TEST_F(MarkTest, UnknownTypesAndDegenerateSegmentsGiveZerosNotNaN) {
    Mark& unknown = MakeSegment(Straight(10));
    unknown.type = static_cast<MarkType>(7);
    Vector3G pos{1, 1, 1}, tang{1, 1, 1};
    unknown.TokenToWorld(0.5f, 0.5f, pos, tang);
    EXPECT_EQ(pos, Vector3G::zero);
    EXPECT_EQ(tang, Vector3G::zero);
    float longitudinal = 1, trasversal = 1;
    unknown.WorldToToken({3, 0, 3}, longitudinal, trasversal);
    EXPECT_EQ(longitudinal, 0.0f);
    EXPECT_EQ(trasversal, 0.0f);
    EXPECT_EQ(unknown.Length(), 0.0f);

    const SegmentShape degenerate[] = {Straight(0, 0), Curve(20, 0, 1, 0)};
    for (const SegmentShape& shape : degenerate) {
        const Mark& mark = MakeSegment(shape);
        mark.WorldToToken({3, 0, 3}, longitudinal, trasversal);
        EXPECT_EQ(longitudinal, 0.0f);
        EXPECT_EQ(trasversal, 0.0f);
    }
}

struct BoundsCase {
    const char* name;
    SegmentShape shape;
    engine::Vector3 position;
    float yaw;
};

TEST_F(MarkTest, GroundBoxIsFlatAndSpansBothEdgesFromEndToEnd) {
    // Curves whose furthest points lie inside the arc, not at its ends.
    const BoundsCase cases[] = {
        {"turned straight", Straight(10, 8), {5, 3, 5}, 30},
        {"left curve bulging forward", Curve(20, 90, 1), {0, 0, 0}, 45},
        {"long right curve", Curve(15, 200, -1, 6), {-40, 0, 20}, 170},
        {"full circle", Curve(10, 360, 1, 4), {0, 0, 0}, 10},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mark& mark = MakeSegment(c.shape, c.position, c.yaw);
        const game::BoundsG box = mark.ComputeBounds();
        EXPECT_EQ(box.min.y, 0.0f);
        EXPECT_EQ(box.max.y, 0.0f);
        // The box the edges sweep, sampled densely.
        Vector3G lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f}, pos, tang;
        for (int i = 0; i <= 2000; ++i)
            for (float t : {-1.0f, 1.0f}) {
                mark.TokenToWorld(i / 2000.0f, t, pos, tang);
                lo = {std::min(lo.x, pos.x), 0, std::min(lo.z, pos.z)};
                hi = {std::max(hi.x, pos.x), 0, std::max(hi.z, pos.z)};
            }
        EXPECT_TRUE(NearG(box.min, lo, 1e-3f));
        EXPECT_TRUE(NearG(box.max, hi, 1e-3f));
    }
}

TEST_F(MarkTest, OnInitGivesTheLevelObjectTheGroundBox) {
    auto& level = MakeLevel();
    Mark& mark = MakeSegment(Curve(20, 90, 1), {0, 5, 0}, 45, &level.Object());
    IndexAsToken(mark);
    level.Initialize();
    const game::BoundsG& stored = mark.Object().FindComponent<game::LevelObject>()->Bounds();
    EXPECT_EQ(stored, mark.ComputeBounds());
}

TEST_F(MarkTest, MatricesFollowTheObjectOnlyOnOnMove) {
    Mark& mark = MakeSegment(Straight(10));
    mark.Object().GetTransform().SetPosition({0, 0, 100});
    float longitudinal = 0, trasversal = 0;
    mark.WorldToToken({0, 0, 105}, longitudinal, trasversal);
    EXPECT_NEAR(longitudinal, 10.5f, 1e-4f);

    mark.Object().Send(engine::MessageId("OnMove"));
    mark.WorldToToken({0, 0, 105}, longitudinal, trasversal);
    EXPECT_NEAR(longitudinal, 0.5f, 1e-4f);
}

TEST_F(MarkTest, EverySegmentTakesItsOwnId) {
    const Mark& a = MakeSegment(Straight(10));
    const Mark& b = MakeSegment(Straight(10));
    engine::SceneObject& copy = engine.Copy(a.Object());
    EXPECT_NE(a.UniqueId(), b.UniqueId());
    EXPECT_NE(copy.FindComponent<Mark>()->UniqueId(), a.UniqueId());
    EXPECT_NE(copy.FindComponent<Mark>()->UniqueId(), b.UniqueId());
}

// --- authoring tools ---

std::vector<Vector3G> Positions(const engine::Mesh& mesh) {
    return {mesh.Vertices().begin(), mesh.Vertices().end()};
}

TEST_F(MarkTest, CreateMeshLaysEdgePairsAndUpFacingQuads) {
    Mark& mark = MakeSegment(Straight(10, 8));
    auto mesh = mark.CreateMesh(2);
    ASSERT_TRUE(mesh);
    const std::vector<Vector3G> expected = {{-4, 0, 0}, {4, 0, 0},   {-4, 0, 5},
                                            {4, 0, 5},  {-4, 0, 10}, {4, 0, 10}};
    const std::vector<Vector3G> got = Positions(*mesh);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(NearG(got[i], expected[i])) << "vertex " << i;
    EXPECT_EQ(mesh->Indices(), (std::vector<std::uint32_t>{0, 3, 1, 3, 0, 2, 2, 5, 3, 5, 2, 4}));
    for (const engine::Vector3& n : mesh->Normals())
        EXPECT_TRUE(NearG(n, Vector3G::up));
    EXPECT_TRUE(NearG(mesh->GetBounds().Min(), {-4, 0, 0}));
    EXPECT_TRUE(NearG(mesh->GetBounds().Max(), {4, 0, 10}));
}

TEST_F(MarkTest, CreateMeshAppendsAfterOrReplacesWhatTheMeshHolds) {
    Mark& first = MakeSegment(Straight(10, 8));
    Mark& second = MakeSegment(Curve(20, 90, 1, 8));
    auto mesh = first.CreateMesh(1);
    // Moved by hand after its creation, as an authoring tool finds it.
    second.Object().GetTransform().SetPosition({0, 0, 10});
    second.CreateMesh(3, mesh, true);

    ASSERT_EQ(mesh->Vertices().size(), 4u + 8u);
    ASSERT_EQ(mesh->Indices().size(), 6u + 18u);
    EXPECT_EQ(std::vector<std::uint32_t>(mesh->Indices().begin() + 6, mesh->Indices().begin() + 12),
              (std::vector<std::uint32_t>{4, 7, 5, 7, 4, 6}));
    // The outer edge at the curve's end: 20 left of its centre line's end, 4 further on.
    EXPECT_TRUE(NearG(mesh->Vertices().back(), {-20, 0, 34}));
    EXPECT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    EXPECT_LE(mesh->GetBounds().Min().x, -20.0f);

    second.CreateMesh(1, mesh, false);
    EXPECT_EQ(mesh->Vertices().size(), 4u);
    EXPECT_EQ(mesh->Indices(), (std::vector<std::uint32_t>{0, 3, 1, 3, 0, 2}));
}

TEST_F(MarkTest, CreateMeshRefusesNoSegments) {
    Mark& mark = MakeSegment(Straight(10));
    auto mesh = mark.CreateMesh(2);
    EXPECT_EQ(mark.CreateMesh(0, mesh), mesh);
    EXPECT_EQ(mesh->Vertices().size(), 6u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "CreateMesh"), 1u);
}

struct Box {
    std::string name;
    Vector3G center;
    Vector3G forward;
    Vector3G size;
};

std::vector<Box> ColliderChildren(const engine::SceneObject& object) {
    std::vector<Box> boxes;
    const engine::Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        const engine::SceneObject& child = t.Child(i);
        if (const auto* box = child.FindComponent<engine::BoxCollider>())
            boxes.push_back({child.Name(), child.GetTransform().Position(),
                             child.GetTransform().Forward(), box->size});
    }
    return boxes;
}

TEST_F(MarkTest, BoxCollidersMakeGroundAndTwoWallsPerSlice) {
    Mark& mark = MakeSegment(Straight(10, 8));
    mark.CreateBoxColliders(2, 0.25f, 2.0f, 1.0f);
    // Edges at trasversal +-1.25: x = +-5.
    const Box expected[] = {
        {"Ground", {0, -0.5f, 2.5f}, {0, 0, 1}, {10, 1, 5.2f}},
        {"WallLeft", {-5.5f, 1, 2.5f}, {0, 0, 1}, {1, 2, 5.2f}},
        {"WallRight", {5.5f, 1, 2.5f}, {0, 0, 1}, {1, 2, 5.2f}},
        {"Ground", {0, -0.5f, 7.5f}, {0, 0, 1}, {10, 1, 5.2f}},
        {"WallLeft", {-5.5f, 1, 7.5f}, {0, 0, 1}, {1, 2, 5.2f}},
        {"WallRight", {5.5f, 1, 7.5f}, {0, 0, 1}, {1, 2, 5.2f}},
    };
    const std::vector<Box> got = ColliderChildren(mark.Object());
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].name, expected[i].name);
        EXPECT_TRUE(NearG(got[i].center, expected[i].center));
        EXPECT_TRUE(NearG(got[i].forward, expected[i].forward));
        EXPECT_TRUE(NearG(got[i].size, expected[i].size));
    }
}

TEST_F(MarkTest, BoxCollidersOnACurveFollowEachEdge) {
    // A right curve: the walls of its last slice point along their own edges, which the
    // ground slab (turned to the left edge) does not.
    Mark& mark = MakeSegment(Curve(20, 90, -1, 8));
    mark.CreateBoxColliders(3, 0.0f, 2.0f, 1.0f);
    const std::vector<Box> got = ColliderChildren(mark.Object());
    ASSERT_EQ(got.size(), 9u);
    Vector3G l0, l1, r0, r1, tang;
    mark.TokenToWorld(2.0f / 3.0f, -1, l0, tang);
    mark.TokenToWorld(1, -1, l1, tang);
    mark.TokenToWorld(2.0f / 3.0f, 1, r0, tang);
    mark.TokenToWorld(1, 1, r1, tang);
    EXPECT_TRUE(NearG(got[6].forward, (l1 - l0).normalized()));
    EXPECT_TRUE(NearG(got[7].forward, (l1 - l0).normalized()));
    EXPECT_TRUE(NearG(got[8].forward, (r1 - r0).normalized()));
    // The outer (left) edge is the longer one and sizes the slab.
    EXPECT_NEAR(got[6].size.z, Vector3G::Distance(l0, l1) + 0.2f, 1e-4f);
    EXPECT_NEAR(got[8].size.z, Vector3G::Distance(r0, r1) + 0.2f, 1e-4f);
    // Seen from the arc centre: the outer wall, then the slab, then the inner wall.
    auto radius = [center = mark.Center()](Vector3G p) {
        return std::hypot(p.x - center.x, p.z - center.z);
    };
    EXPECT_GT(radius(got[7].center), radius(got[6].center) + 3.0f);
    EXPECT_LT(radius(got[8].center), radius(got[6].center) - 3.0f);
}

TEST_F(MarkTest, BoxCollidersReplaceTheOldOnesAndKeepOtherChildren) {
    Mark& mark = MakeSegment(Straight(10, 8));
    engine::SceneObject& decor = Make("Decor", &mark.Object());
    mark.CreateBoxColliders(2, 0, 2, 1);
    mark.CreateBoxColliders(3, 0, 2, 1);
    EXPECT_EQ(ColliderChildren(mark.Object()).size(), 9u);
    mark.CreateBoxColliders(0, 0, 2, 1);
    EXPECT_EQ(ColliderChildren(mark.Object()).size(), 9u);
    EXPECT_EQ(decor.GetTransform().Parent(), &mark.Object());
    EXPECT_FALSE(decor.IsDestroyed());
}

} // namespace
