// RigidBody: integration against the exact discrete answer, the four force modes,
// constraints, damping, teleports, kinematic pushes, sleep and bad settings.

#include "engine/physics/rigid_body.hpp"

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace lanefire::test {
namespace {

using engine::BodyConstraints;
using engine::ForceMode;
using engine::RigidBody;
using engine::Vector3;

using RigidBodyTest = PhysicsTest;

TEST_F(RigidBodyTest, FallsAsTheDiscreteIntegratorPredicts) {
    // Semi-implicit Euler: v_n = -g n dt and y_n = y_0 - g dt^2 n (n + 1) / 2. A wrong g (9.8),
    // two world steps per engine step or explicit Euler (n (n - 1) / 2) all miss by > 5 mm.
    auto& ball = MakeSphere("Ball", {0, 10, 0}, 0.5f, 2.0f);
    constexpr int kSteps = 50;
    StepPhysics(kSteps);
    const float g = 9.81f, dt = kStep;
    EXPECT_NEAR(ball.GetTransform().Position().y, 10.0f - g * dt * dt * kSteps * (kSteps + 1) / 2,
                1e-3f);
    EXPECT_NEAR(Body(ball).Velocity().y, -g * dt * kSteps, 1e-4f);
    EXPECT_EQ(engine.GetTime().FixedStepCount(), std::uint64_t(kSteps));
    ExpectNoErrors();
}

TEST_F(RigidBodyTest, GravityCanBeChangedAndSwitchedOffPerBody) {
    physics.SetGravity({0, -2, 0});
    auto& falling = MakeSphere("Falling", {0, 10, 0}, 0.5f, 1.0f);
    auto& floating = MakeSphere("Floating", {5, 10, 0}, 0.5f, 1.0f);
    Body(floating).useGravity = false;
    StepPhysics(10);
    EXPECT_NEAR(Body(falling).Velocity().y, -2.0f * kStep * 10, 1e-5f);
    EXPECT_EQ(Body(floating).Velocity(), Vector3{});
    EXPECT_EQ(floating.GetTransform().Position(), (Vector3{5, 10, 0}));
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool torque;
    // Expected velocity (or angular velocity) after one step for a push of 10 on a 2 kg ball
    // of radius 0.5 (moment of inertia 0.4 m r^2 = 0.2 kg m^2).
    float expected;
};
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << c.name;
}

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByTheModesRule) {
    const ForceCase& c = GetParam();
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 2.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.angularDrag = 0.0f;
    body.maxAngularVelocity = 100.0f;
    if (c.torque)
        body.AddTorque({0, 10, 0}, c.mode);
    else
        body.AddForce({10, 0, 0}, c.mode);
    StepPhysics();
    if (c.torque) {
        EXPECT_NEAR(body.AngularVelocity().y, c.expected, 1e-4f);
    } else {
        EXPECT_NEAR(body.Velocity().x, c.expected, 1e-5f);
        EXPECT_NEAR(ball.GetTransform().Position().x, c.expected * kStep, 1e-6f);
    }
    // Applied once: the next step adds nothing.
    StepPhysics();
    EXPECT_NEAR(c.torque ? body.AngularVelocity().y : body.Velocity().x, c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10.0f / 2.0f * 0.02f},
                      ForceCase{"Acceleration", ForceMode::Acceleration, false, 10.0f * 0.02f},
                      ForceCase{"Impulse", ForceMode::Impulse, false, 10.0f / 2.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 10.0f},
                      ForceCase{"Torque", ForceMode::Force, true, 10.0f / 0.2f * 0.02f},
                      ForceCase{"AngularAcceleration", ForceMode::Acceleration, true,
                                10.0f * 0.02f},
                      ForceCase{"AngularImpulse", ForceMode::Impulse, true, 10.0f / 0.2f},
                      ForceCase{"AngularVelocityChange", ForceMode::VelocityChange, true, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Frame code adds forces between physics steps (the stunt level's kicks): they pile up and
// all go into the next step, once.
class Kicker : public engine::Behaviour {
public:
    RigidBody* body = nullptr;
    int framesLeft = 0;

protected:
    void OnFrame() override {
        if (framesLeft-- > 0)
            body->AddForce({0, 0, 50}, ForceMode::Acceleration);
    }
};

TEST_F(RigidBodyTest, ForcesFromFrameCodeAccumulateIntoTheNextStep) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 3.0f);
    Body(ball).useGravity = false;
    auto& kicker = ball.AddComponent<Kicker>();
    kicker.body = &Body(ball);
    kicker.framesLeft = 2;
    // Two frames too short for a step, each kicking; the third frame's step takes both.
    Step(1, 0.01);
    Step(1, 0.005);
    EXPECT_EQ(Body(ball).Velocity(), Vector3{});
    Step(1, 0.005);
    EXPECT_EQ(engine.GetTime().FixedStepCount(), 1u);
    EXPECT_NEAR(Body(ball).Velocity().z, 2 * 50 * kStep, 1e-5f);
    StepPhysics();
    EXPECT_NEAR(Body(ball).Velocity().z, 2 * 50 * kStep, 1e-5f);
}

TEST_F(RigidBodyTest, MassChangesApplyToTheNextForces) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 800.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.mass = 3000.0f;
    body.AddForce({0, -3000, 0}, ForceMode::Impulse);
    body.AddForce({0, 0, 3000.0f / kStep}, ForceMode::Force);
    StepPhysics();
    EXPECT_NEAR(body.Velocity().y, -1.0f, 1e-5f);
    EXPECT_NEAR(body.Velocity().z, 1.0f, 1e-4f);
}

TEST_F(RigidBodyTest, DragDividesVelocityEachStep) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 1.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.drag = 5.0f; // above the 1 per second a plain damping factor could take
    body.angularDrag = 2.0f;
    body.SetVelocity({10, 0, 0});
    body.SetAngularVelocity({0, 4, 0});
    StepPhysics(3);
    const float k = 1.0f / (1.0f + 5.0f * kStep), ka = 1.0f / (1.0f + 2.0f * kStep);
    EXPECT_NEAR(body.Velocity().x, 10.0f * k * k * k, 1e-4f);
    EXPECT_NEAR(body.AngularVelocity().y, 4.0f * ka * ka * ka, 1e-4f);
}

TEST_F(RigidBodyTest, AngularSpeedIsCapped) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 1.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.angularDrag = 0.0f;
    body.AddTorque({16000, 0, 0}, ForceMode::Acceleration);
    StepPhysics();
    EXPECT_NEAR(body.AngularVelocity().Magnitude(), body.maxAngularVelocity, 1e-4f);
}

TEST_F(RigidBodyTest, FrozenAxesStayFrozenThroughACollision) {
    // A car held to the road plane (height and every rotation frozen) is hit off-centre
    // from above and the side: it may slide in x and z, nothing else.
    auto& car = MakeBox("Car", {0, 1, 0}, {2, 1, 4}, 1000.0f);
    RigidBody& carBody = Body(car);
    carBody.useGravity = false;
    carBody.constraints = BodyConstraints::FreezePositionY | BodyConstraints::FreezeRotation;
    const engine::Quaternion turned = engine::Quaternion::Euler(0, 10, 0);
    carBody.SetRotation(turned);
    auto& rock = MakeBox("Rock", {2.5f, 2.2f, 1.5f}, {1, 1, 1}, 500.0f);
    Body(rock).useGravity = false;
    Body(rock).SetVelocity({-20, -8, 0});
    StepPhysics(30);
    EXPECT_NE(car.GetTransform().Position().x, 0.0f) << "the hit must have pushed the car";
    EXPECT_EQ(car.GetTransform().Position().y, 1.0f);
    EXPECT_TRUE(SameRotation(car.GetTransform().Rotation(), turned, 1e-6f));
    EXPECT_EQ(carBody.Velocity().y, 0.0f);
    EXPECT_EQ(carBody.AngularVelocity(), Vector3{});
    // Writing velocity along a frozen axis does nothing either; writing the rotation does.
    carBody.SetVelocity({0, 5, 0});
    carBody.SetRotation(engine::Quaternion::Euler(0, 40, 0));
    StepPhysics();
    EXPECT_EQ(car.GetTransform().Position().y, 1.0f);
    EXPECT_TRUE(SameRotation(car.GetTransform().Rotation(), engine::Quaternion::Euler(0, 40, 0)));
}

TEST_F(RigidBodyTest, TeleportsKeepVelocityAndMovingTheTransformMovesTheBody) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 1.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.SetVelocity({1, 0, 0});
    StepPhysics();
    body.SetPosition({100, 5, 0});
    StepPhysics();
    EXPECT_NEAR(ball.GetTransform().Position().x, 100.0f + kStep, 1e-4f);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-6f);
    ball.GetTransform().SetPosition({-50, 5, 0});
    StepPhysics();
    EXPECT_NEAR(ball.GetTransform().Position().x, -50.0f + kStep, 1e-4f);
}

TEST_F(RigidBodyTest, KinematicBodiesPushDynamicOnesButAreNotPushed) {
    MakeGround();
    auto& pusher = MakeBox("Pusher", {-2, 1, 0}, {1, 2, 2}, 1.0f);
    RigidBody& p = Body(pusher);
    p.isKinematic = true;
    auto& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    for (int i = 1; i <= 50; ++i) {
        p.MovePosition({-2.0f + 0.05f * i, 1, 0});
        StepPhysics();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.Velocity().x, 0.05f / kStep, 1e-3f);
    EXPECT_GT(crate.GetTransform().Position().x, 0.8f) << "the crate was pushed ahead";
}

TEST_F(RigidBodyTest, RestingBodiesFallAsleepAndWakeForForces) {
    MakeGround();
    auto& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    RigidBody& body = Body(crate);
    StepPhysics(200);
    EXPECT_TRUE(body.IsSleeping());
    body.AddForce({0, 10, 0}, ForceMode::VelocityChange);
    StepPhysics();
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_GT(crate.GetTransform().Position().y, 0.6f);
    body.sleepThreshold = 0.0f; // never sleeps
    StepPhysics(300);
    EXPECT_FALSE(body.IsSleeping());
    body.Sleep();
    StepPhysics();
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.Velocity(), Vector3{});
}

TEST_F(RigidBodyTest, CentreOfMassIsTheColliderCentroidUntilSet) {
    auto& body = Make("Body");
    body.AddComponent<engine::BoxCollider>().center = {0, 0, 2};
    auto& rb = body.AddComponent<RigidBody>();
    rb.useGravity = false;
    StepPhysics();
    EXPECT_TRUE(Near(rb.centerOfMass, Vector3{0, 0, 2}));
    // A push through the centre of mass does not turn the body; one beside it does.
    rb.AddForceAtPosition({10, 0, 0}, {0, 0, 2}, ForceMode::Impulse);
    StepPhysics();
    EXPECT_TRUE(Near(rb.AngularVelocity(), Vector3{}));
    rb.SetCenterOfMass({0, -3.5f, 0});
    rb.AddForceAtPosition({10, 0, 0}, {0, 0, 2}, ForceMode::Impulse);
    StepPhysics();
    EXPECT_FALSE(rb.automaticCenterOfMass);
    EXPECT_GT(rb.AngularVelocity().Magnitude(), 0.1f);
    EXPECT_TRUE(
        Near(rb.WorldCenterOfMass(), body.GetTransform().TransformPoint({0, -3.5f, 0}), 1e-4f));
}

TEST_F(RigidBodyTest, BadValuesAreLoggedAndReplacedBySafeOnes) {
    auto& ball = MakeSphere("Ball", {0, 5, 0}, 0.5f, 2.0f);
    RigidBody& body = Body(ball);
    body.useGravity = false;
    body.SetVelocity({NAN, 0, 0});
    body.AddForce({0, INFINITY, 0});
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "not a finite vector"), 2u);
    body.mass = 0.0f;
    StepPhysics(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "must be above 0"), 1u);
    body.AddForce({0, 0, 2}, ForceMode::Impulse);
    StepPhysics();
    EXPECT_TRUE(std::isfinite(ball.GetTransform().Position().z));
    EXPECT_EQ(body.Velocity().x, 0.0f);
}

} // namespace
} // namespace lanefire::test
