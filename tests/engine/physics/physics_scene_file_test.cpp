// Bodies and colliders come from scene files like any other component: the physics
// system makes their classes known by name, and the fields a file sets take effect.

#include "engine/scene/scene_loader.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using engine::BodyConstraints;
using engine::BoxCollider;
using engine::RigidBody;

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
    auto* body = crate->FindComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 4.0f);
    EXPECT_EQ(body->constraints, BodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(crate->FindComponent<BoxCollider>()->friction, 0.9f);

    StepPhysics(150); // three seconds: it falls 2.5 m and settles on the ground
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    ExpectNoErrors();
}

// Constraints combine: a list of names or a number of their bits, and nothing outside them.
TEST_F(PhysicsSceneFileTest, ConstraintsReadAsOneNameAListOfNamesOrTheirBits) {
    struct Case {
        const char* value;
        BodyConstraints expected;
        bool accepted;
    };
    const Case cases[] = {
        {R"("FreezeAll")", BodyConstraints::FreezeAll, true},
        {R"(["FreezePositionY", "FreezeRotation"])",
         BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotation, true},
        {R"([])", BodyConstraints::None, true},
        {"58", BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotation, true},
        {"64", BodyConstraints::None, false},
        {"-1", BodyConstraints::None, false},
        {R"(["FreezeRotation", "Sideways"])", BodyConstraints::None, false},
    };
    for (const Case& c : cases) {
        log.Clear();
        const std::string scene = std::string(R"({"objects": [{"name": "Box", "components": [
            {"type": "RigidBody", "constraints": )") +
                                  c.value + "}]}]}";
        engine::LoadSceneText(engine, ActiveScene(), scene, "box.json", nullptr);
        engine::SceneObject* box = engine.Find("Box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(log.Errors().empty(), c.accepted) << c.value;
        EXPECT_EQ(box->FindComponent<RigidBody>()->constraints, c.expected) << c.value;
        engine.Destroy(*box);
        Step();
    }
}

} // namespace
