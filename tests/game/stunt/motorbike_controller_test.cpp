// The stunt motorbike's controller: the lean controller's numbers at standing, slow, riding
// and fast speeds, the steering and push it applies, gears with the torque cut, the launch
// push, upright keeping, and the first step's speed.

#include "game/stunt/motorbike_controller.hpp"

#include "engine/math/quaternion.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace lanefire::test {
namespace {

using engine::Vector3;
using game::MotorbikeController;
using game::MotorbikeInput;

constexpr float kStep = 0.02f;

// A bike in empty space (no gravity, no ground): a body, its controller, two wheels and
// their visuals; frames of exactly one physics step.
class BikeTest : public EngineTest {
protected:
    engine::PhysicsSystem physics{engine};
    engine::SceneObject& bike = Make("Bike");
    engine::RigidBody* body = nullptr;
    MotorbikeController* controller = nullptr;
    engine::WheelCollider* front = nullptr;
    engine::WheelCollider* back = nullptr;

    BikeTest() {
        bike.GetTransform().SetPosition({0, 10, 500});
        body = &bike.AddComponent<engine::RigidBody>();
        body->mass = 800;
        body->useGravity = false;
        body->angularDrag = 0;
        auto wheel = [&](const char* name, float z, engine::WheelCollider*& collider,
                         engine::Ref<engine::SceneObject>& visual) {
            engine::SceneObject& holder = Make(name, &bike);
            holder.GetTransform().SetLocalPosition({0, 0, z});
            collider = &holder.AddComponent<engine::WheelCollider>();
            engine::SceneObject& v = Make(std::string(name) + "Visual", &bike);
            v.GetTransform().SetLocalPosition({0, -0.3f, z});
            visual = &v;
        };
        engine::Ref<engine::SceneObject> fv, bv;
        wheel("Front", 0.75f, front, fv);
        wheel("Back", -0.75f, back, bv);
        controller = &bike.AddComponent<MotorbikeController>();
        controller->WColForward = front;
        controller->WColBack = back;
        controller->wheelF = fv;
        controller->wheelB = bv;
        controller->readKeys = false;
    }
    void StepPhysics(int steps = 1) { Step(steps, kStep); }

    // Sets the body moving at `speed` m/s along +z as the controller measures it (from the
    // last position), leaning by `rollDegrees` (positive rolls to the left).
    void Pose(float speed, float rollDegrees) {
        const Vector3 p = bike.GetTransform().Position();
        bike.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, rollDegrees));
        controller->prevPos = p - Vector3{0, 0, speed * kStep};
    }
};

// --- the lean controller ---

struct LeanCase {
    const char* name;
    float speed;    // m/s
    float roll;     // degrees, held for every call
    float steer;    // the rider's steering
    float throttle; // the rider's throttle
    float expectSteer;
    float expectThrottle;
};
void PrintTo(const LeanCase& c, std::ostream* os) {
    *os << c.name;
}

// The lean is a = sin(-roll) for a ride along +z; lowSpeed 8, highSpeed 25, gains 30, 25, 30.
// Each row holds one pose for 20 steps, so the lean rate is 0 and the output has caught up
// with what the controller wants (it moves at most 0.2 a step).
const LeanCase kLeanCases[] = {
    // At rest there is no way to lean across and the rider's steering does nothing.
    {"Standing", 0.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    // At half of lowSpeed: lean x1.5, steering x0.25, throttle + 1.5 |1.5 a|.
    {"HalfLowSpeedSteering", 4.0f, 0.0f, 1.0f, 1.0f, 1.0f * 0.25f * 30.0f / 17.0f, 1.0f},
    {"HalfLowSpeedLean", 4.0f, 5.7392f, 0.0f, 1.0f, 1.5f * -0.1f * 25.0f / 17.0f,
     1.0f + 1.5f * 1.5f * 0.1f},
    // Riding: the steering is damped by 1 + v^2, the wanted steering by 1 - 2.3 a^2.
    {"Riding", 20.0f, 5.7392f, 1.0f, 1.0f,
     (1.0f * (1.0f - 2.3f * 0.01f) * 30.0f - 0.1f * 25.0f) / 401.0f, 1.0f},
    {"RidingUpright", 20.0f, 0.0f, -1.0f, 1.0f, -30.0f / 401.0f, 1.0f},
};

class LeanControllerTest : public BikeTest, public ::testing::WithParamInterface<LeanCase> {};

TEST_P(LeanControllerTest, SettlesOnTheWantedSteering) {
    const LeanCase& c = GetParam();
    StepPhysics();             // the start
    controller->fallen = true; // no steps of its own: the test calls the controller
    MotorbikeInput out;
    for (int i = 0; i < 20; ++i) {
        Pose(c.speed, c.roll);
        out = controller->motoControl({c.steer, c.throttle, 0.3f, 0.1f});
    }
    EXPECT_NEAR(controller->speedVal, c.speed, 1e-3f);
    EXPECT_NEAR(out.steer, c.expectSteer, 2e-4f);
    EXPECT_NEAR(out.acceleration, c.expectThrottle, 1e-4f);
    EXPECT_FLOAT_EQ(out.brakeForward, 0.3f);
    EXPECT_FLOAT_EQ(out.brakeBack, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeanControllerTest, ::testing::ValuesIn(kLeanCases),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST_F(BikeTest, TheSteeringMovesAtMostTenTimesTheStepPerStep) {
    StepPhysics();
    controller->fallen = true;
    float last = 0.0f;
    for (int i = 0; i < 4; ++i) {
        Pose(2.0f, 30.0f); // wants far more than 0.2 to the left
        const float out = controller->motoControl({}).steer;
        EXPECT_NEAR(out - last, -0.2f, 1e-5f) << "step " << i;
        last = out;
    }
    // Standing still, the front wheel turns by no more than the speed: not at all.
    controller->speedVal = 0.0f;
    controller->motoMove({last, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(front->steerAngle, 0.0f);
}

TEST_F(BikeTest, AboveHighSpeedALeanComingBackIsDampedHarder) {
    StepPhysics();
    controller->fallen = true;
    Pose(30.0f, 5.7392f); // a = -0.1
    controller->motoControl({});
    controller->prevSteer = 0.0f;
    Pose(30.0f, 5.1637f); // a = -0.09: coming back at 0.5 per second
    const float out = controller->motoControl({}).steer;
    const float w = 0.5f * 30.0f / 25.0f;
    EXPECT_NEAR(out, (-0.09f * 25.0f + w * 30.0f) / 901.0f, 2e-4f);
}

// --- what it applies ---

TEST_F(BikeTest, StepsTurnTheFrontWheelDriveTheRearAndPushAlongZ) {
    StepPhysics(7); // past the first cut of the motor (the gear drops from 1 to 0)
    controller->fallen = true;
    // The push: ArtificialAcceleration (6500 N) along +z at full throttle.
    const Vector3 before = body->Velocity();
    controller->speedVal = 10.0f;
    controller->motoMove({0.0f, 1.0f, 0.0f, 0.0f});
    StepPhysics();
    EXPECT_NEAR(body->Velocity().z - before.z, 6500.0f / 800.0f * kStep, 1e-3f);
    EXPECT_NEAR(body->Velocity().x - before.x, 0.0f, 1e-5f);
    controller->motoMove({0.5f, 1.0f, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(front->steerAngle, 22.5f);
    EXPECT_FLOAT_EQ(front->brakeTorque, 200.0f);
    EXPECT_FLOAT_EQ(back->brakeTorque, 100.0f);
    EXPECT_FLOAT_EQ(back->motorTorque, controller->initialMotorTorque);
    // Slower than 1 m/s the steering is held to the speed itself.
    controller->speedVal = 0.5f;
    controller->motoMove({0.8f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(front->steerAngle, 0.5f);
}

// --- gears ---

struct GearCase {
    float speed;
    int gear;
    float rev;
};
void PrintTo(const GearCase& c, std::ostream* os) {
    *os << c.speed << " m/s";
}
const GearCase kGears[] = {{0.0f, 0, 0.0f},          {6.5f, 0, 0.5f},  {12.9f, 0, 12.9f / 13.0f},
                           {13.0f, 1, 0.0f},         {19.5f, 1, 0.5f}, {26.0f, 2, 0.0f},
                           {38.9f, 2, 12.9f / 13.0f}};

class GearTest : public BikeTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearTest, TheGearAndWhereTheSpeedIsInIt) {
    StepPhysics();
    controller->speedVal = GetParam().speed;
    controller->CalcGear();
    EXPECT_EQ(controller->currentGear, GetParam().gear);
    EXPECT_NEAR(controller->revValue, GetParam().rev, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, GearTest, ::testing::ValuesIn(kGears), [](const auto& info) {
    return ParamName(std::to_string(info.index) + "_" +
                     std::to_string(static_cast<int>(info.param.speed * 10)) + "dm_s");
});

TEST_F(BikeTest, EachGearChangeCutsTheMotorForATenthOfASecond) {
    // The first step drops the gear from 1 to 0: the motor is off at once.
    StepPhysics();
    EXPECT_EQ(controller->currentGear, 0);
    EXPECT_EQ(controller->maxMotorTorque, 0.0f);
    controller->fallen = true; // from here the test sets the speed
    StepPhysics(4);            // 0.08 s
    EXPECT_EQ(controller->maxMotorTorque, 0.0f);
    StepPhysics(2); // 0.12 s
    EXPECT_EQ(controller->maxMotorTorque, 500.0f);
    // Crossing 13 and then 26 m/s: a cut each time, the second overlapping nothing.
    for (const float speed : {13.5f, 26.5f}) {
        controller->speedVal = speed;
        controller->CalcGear();
        EXPECT_EQ(controller->maxMotorTorque, 0.0f) << speed;
        StepPhysics(6);
        EXPECT_EQ(controller->maxMotorTorque, 500.0f) << speed;
    }
    // The same gear again cuts nothing.
    controller->speedVal = 27.0f;
    controller->CalcGear();
    EXPECT_EQ(controller->maxMotorTorque, 500.0f);
}

// --- the launch push ---

TEST_F(BikeTest, TheFirstHundredStepsWithTheThrottleOpenPushHarder) {
    StepPhysics();
    EXPECT_EQ(controller->ArtificialAcceleration, MotorbikeController::kRidePush);
    controller->isRunning = true;
    int launchSteps = 0;
    for (int i = 0; i < 150; ++i) {
        // The push a step gives is the one the step before left in place.
        launchSteps += controller->ArtificialAcceleration == MotorbikeController::kLaunchPush;
        StepPhysics();
    }
    EXPECT_EQ(launchSteps, 100);
    EXPECT_EQ(controller->raceCouner, 100);
    // Never again in this run: letting go and opening the throttle again rides at 6500.
    controller->isRunning = false;
    StepPhysics(10);
    controller->isRunning = true;
    StepPhysics(10);
    EXPECT_EQ(controller->ArtificialAcceleration, MotorbikeController::kRidePush);
}

// --- upright keeping ---

struct UprightCase {
    const char* name;
    float pitch;       // degrees, negative nose up
    float comZ;        // expected centre-of-mass z after the step
    float angularDrag; // expected
    float spin;        // expected angular acceleration about x, rad/s^2
};
void PrintTo(const UprightCase& c, std::ostream* os) {
    *os << c.name;
}
// Each row starts with the centre of mass's z at 0.5 and no angular drag.
const UprightCase kUpright[] = {
    {"NoseUpAtTheLimit", -45.0f, 1.0f, 5.0f, 5.0f},
    {"NoseUpBeyond", -60.0f, 1.0f, 5.0f, 5.0f},
    {"NoseUpWithin", -44.0f, 0.0f, 2.0f, 0.0f},
    {"Level", 0.0f, 0.0f, 2.0f, 0.0f},
    {"NoseDownWithin", 49.0f, 0.0f, 2.0f, 0.0f},
    // Nose down beyond the limit only the torque: offset and drag stay as they were.
    {"NoseDownAtTheLimit", 50.0f, 0.5f, 0.0f, -5.0f},
};

class UprightTest : public BikeTest, public ::testing::WithParamInterface<UprightCase> {};

TEST_P(UprightTest, PitchBeyondTheLimitsIsPushedBack) {
    const UprightCase& c = GetParam();
    StepPhysics();
    controller->fallen = true;
    controller->com = {0.0f, -3.5f, 0.5f};
    body->angularDrag = 0.0f;
    bike.GetTransform().SetRotation(engine::Quaternion::Euler(c.pitch, 0, 0));
    body->SetAngularVelocity({});
    StepPhysics();
    EXPECT_NEAR(controller->turnAngleX, c.pitch, 1e-3f);
    EXPECT_FLOAT_EQ(controller->com.z, c.comZ);
    EXPECT_FLOAT_EQ(body->angularDrag, c.angularDrag);
    // The torque is mass-free (the drag set in the same step may take a tenth off).
    EXPECT_NEAR(body->AngularVelocity().x, c.spin * kStep, 0.012f);
    EXPECT_FLOAT_EQ(body->centerOfMass.z, controller->com.z);
}

INSTANTIATE_TEST_SUITE_P(Pitches, UprightTest, ::testing::ValuesIn(kUpright),
                         [](const auto& info) { return ParamName(info.param.name); });

// --- the first step ---

TEST_F(BikeTest, TheFirstStepMeasuresNoSpeedForABikeAtRestFarFromTheOrigin) {
    StepPhysics();
    EXPECT_NEAR(controller->speedVal, 0.0f, 1e-3f);
    EXPECT_EQ(controller->currentGear, 0);
}

TEST_F(BikeTest, TheFrontWheelVisualTurnsToTheSteeringWhileItSpins) {
    StepPhysics();
    controller->fallen = true; // the test steers and spins the wheel
    front->steerAngle = 30.0f;
    front->motorTorque = 40.0f;
    for (int i = 0; i < 60; ++i) {
        StepPhysics();
        if (i < 30)
            continue;
        // The axle (the visual's x axis) stays turned by the steering, whatever the spin.
        const Vector3 axle = controller->wheelF->GetTransform().LocalRotation() * Vector3::Right();
        ASSERT_NEAR(axle.x, std::cos(30.0f * engine::scalar::kDeg2Rad), 0.01f) << "step " << i;
        ASSERT_NEAR(axle.z, -std::sin(30.0f * engine::scalar::kDeg2Rad), 0.01f) << "step " << i;
    }
    EXPECT_GT(std::fabs(front->Rpm()), 10.0f) << "the wheel spun";
}

} // namespace
} // namespace lanefire::test
