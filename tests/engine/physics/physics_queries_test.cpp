// Ray, ray-all, sphere and overlap queries: layer masks, triggers, what a hit holds, the
// order of results, bad arguments, and when a moved collider is seen.

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace lanefire::test {
namespace {

using engine::LayerMask;
using engine::PhysicsSystem;
using engine::QueryTriggers;
using engine::RaycastHit;
using engine::Vector3;

// Along +z from the origin: a trigger at 2, a box on "Ignore Raycast" at 4, a plain box at
// 6 and a box on layer 8 at 10 (all 1 m boxes, so their near faces are 0.5 m closer).
class PhysicsQueriesTest : public PhysicsTest {
protected:
    void SetUp() override {
        auto& sensor = MakeBox("Sensor", {0, 0, 2});
        sensor.FindComponent<engine::Collider>()->isTrigger = true;
        MakeBox("Hidden", {0, 0, 4}).SetLayer(2);
        MakeBox("Near", {0, 0, 6});
        MakeBox("Far", {0, 0, 10}).SetLayer(8);
    }
};

struct RayCase {
    const char* name;
    LayerMask mask;
    QueryTriggers triggers;
    const char* firstHit; // null: nothing
    float distance;
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayMaskTest : public PhysicsQueriesTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayMaskTest, HitsTheFirstColliderTheMaskAndTriggerRuleAllow) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = physics.Raycast({0, 0, 0}, {0, 0, 3}, hit, 100.0f, c.mask, c.triggers);
    if (!c.firstHit) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.object->Name(), c.firstHit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_TRUE(Near(hit.point, Vector3{0, 0, c.distance}, 1e-3f));
    EXPECT_TRUE(Near(hit.normal, Vector3::Back(), 1e-3f));
    EXPECT_EQ(hit.collider, hit.object->FindComponent<engine::Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, RayMaskTest,
    ::testing::Values(RayCase{"DefaultMaskSkipsTriggersAndIgnoreRaycast",
                              PhysicsSystem::kDefaultRaycastLayers, QueryTriggers::Ignore, "Near",
                              5.5f},
                      RayCase{"TriggersWhenAsked", PhysicsSystem::kDefaultRaycastLayers,
                              QueryTriggers::Collide, "Sensor", 1.5f},
                      RayCase{"EverythingIncludesIgnoreRaycast", LayerMask::Everything(),
                              QueryTriggers::Ignore, "Hidden", 3.5f},
                      RayCase{"AllButTheseLayers",
                              PhysicsSystem::kDefaultRaycastLayers & ~LayerMask::Of(0),
                              QueryTriggers::Collide, "Far", 9.5f},
                      RayCase{"OnlyLayer8", LayerMask::Of(8), QueryTriggers::Ignore, "Far", 9.5f},
                      RayCase{"Nothing", LayerMask::Nothing(), QueryTriggers::Collide, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeRayCase {
    const char* name;
    std::function<void(engine::SceneObject&)> add; // a collider on an object at (0, 0, 10)
    float distance;                                // along +z from the origin
    Vector3 normal;
};
void PrintTo(const ShapeRayCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeRayTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeRayCase> {};

TEST_P(ShapeRayTest, MeetsEachShapeOnItsSurface) {
    const ShapeRayCase& c = GetParam();
    auto& o = Make(c.name);
    o.GetTransform().SetPosition({0, 0, 10});
    c.add(o);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    EXPECT_TRUE(Near(hit.normal, c.normal, 1e-2f)) << hit.normal;
    EXPECT_EQ(hit.object, &o);
    // A ray starting inside the shape does not hit it.
    EXPECT_FALSE(physics.Raycast(o.GetTransform().Position(), {0, 0, 1}, hit));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRayTest,
    ::testing::Values(ShapeRayCase{"Box",
                                   [](engine::SceneObject& o) {
                                       o.AddComponent<engine::BoxCollider>().size = {2, 2, 4};
                                   },
                                   8.0f, Vector3::Back()},
                      ShapeRayCase{"TurnedBox",
                                   [](engine::SceneObject& o) {
                                       // A 2 m cube turned 30 degrees about y: its back face, now
                                       // facing
                                       // (-0.5, 0, -0.866), is 1 / 0.866 m out along the ray.
                                       o.GetTransform().SetRotation(
                                           engine::Quaternion::AngleAxis(30, Vector3::Up()));
                                       o.AddComponent<engine::BoxCollider>().size = {2, 2, 2};
                                   },
                                   10.0f - 1.1547f, Vector3{-0.5f, 0, -0.8660f}},
                      ShapeRayCase{"Sphere",
                                   [](engine::SceneObject& o) {
                                       o.AddComponent<engine::SphereCollider>().radius = 1.5f;
                                   },
                                   8.5f, Vector3::Back()},
                      ShapeRayCase{"CapsuleAlongZ",
                                   [](engine::SceneObject& o) {
                                       auto& cap = o.AddComponent<engine::CapsuleCollider>();
                                       cap.radius = 0.5f;
                                       cap.height = 3.0f;
                                       cap.direction = 2;
                                   },
                                   8.5f, Vector3::Back()},
                      ShapeRayCase{"ConvexHullOnABody",
                                   [](engine::SceneObject& o) {
                                       std::vector<Vector3> v;
                                       for (float x : {-1.0f, 1.0f})
                                           for (float y : {-1.0f, 1.0f})
                                               for (float z : {-1.0f, 1.0f})
                                                   v.push_back({x, y, z});
                                       auto& m = o.AddComponent<engine::MeshCollider>();
                                       m.convex = true;
                                       m.SetMesh(v, std::vector<std::uint32_t>{0, 1, 2});
                                       o.AddComponent<engine::RigidBody>().useGravity = false;
                                   },
                                   9.0f - 0.01f, Vector3::Back()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueriesTest, ARayStopsAtItsMaximumDistance) {
    RaycastHit hit;
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 5.0f));
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 5.6f));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, -1}, hit));
}

TEST_F(PhysicsQueriesTest, RaycastAllListsEachColliderOnceNearestFirst) {
    // A wall of triangles at z = 8: the ray crosses it once but it is one collider.
    auto& wall = Make("Wall");
    wall.AddComponent<engine::MeshCollider>().SetMesh(
        std::vector<Vector3>{{-2, -2, 8}, {-2, 2, 8}, {2, 2, 8}, {2, -2, 8}},
        std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 2, 1});
    std::vector<RaycastHit> hits;
    const std::size_t n = physics.RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 100.0f,
                                             LayerMask::Everything(), QueryTriggers::Collide);
    ASSERT_EQ(n, hits.size());
    std::vector<std::string> names;
    for (const RaycastHit& h : hits)
        names.push_back(h.object->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Sensor", "Hidden", "Near", "Wall", "Far"}));
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(PhysicsQueriesTest, ASphereCastStopsWhereTheSphereTouches) {
    RaycastHit hit;
    ASSERT_TRUE(physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100.0f));
    EXPECT_EQ(hit.object->Name(), "Near");
    EXPECT_NEAR(hit.distance, 5.5f - 0.5f, 0.02f);
    EXPECT_NEAR(hit.point.z, 5.5f, 0.02f);
    // Passing beside the boxes it meets nothing.
    EXPECT_FALSE(physics.SphereCast({1.2f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100.0f));
}

TEST_F(PhysicsQueriesTest, OverlapSphereListsWhatItTouchesInEnableOrder) {
    std::vector<engine::Collider*> found;
    physics.OverlapSphere({0, 0, 5}, 1.2f, found, LayerMask::Everything(), QueryTriggers::Collide);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->Object().Name(), "Hidden");
    EXPECT_EQ(found[1]->Object().Name(), "Near");
    physics.OverlapSphere({0, 0, 5}, 1.2f, found, ~LayerMask::Of(2));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Object().Name(), "Near");
    physics.OverlapSphere({0, 0, 2}, 0.2f, found);
    EXPECT_TRUE(found.empty()) << "the trigger is skipped unless asked for";
}

TEST_F(PhysicsQueriesTest, AHitOnAChildColliderNamesTheChildAndItsBody) {
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 10, 0});
    auto& body = car.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    car.AddComponent<engine::BoxCollider>().size = {2, 1, 4};
    MakeBox("Roof", {0, 11, 0}, {1, 1, 1}, 0.0f, &car);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->Name(), "Roof");
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_NEAR(hit.point.y, 11.5f, 1e-3f);
    ASSERT_TRUE(physics.Raycast({0.8f, 20, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object->Name(), "Car");
}

TEST_F(PhysicsQueriesTest, AMovedColliderIsSeenAfterTheNextStepOrASync) {
    StepPhysics();
    auto& near = *ActiveScene().Find("Near");
    near.GetTransform().SetPosition({0, 0, 20});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->Name(), "Near") << "still where the world last saw it";
    physics.SyncTransforms();
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object->Name(), "Far");
}

TEST_F(PhysicsQueriesTest, BadArgumentsAreLoggedAndFindNothing) {
    RaycastHit hit;
    std::vector<engine::Collider*> found;
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(physics.Raycast({NAN, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(physics.SphereCast({0, 0, 0}, -1.0f, {0, 0, 1}, hit));
    EXPECT_EQ(physics.OverlapSphere({0, 0, 5}, NAN, found), 0u);
    EXPECT_EQ(log.Errors().size(), 4u);
}

} // namespace
} // namespace lanefire::test
