// Trigger hooks: exactly one enter and one exit per pass, whatever moves the object in
// (velocity, a kinematic move, a teleport) and whichever side is the trigger; none for an
// object leaving by being switched off, and a fresh enter when it comes back.

#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace lanefire::test {
namespace {

using engine::SceneObject;
using engine::Vector3;

using TriggerHooksTest = PhysicsTest;

struct PassCase {
    const char* name;
    // Builds the scene, returns the probe on the trigger's object and one on the mover;
    // `drive` then moves the mover one step's worth.
    std::function<void(PhysicsTest&, SceneObject*& gate, SceneObject*& mover)> build;
    std::function<void(SceneObject& mover, int step)> drive;
};
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerPassTest : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {
public:
    using PhysicsTest::MakeBox;
    using PhysicsTest::MakeSphere;
};

TEST_P(TriggerPassTest, EntersOnceAndExitsOnce) {
    SceneObject* gate = nullptr;
    SceneObject* mover = nullptr;
    GetParam().build(*this, gate, mover);
    auto& gateProbe = gate->AddComponent<ContactProbe>();
    auto& moverProbe = mover->AddComponent<ContactProbe>();
    for (int i = 0; i < 100; ++i) {
        GetParam().drive(*mover, i);
        StepPhysics();
    }
    for (ContactProbe* p : {&gateProbe, &moverProbe}) {
        EXPECT_EQ(p->triggerEnters, 1) << p->Object().Name();
        EXPECT_EQ(p->triggerExits, 1) << p->Object().Name();
        EXPECT_GT(p->triggerStays, 5) << p->Object().Name();
        EXPECT_EQ(p->collisionEnters, 0) << p->Object().Name();
    }
    ExpectNoErrors();
}

// A 2 m gate at x = 0; movers cross it from x = -6 to x = +6 or beyond in 100 steps.
INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerPassTest,
    ::testing::Values(
        PassCase{
            "DynamicBody",
            [](PhysicsTest& t, SceneObject*& gate, SceneObject*& mover) {
                auto& g = static_cast<TriggerPassTest&>(t).MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
                g.FindComponent<engine::Collider>()->isTrigger = true;
                gate = &g;
                mover =
                    &static_cast<TriggerPassTest&>(t).MakeSphere("Ball", {-6, 0, 0}, 0.5f, 1.0f);
                auto& b = *mover->FindComponent<engine::RigidBody>();
                b.useGravity = false;
                b.SetVelocity({6, 0, 0});
            },
            [](SceneObject&, int) {}},
        PassCase{
            "KinematicBody",
            [](PhysicsTest& t, SceneObject*& gate, SceneObject*& mover) {
                auto& g = static_cast<TriggerPassTest&>(t).MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
                g.FindComponent<engine::Collider>()->isTrigger = true;
                gate = &g;
                mover =
                    &static_cast<TriggerPassTest&>(t).MakeBox("Cart", {-6, 0, 0}, {1, 1, 1}, 1.0f);
                mover->FindComponent<engine::RigidBody>()->isKinematic = true;
            },
            [](SceneObject& m, int step) {
                m.FindComponent<engine::RigidBody>()->MovePosition(
                    {-6.0f + 0.12f * (step + 1), 0, 0});
            }},
        PassCase{"TriggerOnTheBody",
                 [](PhysicsTest& t, SceneObject*& gate, SceneObject*& mover) {
                     gate = &static_cast<TriggerPassTest&>(t).MakeBox("Post", {0, 0, 0}, {2, 2, 2});
                     auto& m = static_cast<TriggerPassTest&>(t).MakeSphere("Sensor", {-6, 0, 0},
                                                                           0.5f, 1.0f);
                     m.FindComponent<engine::Collider>()->isTrigger = true;
                     m.FindComponent<engine::RigidBody>()->useGravity = false;
                     m.FindComponent<engine::RigidBody>()->SetVelocity({6, 0, 0});
                     mover = &m;
                 },
                 [](SceneObject&, int) {}},
        PassCase{
            "SmallFastSphere",
            [](PhysicsTest& t, SceneObject*& gate, SceneObject*& mover) {
                auto& g = static_cast<TriggerPassTest&>(t).MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
                g.FindComponent<engine::Collider>()->isTrigger = true;
                gate = &g;
                mover =
                    &static_cast<TriggerPassTest&>(t).MakeSphere("Pellet", {-6, 0, 0}, 0.1f, 0.1f);
                auto& b = *mover->FindComponent<engine::RigidBody>();
                b.useGravity = false;
                b.SetVelocity({12, 0, 0}); // 0.24 m a step
            },
            [](SceneObject&, int) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerHooksTest, TeleportingInAndOutReportsEnterAndExitOnce) {
    auto& gate = MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
    gate.FindComponent<engine::Collider>()->isTrigger = true;
    auto& probe = gate.AddComponent<ContactProbe>();
    auto& ball = MakeSphere("Ball", {-20, 0, 0}, 0.5f, 1.0f);
    engine::RigidBody& body = Body(ball);
    body.useGravity = false;
    StepPhysics(3);
    body.SetPosition({0, 0, 0});
    StepPhysics(5);
    EXPECT_EQ(probe.triggerEnters, 1);
    EXPECT_EQ(probe.triggerExits, 0);
    ball.GetTransform().SetPosition({20, 0, 0});
    StepPhysics(5);
    EXPECT_EQ(probe.triggerExits, 1);
    EXPECT_EQ(probe.triggerEnters, 1);
}

struct SwitchCase {
    const char* name;
    std::function<void(SceneObject& gate, SceneObject& ball, bool on)> set;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerSwitchTest : public PhysicsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TriggerSwitchTest, LeavingBySwitchingOffIsSilentAndComingBackEntersAgain) {
    auto& gate = MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
    gate.FindComponent<engine::Collider>()->isTrigger = true;
    auto& gateProbe = gate.AddComponent<ContactProbe>();
    auto& ball = MakeSphere("Ball", {0, 0, 0}, 0.5f, 1.0f);
    Body(ball).useGravity = false;
    auto& ballProbe = ball.AddComponent<ContactProbe>();
    StepPhysics(3);
    ASSERT_EQ(gateProbe.triggerEnters, 1);

    GetParam().set(gate, ball, false);
    StepPhysics(3);
    GetParam().set(gate, ball, true);
    StepPhysics(3);
    // Off and on again between two steps, as a pool recycles an object.
    GetParam().set(gate, ball, false);
    GetParam().set(gate, ball, true);
    StepPhysics(3);
    EXPECT_EQ(gateProbe.triggerEnters, 3);
    EXPECT_EQ(gateProbe.triggerExits, 0);
    EXPECT_EQ(ballProbe.triggerEnters, 3);
    EXPECT_EQ(ballProbe.triggerExits, 0);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, TriggerSwitchTest,
    ::testing::Values(SwitchCase{"GateObject", [](SceneObject& gate, SceneObject&,
                                                  bool on) { gate.SetActive(on); }},
                      SwitchCase{"BallObject", [](SceneObject&, SceneObject& ball,
                                                  bool on) { ball.SetActive(on); }},
                      SwitchCase{"GateCollider",
                                 [](SceneObject& gate, SceneObject&, bool on) {
                                     gate.FindComponent<engine::Collider>()->SetEnabled(on);
                                 }},
                      SwitchCase{"BallCollider",
                                 [](SceneObject&, SceneObject& ball, bool on) {
                                     ball.FindComponent<engine::Collider>()->SetEnabled(on);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerHooksTest, ATriggerOnAVehicleChildSeesWallsAndStarsAndTellsBothObjects) {
    EventLog events;
    auto& bike = Make("Bike");
    auto& body = bike.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    bike.AddComponent<engine::BoxCollider>();
    bike.AddComponent<ContactProbe>().events = &events;
    auto& sensor = MakeBox("Sensor", {0, 0, 0}, {1, 1, 2}, 0.0f, &bike);
    sensor.FindComponent<engine::Collider>()->isTrigger = true;
    sensor.AddComponent<ContactProbe>().events = &events;
    auto& wall = MakeBox("Wall", {0, 0, 5}, {4, 4, 0.5f});
    wall.FindComponent<engine::Collider>()->isTrigger = true;
    MakeSphere("Star", {0, 0, 9}, 0.5f).FindComponent<engine::Collider>()->isTrigger = true;
    body.SetVelocity({0, 0, 10});
    StepPhysics(150);
    // Stays collapsed: the sensor crosses the wall, then the star.
    std::vector<std::string> seen;
    for (const std::string& line : events.Of("Sensor"))
        if (seen.empty() || seen.back() != line)
            seen.push_back(line);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Sensor.triggerEnter:Wall", "Sensor.triggerStay:Wall",
                                        "Sensor.triggerExit:Wall", "Sensor.triggerEnter:Star",
                                        "Sensor.triggerStay:Star", "Sensor.triggerExit:Star"}));
    auto count = [&](const std::string& line) {
        return std::count(events.events.begin(), events.events.end(), line);
    };
    // Each crossing is one enter and one exit, told to the sensor and to the bike; the bike's
    // own solid box also crosses both triggers.
    EXPECT_EQ(count("Sensor.triggerEnter:Wall"), 1);
    EXPECT_EQ(count("Sensor.triggerExit:Wall"), 1);
    EXPECT_EQ(count("Sensor.triggerEnter:Star"), 1);
    EXPECT_EQ(count("Bike.triggerEnter:Wall"), 2);
    EXPECT_EQ(count("Bike.triggerExit:Star"), 2);
    EXPECT_EQ(count("Sensor.triggerEnter:Bike"), 0) << "a body's own parts never meet";
}

TEST_F(TriggerHooksTest, TwoStaticCollidersNeverMeet) {
    auto& gate = MakeBox("Gate", {0, 0, 0}, {2, 2, 2});
    gate.FindComponent<engine::Collider>()->isTrigger = true;
    auto& probe = gate.AddComponent<ContactProbe>();
    MakeBox("Rock", {0.5f, 0, 0}, {1, 1, 1});
    StepPhysics(5);
    EXPECT_EQ(probe.triggerEnters, 0);
}

TEST_F(TriggerHooksTest, ACoinMayPutItselfAwayInItsEnterHook) {
    // A coin collected by the player goes back to its pool (deactivates) from its hook. The
    // player, enabled first, heard its enter before; nobody hears an exit.
    auto& player = MakeBox("Player", {-3, 0, 0}, {1, 1, 1}, 1.0f);
    Body(player).useGravity = false;
    Body(player).SetVelocity({10, 0, 0});
    auto& playerProbe = player.AddComponent<ContactProbe>();
    auto& coin = MakeSphere("Coin", {0, 0, 0}, 0.5f, 1.0f);
    coin.FindComponent<engine::Collider>()->isTrigger = true;
    Body(coin).useGravity = false;
    auto& coinProbe = coin.AddComponent<ContactProbe>();
    coinProbe.onTriggerEnter = [&](engine::Collider&) { coin.SetActive(false); };
    StepPhysics(30);
    EXPECT_FALSE(coin.ActiveSelf());
    EXPECT_EQ(coinProbe.triggerEnters, 1);
    EXPECT_EQ(playerProbe.triggerEnters, 1);
    EXPECT_EQ(playerProbe.triggerExits + coinProbe.triggerExits, 0);
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
