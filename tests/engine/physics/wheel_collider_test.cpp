// Wheel colliders on a four-wheel car and a two-wheel bike (held upright by frozen roll and
// pitch) on a triangle ground: the suspension settles where the springs carry the weight,
// motor torque drives, brakes stop without reversing, steering turns, a hard brake on a
// slippery road locks the wheel, and a braked vehicle holds on a slope.

#include "engine/physics/wheel_collider.hpp"

#include "tests/engine/physics/physics_fixture.hpp"
#include "tests/engine/physics/vehicle_builder.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace lanefire::test {
namespace {

using engine::BodyConstraints;
using engine::Vector3;
using engine::WheelCollider;
using engine::WheelHit;

enum class Kind { Car, Bike };
const char* KindName(Kind kind) {
    return kind == Kind::Car ? "Car" : "Bike";
}
void PrintTo(Kind kind, std::ostream* os) {
    *os << KindName(kind);
}

class WheelTest : public PhysicsTest, public ::testing::WithParamInterface<Kind> {
protected:
    VehicleParams Params() const { return GetParam() == Kind::Car ? CarParams() : BikeParams(); }
    // Dropped just above its resting height and left to settle.
    Vehicle Place(const VehicleParams& params) {
        ground = &MakeMeshGround();
        Vehicle v = BuildVehicle(engine, params, {0, 0.75f, 0});
        if (GetParam() == Kind::Bike)
            v.body->constraints =
                BodyConstraints::FreezeRotationX | BodyConstraints::FreezeRotationZ;
        return v;
    }
    engine::SceneObject* ground = nullptr;
};

TEST_P(WheelTest, SuspensionRestsWhereTheSpringsCarryTheWeight) {
    VehicleParams params = Params();
    params.targetPosition = 0.25f;
    Vehicle v = Place(params);
    StepPhysics(300);
    const float n = static_cast<float>(params.wheelMounts.size());
    const float expected =
        params.targetPosition * params.suspension + params.mass * 9.81f / (n * params.spring);
    for (WheelCollider* w : v.wheels) {
        ASSERT_TRUE(w->IsGrounded());
        EXPECT_NEAR(w->Compression(), expected, 1e-4f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, params.mass * 9.81f / n, 0.5f);
        EXPECT_EQ(hit.collider, ground->FindComponent<engine::Collider>());
        EXPECT_TRUE(Near(hit.normal, Vector3::Up(), 1e-4f));
        // The wheel's centre sits one radius above the ground.
        Vector3 centre;
        engine::Quaternion turn;
        w->GetWorldPose(centre, turn);
        EXPECT_NEAR(centre.y, params.radius, 1e-3f);
    }
    EXPECT_NEAR(v.object->GetTransform().Position().y,
                params.radius + params.suspension - expected - params.wheelMounts[0].y, 1e-3f);
    EXPECT_LT(v.body->Velocity().Magnitude(), 1e-3f) << "a parked vehicle does not creep";
    ExpectNoErrors();
}

TEST_P(WheelTest, MotorTorqueDrivesItForwardAtTheRimSpeed) {
    Vehicle v = Place(Params());
    StepPhysics(50);
    const float torque = GetParam() == Kind::Car ? 400.0f : 200.0f;
    v.SetMotor(torque);
    StepPhysics(100);
    // Rolling without slip, the driven wheels push with T / r, less the spin-up of every wheel.
    const VehicleParams s = Params();
    const float driven = static_cast<float>(s.wheelMounts.size() - s.frontCount);
    const float spinMass = static_cast<float>(s.wheelMounts.size()) * 0.5f * 20.0f;
    const float accel = driven * torque / s.radius / (s.mass + spinMass);
    EXPECT_NEAR(v.ForwardSpeed(), accel * 2.0f, 0.1f * accel * 2.0f);
    // The driven wheels turn a little faster than the ground goes by (the slip that makes
    // the grip), but stay below the curve's peak: traction, not wheelspin. The free
    // wheels just roll (a step behind the body's speed-up).
    for (std::size_t i = 0; i < v.wheels.size(); ++i) {
        WheelHit hit;
        ASSERT_TRUE(v.wheels[i]->GetGroundHit(hit));
        const float rim = v.wheels[i]->Rpm() * 2.0f * 3.14159265f / 60.0f * s.radius;
        if (i < v.frontCount) {
            EXPECT_NEAR(rim, v.ForwardSpeed(), 0.02f * v.ForwardSpeed());
        } else {
            EXPECT_GT(hit.forwardSlip, 0.0f);
            EXPECT_LT(hit.forwardSlip, v.wheels[i]->forwardFriction.peakSlip);
        }
    }
    EXPECT_NEAR(v.object->GetTransform().Position().x, 0.0f, 0.01f) << "straight ahead";
}

TEST_P(WheelTest, BrakesStopItWithoutTurningAWheelBackwards) {
    Vehicle v = Place(Params());
    StepPhysics(50);
    v.body->SetVelocity(v.Forward() * 12.0f);
    StepPhysics(20);
    v.SetBrake(GetParam() == Kind::Car ? 1500.0f : 600.0f);
    float slowestWheel = 0.0f;
    for (int i = 0; i < 250; ++i) {
        StepPhysics();
        for (WheelCollider* w : v.wheels)
            slowestWheel = std::min(slowestWheel, w->Rpm());
    }
    EXPECT_EQ(slowestWheel, 0.0f);
    EXPECT_NEAR(v.ForwardSpeed(), 0.0f, 1e-3f);
    const Vector3 stopped = v.object->GetTransform().Position();
    StepPhysics(50);
    EXPECT_LT(Vector3::Distance(v.object->GetTransform().Position(), stopped), 1e-3f);
}

TEST_P(WheelTest, SteeringRightTurnsItRight) {
    Vehicle v = Place(Params());
    StepPhysics(50);
    v.SetMotor(GetParam() == Kind::Car ? 300.0f : 150.0f);
    v.SetSteer(20.0f);
    StepPhysics(150);
    const Vector3 heading = v.Forward();
    EXPECT_GT(heading.x, 0.3f) << "turned from +z towards +x";
    EXPECT_GT(v.object->GetTransform().Position().x, 1.0f);
    EXPECT_GT(v.ForwardSpeed(), 1.0f);
}

TEST_P(WheelTest, AHardBrakeOnASlipperyRoadLocksTheWheels) {
    VehicleParams params = Params();
    Vehicle v = Place(params);
    for (WheelCollider* w : v.wheels) {
        w->forwardFriction.stiffness = 0.2f;
        w->sidewaysFriction.stiffness = 0.2f;
    }
    StepPhysics(50);
    v.body->SetVelocity(v.Forward() * 10.0f);
    StepPhysics(30);
    v.SetBrake(5000.0f);
    StepPhysics(20);
    EXPECT_GT(v.ForwardSpeed(), 5.0f) << "still sliding";
    for (WheelCollider* w : v.wheels) {
        EXPECT_EQ(w->Rpm(), 0.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.forwardSlip, -1.0f, 1e-3f);
    }
    // Locked, the tyres slide at the curve's sliding grip: 0.2 stiffness x 0.5 grip x g.
    const float before = v.ForwardSpeed();
    StepPhysics(50);
    EXPECT_NEAR(before - v.ForwardSpeed(), 0.1f * 9.81f, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, WheelTest, ::testing::Values(Kind::Car, Kind::Bike),
                         [](const auto& info) { return std::string(KindName(info.param)); });

TEST(TyreGripCurveTest, RisesToThePeakAndLevelsOffAtTheSlidingGrip) {
    const engine::TyreGripCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Point {
        float slip, grip;
    };
    for (const Point& p : {Point{0, 0}, Point{0.2f, 0.75f}, Point{0.4f, 1.0f}, Point{0.6f, 0.75f},
                           Point{0.8f, 0.5f}, Point{5.0f, 0.5f}, Point{-0.4f, 1.0f}})
        EXPECT_NEAR(curve.Evaluate(p.slip), p.grip, 1e-5f) << "slip " << p.slip;
    engine::TyreGripCurve ice = curve;
    ice.stiffness = 0.2f;
    EXPECT_NEAR(ice.Evaluate(0.4f), 0.2f, 1e-6f);
}

using WheelColliderTest = PhysicsTest;

TEST_F(WheelColliderTest, ABrakedCarHoldsOnASlopeAndAFreeOneRollsDown) {
    // (The bike is left out: with its pitch frozen, its springs push straight up and hold it
    // on any slope by themselves.)
    MakeMeshGround(20, 10.0f, 8.0f);
    Vehicle v = BuildVehicle(engine, CarParams(), {0, 0.75f, 0});
    v.SetBrake(3000.0f);
    StepPhysics(150);
    const Vector3 parked = v.object->GetTransform().Position();
    StepPhysics(100);
    EXPECT_LT(Vector3::Distance(v.object->GetTransform().Position(), parked), 1e-3f);
    v.SetBrake(0.0f);
    StepPhysics(100);
    EXPECT_LT(v.object->GetTransform().Position().z, parked.z - 1.0f) << "downhill is -z";
}

TEST_F(WheelColliderTest, AWheelWithoutABodyDoesNothing) {
    MakeGround();
    auto& loose = Make("Loose");
    loose.GetTransform().SetPosition({0, 0.5f, 0});
    auto& wheel = loose.AddComponent<WheelCollider>();
    wheel.motorTorque = 100.0f;
    StepPhysics(5);
    EXPECT_FALSE(wheel.IsGrounded());
    EXPECT_EQ(wheel.AttachedBody(), nullptr);
    WheelHit hit;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    ExpectNoErrors();
}

} // namespace
} // namespace lanefire::test
