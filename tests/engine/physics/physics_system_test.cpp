// The physics system as an engine module: service and system registration, late joiners,
// one world per scene (made on demand, gone with the scene, objects kept across scenes
// taking their bodies along), and hooks that tear the scene down mid-delivery.

#include "engine/physics/physics_system.hpp"

#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace lanefire::test {
namespace {

using engine::PhysicsSystem;
using engine::Vector3;

using PhysicsSystemTest = PhysicsTest;

TEST(PhysicsSystemServiceTest, RegistersItselfAndWelcomesBodiesMadeBeforeIt) {
    engine::LogCapture log;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    auto& ball = engine.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 10, 0});
    ball.AddComponent<engine::SphereCollider>();
    auto& body = ball.AddComponent<engine::RigidBody>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no PhysicsSystem"), 2u);
    {
        PhysicsSystem physics(engine);
        EXPECT_EQ(engine.GetService<PhysicsSystem>(), &physics);
        EXPECT_EQ(PhysicsSystem::Current(), &physics);
        EXPECT_TRUE(body.IsSimulated());
        EXPECT_TRUE(ball.FindComponent<engine::Collider>()->IsSimulated());
        for (int i = 0; i < 10; ++i) {
            clock.Advance(0.02);
            engine.RunFrame();
        }
        EXPECT_LT(ball.GetTransform().Position().y, 10.0f);
    }
    // Gone: the body stops, nothing dangles, and frames go on.
    EXPECT_EQ(engine.GetService<PhysicsSystem>(), nullptr);
    EXPECT_FALSE(body.IsSimulated());
    const float y = ball.GetTransform().Position().y;
    clock.Advance(0.1);
    engine.RunFrame();
    EXPECT_EQ(ball.GetTransform().Position().y, y);
    engine.Destroy(ball);
}

TEST_F(PhysicsSystemTest, EachSceneHasAWorldOfItsOwn) {
    EXPECT_EQ(physics.WorldCount(), 0u);
    auto& ground = MakeGround();
    (void)ground;
    EXPECT_EQ(physics.WorldCount(), 1u);
    engine::Scene& other = engine.CreateScene("Other");
    auto& ball = engine.CreateObject("Ball", nullptr, &other);
    ball.GetTransform().SetPosition({0, 2, 0});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::RigidBody>();
    EXPECT_EQ(physics.WorldCount(), 2u);
    StepPhysics(100);
    EXPECT_LT(ball.GetTransform().Position().y, -5.0f) << "the other scene's ground is not there";
    engine.UnloadScene(other);
    EXPECT_EQ(physics.WorldCount(), 1u);
    StepPhysics();
    ExpectNoErrors();
}

TEST_F(PhysicsSystemTest, ObjectsKeptAcrossScenesTakeTheirBodiesAlong) {
    MakeGround(-100);
    auto& player = MakeSphere("Player", {0, 0, 0}, 0.5f, 1.0f);
    engine::RigidBody& body = Body(player);
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    engine.KeepAcrossScenes(player);
    StepPhysics(); // the body moves to the persistent scene's world here
    engine.ReplaceScenes("Next");
    StepPhysics(9);
    EXPECT_TRUE(body.IsSimulated());
    EXPECT_NEAR(player.GetTransform().Position().x, 10 * kStep, 1e-4f);
    EXPECT_EQ(physics.WorldCount(), 1u);
}

TEST_F(PhysicsSystemTest, AHookMayUnloadTheScene) {
    MakeGround();
    for (int i = 0; i < 3; ++i) {
        auto& crate = MakeBox("Crate", {i * 2.0f, 0.52f, 0}, {1, 1, 1}, 1.0f);
        crate.AddComponent<ContactProbe>().onCollisionEnter = [this](const engine::Collision&) {
            engine.ReplaceScenes("Menu");
        };
    }
    StepPhysics(10);
    EXPECT_EQ(physics.WorldCount(), 0u);
    EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
