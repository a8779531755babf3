// Contact hooks: enter, stay and exit exactly when touching starts, goes on and ends; what a
// Collision holds; delivery to a child collider's object and its body's object; the order
// of pairs; and handlers that destroy or push things mid-delivery.

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

namespace lanefire::test {
namespace {

using engine::ForceMode;
using engine::Vector3;

using CollisionHooksTest = PhysicsTest;

TEST_F(CollisionHooksTest, EnterOnceStayWhileTouchingExitOnce) {
    EventLog events;
    auto& ground = MakeGround();
    auto& crate = MakeBox("Crate", {0, 1.5f, 0}, {1, 1, 1}, 2.0f);
    auto& probe = crate.AddComponent<ContactProbe>();
    probe.events = &events;
    auto& groundProbe = ground.AddComponent<ContactProbe>();
    StepPhysics(60); // falls 1 m, lands, rests
    EXPECT_EQ(probe.collisionEnters, 1);
    EXPECT_EQ(groundProbe.collisionEnters, 1);
    EXPECT_GT(probe.collisionStays, 30);
    EXPECT_EQ(probe.collisionExits, 0);

    // What the crate saw at the impact: the ground, pushing it up, met at the fall speed.
    const engine::Collision& hit = probe.lastEnter;
    EXPECT_EQ(hit.object, &ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.collider, ground.FindComponent<engine::Collider>());
    EXPECT_EQ(hit.thisCollider, crate.FindComponent<engine::Collider>());
    EXPECT_LT(hit.relativeVelocity.y, -3.5f); // about sqrt(2 g 1 m)
    ASSERT_FALSE(probe.lastEnterContacts.empty());
    for (const engine::ContactPoint& p : probe.lastEnterContacts) {
        EXPECT_TRUE(Near(p.normal, Vector3::Up(), 1e-3f));
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_EQ(p.otherCollider, hit.collider);
    }
    // The ground saw the same contact mirrored.
    EXPECT_EQ(groundProbe.lastEnter.object, &crate);
    EXPECT_EQ(groundProbe.lastEnter.rigidbody, &Body(crate));
    EXPECT_TRUE(Near(groundProbe.lastEnter.relativeVelocity, -hit.relativeVelocity, 1e-4f));
    EXPECT_TRUE(Near(groundProbe.lastEnterContacts.front().normal, Vector3::Down(), 1e-3f));

    // Lifted clear: one exit on each side, then silence.
    Body(crate).useGravity = false;
    Body(crate).SetVelocity({0, 5, 0});
    StepPhysics(10);
    EXPECT_EQ(probe.collisionExits, 1);
    EXPECT_EQ(groundProbe.collisionExits, 1);
    const int stays = probe.collisionStays;
    StepPhysics(10);
    EXPECT_EQ(probe.collisionStays, stays);
    EXPECT_EQ(events.Of("Crate").front(), "Crate.collisionEnter:Ground");
    EXPECT_EQ(events.Of("Crate").back(), "Crate.collisionExit:Ground");
}

TEST_F(CollisionHooksTest, RestingContactReportsTheImpulseThatHoldsTheWeight) {
    MakeGround();
    auto& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, 4.0f);
    struct Weigher : engine::Behaviour {
        Vector3 impulse;
        void OnCollisionStay(const engine::Collision& c) override { impulse = c.impulse; }
    };
    auto& weigher = crate.AddComponent<Weigher>();
    Body(crate).sleepThreshold = 0.0f;
    StepPhysics(50);
    // Holding 4 kg up for one step takes m g dt.
    EXPECT_NEAR(weigher.impulse.y, 4.0f * 9.81f * kStep, 0.05f);
}

TEST_F(CollisionHooksTest, AChildColliderReportsToItsObjectAndToTheBodysObject) {
    EventLog events;
    MakeGround();
    auto& car = Make("Car");
    car.GetTransform().SetPosition({0, 2, 0});
    car.AddComponent<engine::RigidBody>().mass = 100.0f;
    car.AddComponent<ContactProbe>().events = &events;
    auto& bumper = MakeBox("Bumper", {0, 2, 0}, {1, 0.5f, 1}, 0.0f, &car);
    bumper.AddComponent<ContactProbe>().events = &events;
    EXPECT_EQ(bumper.FindComponent<engine::Collider>()->AttachedBody(), &Body(car));
    StepPhysics(40);
    EXPECT_EQ(events.Of("Bumper").front(), "Bumper.collisionEnter:Ground");
    EXPECT_EQ(events.Of("Car").front(), "Car.collisionEnter:Ground");
    EXPECT_EQ(car.FindComponent<ContactProbe>()->lastEnter.thisCollider,
              bumper.FindComponent<engine::Collider>());
}

TEST_F(CollisionHooksTest, AContactNamesWhichOfABodysCollidersTouched) {
    // Two bumpers on one body; only the right one reaches the wall.
    EventLog events;
    auto& wall = MakeBox("Wall", {3, 0, 0}, {1, 4, 4});
    wall.AddComponent<ContactProbe>().events = &events;
    auto& cart = Make("Cart");
    auto& body = cart.AddComponent<engine::RigidBody>();
    body.useGravity = false;
    body.constraints = engine::BodyConstraints::FreezeRotation;
    cart.AddComponent<ContactProbe>().events = &events;
    for (const char* side : {"Left", "Right"}) {
        auto& bumper =
            MakeBox(side, {side[0] == 'L' ? -1.0f : 1.0f, 0, 0}, {0.5f, 1, 1}, 0.0f, &cart);
        bumper.AddComponent<ContactProbe>().events = &events;
    }
    body.SetVelocity({4, 0, 0});
    StepPhysics(30);
    auto first = [&](const std::string& who) {
        const auto lines = events.Of(who);
        return lines.empty() ? std::string() : lines.front();
    };
    EXPECT_EQ(first("Right"), "Right.collisionEnter:Wall");
    EXPECT_EQ(first("Left"), "");
    EXPECT_EQ(first("Cart"), "Cart.collisionEnter:Wall");
    EXPECT_EQ(first("Wall"), "Wall.collisionEnter:Right") << "the object of the collider touched";
    EXPECT_EQ(cart.FindComponent<ContactProbe>()->lastEnter.thisCollider,
              ActiveScene().Find("Right")->FindComponent<engine::Collider>());
}

TEST_F(CollisionHooksTest, PairsAreReportedInTheOrderTheirCollidersWereEnabled) {
    // Three crates land in the same step: the hooks go by the order the colliders were
    // enabled in (C, A, B), not by name, place or the world's own bookkeeping.
    EventLog events;
    MakeGround().AddComponent<ContactProbe>().events = &events;
    for (const char* name : {"C", "A", "B"}) {
        const float x = name[0] == 'A' ? -3.0f : (name[0] == 'B' ? 0.0f : 3.0f);
        MakeBox(name, {x, 0.55f, 0}, {1, 1, 1}, 1.0f);
    }
    StepPhysics(10);
    ASSERT_GE(events.events.size(), 3u);
    EXPECT_EQ(events.events[0], "Ground.collisionEnter:C");
    EXPECT_EQ(events.events[1], "Ground.collisionEnter:A");
    EXPECT_EQ(events.events[2], "Ground.collisionEnter:B");
}

TEST_F(CollisionHooksTest, AHandlerMayDestroyTheOtherObject) {
    // An "Obstacle" that the first side destroys: the other side hears nothing more, and
    // there is no exit for the pair on either side.
    EventLog events; // outlives the obstacle's probe
    MakeGround();
    auto& obstacle = MakeBox("Obstacle", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    obstacle.AddComponent<ContactProbe>().events = &events;
    auto& bike = MakeBox("Bike", {0, 2.0f, 0}, {1, 1, 1}, 1.0f);
    auto& bikeProbe = bike.AddComponent<ContactProbe>();
    engine::Ref<engine::SceneObject> target(&obstacle);
    bikeProbe.onCollisionEnter = [&](const engine::Collision& c) {
        if (c.object == target.Get())
            engine.Destroy(*c.object);
    };
    StepPhysics(60);
    EXPECT_FALSE(target);
    EXPECT_EQ(bikeProbe.collisionExits, 0);
    // The bike, enabled after the obstacle, is the pair's second side: the obstacle heard
    // the enter (after the ground's) before the bike destroyed it.
    std::vector<std::string> heard;
    for (const std::string& line : events.Of("Obstacle"))
        if (line.find("Stay") == std::string::npos)
            heard.push_back(line);
    EXPECT_EQ(heard, (std::vector<std::string>{"Obstacle.collisionEnter:Ground",
                                               "Obstacle.collisionEnter:Bike"}));
    EXPECT_EQ(bikeProbe.collisionEnters, 2) << "the obstacle, then the ground";
    ExpectNoErrors();
}

TEST_F(CollisionHooksTest, AHandlerMayHalveTheVelocityAndKickTheBody) {
    // The player car's collision response: velocity = half of the last step's, then a
    // sideways impulse. Both take effect in the next step.
    auto& wall = MakeBox("Wall", {0, 1, 10}, {20, 2, 1});
    wall.FindComponent<engine::Collider>()->friction = 0.0f; // so only the kick moves it sideways
    auto& car = MakeBox("Car", {0, 1, 0}, {2, 1, 4}, 1000.0f);
    engine::RigidBody& body = Body(car);
    body.useGravity = false;
    body.constraints =
        engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation;
    body.SetVelocity({0, 0, 30});
    auto& probe = car.AddComponent<ContactProbe>();
    Vector3 before;
    probe.onCollisionEnter = [&](const engine::Collision&) {
        before = body.Velocity();
        body.SetVelocity(Vector3{0, 0, 30} * 0.5f);
        body.AddForce({-2500, 0, 0}, ForceMode::Impulse);
    };
    for (int i = 0; i < 40 && probe.collisionEnters == 0; ++i)
        StepPhysics();
    ASSERT_EQ(probe.collisionEnters, 1);
    EXPECT_LT(before.z, 30.0f) << "the wall stopped the car in the step it was hit";
    const float x = car.GetTransform().Position().x;
    StepPhysics();
    EXPECT_NEAR(body.Velocity().x, -2.5f, 1e-3f);
    EXPECT_NEAR(car.GetTransform().Position().x, x - 2.5f * kStep, 1e-3f);
    EXPECT_LT(body.Velocity().z, 15.0f) << "the wall still holds the car back";
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
