// Pooled objects: a body or collider taken out of play keeps what the world built for it,
// and must come back exactly as a new one would: where its object now is, at the velocity
// the game gives it, found by queries only there, and with its settings of now.

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using engine::RaycastHit;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vector3;

struct PoolSwitch {
    const char* name;
    void (*set)(SceneObject& o, bool on);
};

void PrintTo(const PoolSwitch& s, std::ostream* os) {
    *os << s.name;
}

const PoolSwitch kSwitches[] = {
    {"Object", [](SceneObject& o, bool on) { o.SetActive(on); }},
    {"Components",
     [](SceneObject& o, bool on) {
         if (auto* body = o.FindComponent<RigidBody>())
             body->SetEnabled(on);
         o.FindComponent<engine::Collider>()->SetEnabled(on);
     }},
};

class PhysicsPoolTest : public PhysicsTest, public ::testing::WithParamInterface<PoolSwitch> {};

TEST_P(PhysicsPoolTest, ARecycledCarStartsAfreshWhereItIsPut) {
    // A fast car with continuous collision in front of a wall, recycled to behind the wall:
    // nothing may sweep it from its old place through the wall.
    auto& wall = MakeBox("Wall", {0, 0, 5}, {6, 4, 0.5f});
    auto& wallProbe = wall.AddComponent<ContactProbe>();
    auto& car = MakeBox("Car", {0, 0, 0}, {1, 1, 2}, 1.0f);
    auto& body = *car.FindComponent<RigidBody>();
    body.useGravity = false;
    body.continuousCollision = true;
    auto& carProbe = car.AddComponent<ContactProbe>();
    body.SetVelocity({0, 0, 30});
    StepPhysics(2);
    ASSERT_EQ(wallProbe.collisionEnters, 0);

    GetParam().set(car, false);
    StepPhysics(2);
    car.GetTransform().SetPosition({0, 0, 10});
    GetParam().set(car, true);
    body.SetVelocity({0, 0, 2});
    StepPhysics(5);
    EXPECT_EQ(wallProbe.collisionEnters, 0);
    EXPECT_EQ(carProbe.collisionEnters, 0);
    EXPECT_NEAR(car.GetTransform().Position().z, 10 + 5 * kStep * 2, 1e-3f);
    EXPECT_NEAR(body.Velocity().z, 2.0f, 1e-4f);

    // Back in front of the wall and driven into it: it meets the wall as a new partner.
    GetParam().set(car, false);
    car.GetTransform().SetPosition({0, 0, 3});
    GetParam().set(car, true);
    body.SetVelocity({0, 0, 5});
    StepPhysics(20);
    EXPECT_EQ(wallProbe.collisionEnters, 1);
    EXPECT_LT(car.GetTransform().Position().z, 5.0f);
    ExpectNoErrors();
}

TEST_P(PhysicsPoolTest, QueriesFindARecycledColliderOnlyWhereItIsNow) {
    for (const float mass : {0.0f, 1.0f}) {
        SCOPED_TRACE(mass > 0 ? "body" : "static");
        auto& coin = MakeBox("Coin", {0, 0, 0}, {1, 1, 1}, mass);
        if (auto* body = coin.FindComponent<RigidBody>())
            body->useGravity = false;
        StepPhysics();
        RaycastHit hit;
        auto hits = [&](float x) {
            return physics.Raycast({x, 5, 0}, Vector3::Down(), hit, 10.0f) && hit.object == &coin;
        };
        std::vector<engine::Collider*> found;
        ASSERT_TRUE(hits(0));

        GetParam().set(coin, false);
        StepPhysics();
        EXPECT_FALSE(hits(0));
        EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, found), 0u);

        coin.GetTransform().SetPosition({20, 0, 0});
        GetParam().set(coin, true);
        EXPECT_FALSE(hits(0)) << "found where it was before it left";
        EXPECT_TRUE(hits(20));
        EXPECT_EQ(physics.OverlapSphere({20, 0, 0}, 1.0f, found), 1u);
        engine.Destroy(coin);
        StepPhysics();
    }
    ExpectNoErrors();
}

TEST_P(PhysicsPoolTest, SettingsChangedWhileOutOfPlayHoldWhenItComesBack) {
    // Kinematic and dynamic bodies are filed apart by the back end.
    for (const bool kinematicBefore : {false, true}) {
        SCOPED_TRACE(kinematicBefore ? "kinematic to dynamic" : "dynamic to kinematic");
        auto& crate = MakeBox("Crate", {0, 10, 0}, {1, 1, 1}, 1.0f);
        auto& body = *crate.FindComponent<RigidBody>();
        body.isKinematic = kinematicBefore;
        StepPhysics(3);
        GetParam().set(crate, false);
        body.isKinematic = !kinematicBefore;
        crate.GetTransform().SetPosition({0, 10, 0});
        GetParam().set(crate, true);
        body.SetVelocity({});
        StepPhysics(10);
        if (kinematicBefore)
            EXPECT_LT(crate.GetTransform().Position().y, 9.9f) << "a dynamic body falls";
        else
            EXPECT_EQ(crate.GetTransform().Position().y, 10.0f) << "a kinematic body stays";
        engine.Destroy(crate);
        StepPhysics();
    }
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Switches, PhysicsPoolTest, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, WhatAPooledObjectKeptGoesWithItsComponentsOrItsScene) {
    // A car whose collider lives on a child: the child is destroyed while the car is out of
    // play, so the parked body must not keep its shape.
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 10, 0});
    auto& body = car.AddComponent<RigidBody>();
    auto& shell = MakeBox("Shell", {0, 10, 0}, {1, 1, 2}, 0.0f, &car);
    StepPhysics(2);
    car.SetActive(false);
    StepPhysics(2);
    engine.Destroy(shell);
    StepPhysics(2);
    car.SetActive(true);
    StepPhysics(10);
    EXPECT_TRUE(body.IsSimulated());
    EXPECT_LT(car.GetTransform().Position().y, 9.9f);
    // Out of play in a scene that goes, or destroyed while out of play.
    engine::Scene& other = engine.CreateScene("Other");
    auto& stray = engine.CreateObject("Stray", nullptr, &other);
    stray.AddComponent<engine::BoxCollider>();
    stray.AddComponent<RigidBody>();
    StepPhysics(2);
    stray.SetActive(false);
    engine.UnloadScene(other);
    car.SetActive(false);
    StepPhysics(2);
    engine.Destroy(car);
    StepPhysics(2);
    EXPECT_EQ(physics.WorldCount(), 1u);
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
