// Colliders: every shape rests where its size says, scale and centre place it, colliders
// join the nearest body above them, the layer matrix separates layers, friction and
// bounciness act per collider, and bad meshes are trimmed with an error line.

#include "engine/physics/collider.hpp"

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace lanefire::test {
namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;

using ColliderTest = PhysicsTest;

struct RestCase {
    const char* name;
    std::function<void(SceneObject&)> add; // adds the collider to a fresh object
    float restHeight;                      // of the object's origin, on ground at 0
};
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

// What the shape falls on: a box collider or a mesh of triangles.
enum class Ground { Box, Triangles };
const char* GroundName(Ground ground) {
    return ground == Ground::Box ? "Box" : "Triangles";
}
void PrintTo(Ground ground, std::ostream* os) {
    *os << GroundName(ground);
}

class ColliderRestTest : public PhysicsTest,
                         public ::testing::WithParamInterface<std::tuple<RestCase, Ground>> {};

TEST_P(ColliderRestTest, ComesToRestOnItsLowestPoint) {
    const auto& [shape, ground] = GetParam();
    if (ground == Ground::Triangles)
        MakeMeshGround();
    else
        MakeGround();
    auto& o = Make("Shape");
    o.GetTransform().SetPosition({0.3f, 3, 0.2f});
    shape.add(o);
    o.AddComponent<RigidBody>().mass = 2.0f;
    StepPhysics(150);
    EXPECT_NEAR(o.GetTransform().Position().y, shape.restHeight, 0.02f);
    EXPECT_LT(std::fabs(Body(o).Velocity().y), 0.05f); // round shapes may still roll
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderRestTest,
    ::testing::Combine(
        ::testing::Values(RestCase{"Box",
                                   [](SceneObject& o) {
                                       o.AddComponent<BoxCollider>().size = {2, 0.6f, 1};
                                   },
                                   0.3f},
                          RestCase{"OffCentreBox",
                                   [](SceneObject& o) {
                                       auto& b = o.AddComponent<BoxCollider>();
                                       b.size = {1, 1, 1};
                                       b.center = {0, 0.7f, 0};
                                   },
                                   -0.2f},
                          RestCase{"ScaledBox",
                                   [](SceneObject& o) {
                                       o.GetTransform().SetLocalScale({1, 3, 1});
                                       o.AddComponent<BoxCollider>().size = {1, 0.4f, 1};
                                   },
                                   0.6f},
                          RestCase{"Sphere",
                                   [](SceneObject& o) {
                                       o.AddComponent<engine::SphereCollider>().radius = 0.4f;
                                   },
                                   0.4f},
                          RestCase{"CapsuleLyingAlongX",
                                   [](SceneObject& o) {
                                       auto& c = o.AddComponent<engine::CapsuleCollider>();
                                       c.radius = 0.25f;
                                       c.height = 2.0f;
                                       c.direction = 0;
                                   },
                                   0.25f},
                          RestCase{"ConvexHull",
                                   [](SceneObject& o) {
                                       // A square slab 2 x 0.5 x 2 given as triangles (only its
                                       // hull counts).
                                       std::vector<Vector3> v;
                                       for (float x : {-1.0f, 1.0f})
                                           for (float y : {-0.25f, 0.25f})
                                               for (float z : {-1.0f, 1.0f})
                                                   v.push_back({x, y, z});
                                       const std::vector<std::uint32_t> tri{0, 1, 2, 1, 3, 2,
                                                                            4, 6, 5, 5, 6, 7};
                                       auto& m = o.AddComponent<engine::MeshCollider>();
                                       m.convex = true;
                                       m.SetMesh(v, tri);
                                   },
                                   0.25f + 0.01f}),
        ::testing::Values(Ground::Box, Ground::Triangles)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "On" +
               GroundName(std::get<1>(info.param));
    });

TEST_F(ColliderTest, WorldBoundsFollowCentreScaleAndRotation) {
    auto& o = Make("Crate");
    o.GetTransform().SetPosition({10, 0, 0});
    o.GetTransform().SetLocalScale({2, 1, 1});
    o.GetTransform().SetRotation(engine::Quaternion::AngleAxis(90, Vector3::Up()));
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {1, 2, 4};
    box.center = {1, 0, 0};
    StepPhysics();
    // Local x (scaled to 2 m, centre 2 m out) now points along world -z.
    const engine::Bounds b = box.WorldBounds();
    EXPECT_TRUE(Near(b.center, Vector3{10, 0, -2}, 1e-3f));
    EXPECT_TRUE(Near(b.Size(), Vector3{4, 2, 2}, 0.05f));
}

TEST_F(ColliderTest, CollidersBelongToTheNearestBodyAbove) {
    auto& car = Make("Car");
    auto& carBox = car.AddComponent<BoxCollider>();
    auto& door = MakeBox("Door", {1, 0, 0}, {0.1f, 1, 1}, 0.0f, &car);
    auto& trailer = MakeBox("Trailer", {0, 0, -5}, {2, 2, 4}, 0.0f, &car);
    auto& hitch = MakeBox("Hitch", {0, 0, -3}, {0.2f, 0.2f, 0.2f}, 0.0f, &trailer);
    auto* doorBox = door.FindComponent<Collider>();
    auto* trailerBox = trailer.FindComponent<Collider>();
    auto* hitchBox = hitch.FindComponent<Collider>();
    EXPECT_EQ(carBox.AttachedBody(), nullptr) << "static until a body comes";

    auto& carBody = car.AddComponent<RigidBody>();
    for (Collider* c : {static_cast<Collider*>(&carBox), doorBox, trailerBox, hitchBox})
        EXPECT_EQ(c->AttachedBody(), &carBody);
    auto& trailerBody = trailer.AddComponent<RigidBody>();
    EXPECT_EQ(doorBox->AttachedBody(), &carBody);
    EXPECT_EQ(trailerBox->AttachedBody(), &trailerBody);
    EXPECT_EQ(hitchBox->AttachedBody(), &trailerBody);

    // Unhitched: the trailer's body goes and its colliders fall back to the car's.
    trailerBody.SetEnabled(false);
    EXPECT_EQ(hitchBox->AttachedBody(), &carBody);
    // Moved out from under the car: static again after the next step.
    hitch.GetTransform().SetParent(nullptr);
    StepPhysics();
    EXPECT_EQ(hitchBox->AttachedBody(), nullptr);
    // The car's centre of mass weighs its four solids by volume.
    carBody.useGravity = false;
    StepPhysics();
    const float v0 = 1.0f, vDoor = 0.1f, vTrailer = 16.0f;
    const Vector3 expected =
        (Vector3{0, 0, 0} * v0 + Vector3{1, 0, 0} * vDoor + Vector3{0, 0, -5} * vTrailer) /
        (v0 + vDoor + vTrailer);
    EXPECT_TRUE(Near(carBody.centerOfMass, expected, 1e-4f));
}

TEST_F(ColliderTest, TheLayerMatrixLetsChosenLayersPassThrough) {
    MakeGround().SetLayer(9);
    auto& ghost = MakeBox("Ghost", {0, 1, 0}, {1, 1, 1}, 1.0f);
    ghost.SetLayer(8);
    auto& solid = MakeBox("Solid", {3, 1, 0}, {1, 1, 1}, 1.0f);
    physics.SetLayersPassThrough(8, 9);
    EXPECT_TRUE(physics.LayersPassThrough(9, 8));
    EXPECT_FALSE(physics.LayersPassThrough(0, 9));
    StepPhysics(40);
    EXPECT_LT(ghost.GetTransform().Position().y, -1.0f);
    EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.02f);
    // Put back on a colliding layer above the ground, it lands.
    ghost.SetLayer(0);
    Body(ghost).SetPosition({0, 1, 0});
    Body(ghost).SetVelocity({});
    StepPhysics(40);
    EXPECT_NEAR(ghost.GetTransform().Position().y, 0.5f, 0.02f);
    physics.SetLayersPassThrough(40, 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "must be 0 to 31"), 1u);
}

TEST_F(ColliderTest, ChangingTheLayerMatrixLeavesACollidersOldStandAloneShapeAlone) {
    // A collider added before its body stands alone at first; resized, then taken into the
    // new body, it gets a new shape in the compound. Changing the matrix afterwards files
    // again what is in the world, which must not reach the shape it stood alone with.
    MakeGround();
    SceneObject& crate = Make("Crate");
    crate.GetTransform().SetPosition({0, 2, 0});
    crate.AddComponent<BoxCollider>().size = {2, 1, 2};
    crate.AddComponent<RigidBody>();
    StepPhysics(1);
    physics.SetLayersPassThrough(8, 9);
    StepPhysics(60);
    // It lands on its new shape: half its height above the ground.
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

struct MaterialCase {
    const char* name;
    float friction;
    float bounciness;
    std::function<void(SceneObject& o)> check;
};
void PrintTo(const MaterialCase& c, std::ostream* os) {
    *os << c.name;
}

class ColliderMaterialTest : public PhysicsTest,
                             public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(ColliderMaterialTest, FrictionAndBouncinessComeFromTheColliders) {
    const MaterialCase& c = GetParam();
    auto& ground = MakeGround();
    ground.FindComponent<Collider>()->friction = 1.0f;
    auto& o = MakeBox("Puck", {0, 0.1f, 0}, {1, 0.2f, 1}, 1.0f); // too flat to tip over
    o.FindComponent<Collider>()->friction = c.friction;
    o.FindComponent<Collider>()->bounciness = c.bounciness;
    if (c.bounciness > 0)
        Body(o).SetPosition({0, 2.6f, 0});
    else
        Body(o).SetVelocity({5, 0, 0});
    StepPhysics(50); // 1 s
    c.check(o);
}

INSTANTIATE_TEST_SUITE_P(
    Materials, ColliderMaterialTest,
    ::testing::Values(
        MaterialCase{"Frictionless", 0.0f, 0.0f,
                     [](SceneObject& o) {
                         EXPECT_NEAR(o.FindComponent<RigidBody>()->Velocity().x, 5.0f, 0.01f);
                     }},
        MaterialCase{"Grippy", 0.64f, 0.0f,
                     [](SceneObject& o) {
                         // sqrt(0.64 x 1) = 0.8: 0.8 g stops 5 m/s within 1.6 m (a product of
                         // the two, 0.64, would slide 2 m).
                         EXPECT_NEAR(o.FindComponent<RigidBody>()->Velocity().x, 0.0f, 0.01f);
                         EXPECT_NEAR(o.GetTransform().Position().x, 25.0f / (2 * 0.8f * 9.81f),
                                     0.12f);
                     }},
        MaterialCase{"Bouncy", 0.5f, 1.0f,
                     [](SceneObject& o) {
                         // Back up after hitting the ground at 0.71 s: well above the floor.
                         EXPECT_GT(o.GetTransform().Position().y, 1.2f);
                     }},
        MaterialCase{"Dead", 0.5f, 0.0f,
                     [](SceneObject& o) {
                         EXPECT_LT(o.FindComponent<RigidBody>()->Velocity().Magnitude(), 0.01f);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColliderTest, AMeshDropsTrianglesWithBadIndicesAndKeepsTheRest) {
    auto& ground = Make("Ground");
    auto& mesh = ground.AddComponent<engine::MeshCollider>();
    const std::vector<Vector3> v{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    mesh.SetMesh(v, std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 2, 9, 1});
    EXPECT_EQ(mesh.TriangleCount(), 2u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "dropped 1 triangle"), 1u);
    auto& crate = MakeBox("Crate", {0, 1, 0}, {1, 1, 1}, 1.0f);
    StepPhysics(50);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(ColliderTest, SizeAndScaleChangesReshapeALiveCollider) {
    // The level's end trigger is scaled up after it was made; a body's box grows.
    auto& end = MakeBox("EndCollider", {0, 0, 20}, {1, 1, 1});
    end.FindComponent<Collider>()->isTrigger = true;
    auto& probe = end.AddComponent<ContactProbe>();
    auto& bike = MakeBox("Bike", {10, 0, 20}, {1, 1, 1}, 1.0f);
    Body(bike).useGravity = false;
    StepPhysics(2);
    EXPECT_EQ(probe.triggerEnters, 0);
    end.GetTransform().SetLocalScale({50, 50, 2.2f});
    StepPhysics(2);
    EXPECT_EQ(probe.triggerEnters, 1);
    EXPECT_TRUE(
        Near(end.FindComponent<Collider>()->WorldBounds().Size(), Vector3{50, 50, 2.2f}, 0.01f));

    MakeGround(-10);
    bike.FindComponent<BoxCollider>()->size = {1, 3, 1};
    Body(bike).useGravity = true;
    StepPhysics(150);
    EXPECT_NEAR(bike.GetTransform().Position().y, -10.0f + 1.5f, 0.02f);
}

} // namespace
} // namespace lanefire::test
