// Bodies and colliders come from scene files like any other component: the physics
// system makes their classes known by name, and the fields a file sets take effect.

#include "engine/scene/scene_loader.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::BoxCollider;
using engine::RigidBody;
using engine::RigidbodyConstraints;

class PhysicsSceneFileTest : public lanefire::test::PhysicsTest {};

TEST_F(PhysicsSceneFileTest, ABodyFromAFileFallsOntoAGroundFromTheSameFile) {
    constexpr const char* kScene = R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "Crate", "position": [0, 3, 0],
       "components": [
         {"type": "RigidBody", "mass": 4, "constraints": "FreezeRotation"},
         {"type": "BoxCollider", "size": [1, 1, 1], "friction": 0.9}]}
    ]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), kScene, "crate.json", nullptr));
    ExpectNoErrors();
    auto* crate = engine.Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* body = crate->GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 4.0f);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(crate->GetComponent<BoxCollider>()->friction, 0.9f);

    StepPhysics(150); // three seconds: it falls 2.5 m and settles on the ground
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    ExpectNoErrors();
}

} // namespace
