/*
 * Rides a two-wheeled body by setting steering, brakes and torque on its wheel colliders and
 * adding forces to the body itself. A physics step runs the controls first: motoControl measures
 * speedVal from the change of position and works out a balancing steer, and motoMove applies the
 * result. The wheel visuals and mudguard then follow the colliders, CalcGear picks the gear from
 * the same speedVal, and KeepUpright corrects the pitch. maxMotorTorque carries over between
 * steps: a gear change zeroes it in a routine that later puts back the value saved at start.
 */
#include "game/stunt/motorbike_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "game/stunt/stunt_manager.hpp"

#include <cmath>

namespace game {

using engine::Vector3;

namespace {

// Euler angles come in 0 … 360; the controller works in -180 … 180.
float Signed(float degrees) {
    // One turn is taken off above 180: 350 becomes -10, while 180 itself stays 180.
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

// Without a level this is false, so a bike ridden on its own keeps its forward push and its
// upright keeping.
bool AutoRotating() {
    const StuntManager* level = StuntManager::Instance();
    return level && level->AutoRotate;
}

} // namespace

// A missing visual is allowed: the start position is then zero, and updateWheels skips the record.
WheelData::WheelData(engine::SceneObject* visual, engine::WheelCollider* collider)
    : wheelTransform(visual)
    , wheelCollider(collider)
    , wheelStartPos(visual ? visual->GetTransform().LocalPosition() : Vector3{}) {}

engine::RigidBody* MotorbikeController::Body() const {
    return rb.Get();
}

// Saves the full motor torque before a gear change can zero it, and replaces the scene's
// ArtificialAcceleration with kRidePush. currentGear starts at 1, so a bike at rest, whose gear is
// 0, begins with one short torque cut.
void MotorbikeController::OnStart() {
    speed = Vector3::Forward();
    wheels = {WheelData(wheelF.Get(), WColForward.Get()), WheelData(wheelB.Get(), WColBack.Get())};
    thisTransform = &Object();
    rb = Object().FindComponent<engine::RigidBody>();
    if (engine::RigidBody* body = rb.Get()) {
        body->SetCenterOfMass(com);
        // Measured from here, so the first step does not read the whole way from the
        // origin as one step's speed.
        prevPos = body->Position();
    }
    startSteerSensitivity = steerSensivity;
    initialMotorTorque = maxMotorTorque;
    ArtificialAcceleration = kRidePush;
}

void MotorbikeController::OnPhysicsStep() {
    engine::RigidBody* body = rb.Get();
    if (!body)
        return;
    // Applied again each step because the level and KeepUpright change com during the ride.
    body->SetCenterOfMass(com);
    const Vector3 euler = Object().GetTransform().EulerAngles();
    turnAngle = Signed(euler.z);
    turnAngleX = Signed(euler.x);
    // A fallen bike skips the lean controller, so speedVal keeps its last measured value and
    // CalcGear below sees no change of gear.
    if (!fallen) {
        MotorbikeInput raw;
        if (readKeys)
            raw = ReadKeys();
        else
            raw.acceleration = isRunning ? 1.0f : 0.0f;
        // motoControl has to run first: it refreshes speedVal, which motoMove uses to limit the
        // steering angle and to gate the push.
        motoMove(motoControl(raw));
    }
    updateWheels();
    RearMudGuardSuspension();
    CalcGear();
    if (!AutoRotating())
        KeepUpright();
    if (isRunning) {
        // The push chosen here is used by the next step's motoMove. With raceCouner at 99, 100 <=
        // 100 still holds, so the count becomes 100 with the launch push; after that the test
        // fails and kRidePush applies. Closing the throttle just holds the count here.
        if (raceCouner + 1 <= kLaunchSteps) {
            ++raceCouner;
            ArtificialAcceleration = kLaunchPush;
        } else {
            ArtificialAcceleration = kRidePush;
        }
    }
}

// Reverse overrides the throttle, while left and right held together cancel to 0. With no input
// service no key counts as held, and isRunning alone can open the throttle.
MotorbikeInput MotorbikeController::ReadKeys() const {
    MotorbikeInput in;
    const auto* input = GetEngine().GetService<engine::Input>();
    auto held = [input](engine::KeyCode k) { return input && input->GetKey(k); };
    using K = engine::KeyCode;
    in.acceleration = held(K::W) || held(K::Up) ? 1.0f : (isRunning ? 1.0f : 0.0f);
    if (held(K::Z) || held(K::Down))
        in.acceleration = -1.0f;
    if (held(K::A) || held(K::Left))
        in.steer += 1.0f;
    if (held(K::D) || held(K::Right))
        in.steer -= 1.0f;
    // Space is the full front brake alone; S spreads the braking, 0.5 front and 0.3 rear.
    in.brakeForward = held(K::Space) ? 1.0f : (held(K::S) ? 0.5f : 0.0f);
    in.brakeBack = held(K::S) ? 0.3f : 0.0f;
    return in;
}

// Balances the bike by steering: the rider's wish, the lean and its rate of change are weighted,
// summed and divided by the squared speed plus one. It also moves prevPos, prevAngle and prevSteer
// on, so a second call in the same step would measure no movement.
MotorbikeInput MotorbikeController::motoControl(const MotorbikeInput& input) {
    // Run once per physics step: the step's length is the fixed step.
    const float dt = GetEngine().GetTime().FixedStep();
    engine::RigidBody* body = rb.Get();
    if (!body || !(dt > 0.0f))
        return {prevSteer, input.acceleration, input.brakeForward, input.brakeBack};
    const Vector3 position = body->Position();
    const Vector3 v = (position - prevPos) / dt;
    prevPos = position;
    speedVal = v.Magnitude();
    const Vector3 d = speedVal > 0.00001f ? v / speedVal : Vector3{};

    // The lean: how far the bike's up axis leans across the way it is going.
    const Vector3 up = Object().GetTransform().Up();
    // The cross product is zero when the bike stands upright; its part along the travel direction
    // measures sideways lean, and pitching along the way it travels adds nothing. At rest d is
    // zero, so the lean reads 0.
    float a = Vector3::Dot(d, Vector3::Cross(up, Vector3::Up()));
    float w = (a - prevAngle) / dt;
    // Stored before the speed scaling below, so the next lean rate compares two unscaled leans.
    prevAngle = a;
    prevOmega = w;

    float s = input.steer;
    float c = input.acceleration;
    if (speedVal < lowSpeed) {
        // Slow: lean on the lean harder, open the throttle to stand up, and let the
        // rider steer less.
        const float t = speedVal / lowSpeed;
        // At 4 m/s with lowSpeed 8, t is 0.5: a lean of 0.2 becomes 0.3, the throttle gains 0.5 *
        // 3 * 0.3 = 0.45, and the rider's steering drops to a quarter. The throttle term uses the
        // lean already scaled here, so the order matters.
        a *= 2.0f - t;
        c += (1.0f - t) * 3.0f * std::fabs(a);
        s *= t * t;
        w *= t * t;
    }
    // Opposite signs mean the lean is shrinking. At 50 m/s with highSpeed 25 its rate then counts
    // double.
    if (speedVal > highSpeed && w * a < 0.0f)
        w *= speedVal / highSpeed;

    // The + 1 keeps the division defined at rest. Upright at 10 m/s, full steering gives 30 / 101,
    // about 0.3. The factor on s shrinks the rider's say as the lean grows and reaches zero near a
    // lean of 0.66.
    const float wanted =
        (s * (1.0f - 2.3f * a * a) * steerSensivity + a * controlAngle + w * controlOmega) /
        (v.SqrMagnitude() + 1.0f);
    // With a step of 0.02 s the steering can move by at most 0.2 from the last one.
    const float reach = 10.0f * dt;
    const float steer = engine::scalar::Clamp(wanted, prevSteer - reach, prevSteer + reach);
    prevSteer = steer;
    return {steer, c, input.brakeForward, input.brakeBack};
}

void MotorbikeController::motoMove(const MotorbikeInput& input) {
    if (engine::WheelCollider* front = WColForward.Get()) {
        // Above 1 m/s the steering is a fraction of maxSteerAngle; below that it is taken as
        // degrees and held within the speed, so at 0.5 m/s the wheel turns at most half a degree.
        front->steerAngle = speedVal > 1.0f
                                ? engine::scalar::Clamp(input.steer, -1.0f, 1.0f) * maxSteerAngle
                                : engine::scalar::Clamp(input.steer, -speedVal, speedVal);
        front->brakeTorque = input.brakeForward * maxForwardBrake;
    }
    if (engine::WheelCollider* back = WColBack.Get()) {
        back->brakeTorque = input.brakeBack * maxBackBrake;
        back->motorTorque = input.acceleration * maxMotorTorque;
    }
    engine::RigidBody* body = rb.Get();
    if (!body)
        return;
    // Here speed is a direction and speedVal the measured speed. The push stops at highSpeed +
    // 100, and a negative throttle turns it backwards.
    if (speedVal < highSpeed + 100.0f && !AutoRotating())
        body->AddForce(speed * (ArtificialAcceleration * input.acceleration));
    if (readKeys) {
        const auto* keys = GetEngine().GetService<engine::Input>();
        if (keys && keys->GetAxis(engine::InputAxis::Vertical) < 0.0f) {
            const Vector3 vel = body->Velocity();
            // An ArtificialBrake of 1 keeps 0.9 of the horizontal velocity per step. The vertical
            // part is left alone so braking does not slow a fall.
            const float keep = 1.0f - ArtificialBrake / 10.0f;
            body->SetVelocity({vel.x * keep, vel.y, vel.z * keep});
        }
    }
}

void MotorbikeController::updateWheels() {
    const float dt = GetEngine().GetTime().FixedStep();
    const Vector3 up = Object().GetTransform().Up();
    for (WheelData& wheel : wheels) {
        engine::SceneObject* visual = wheel.wheelTransform.Get();
        engine::WheelCollider* collider = wheel.wheelCollider.Get();
        if (!visual || !collider)
            continue;
        engine::Transform& t = visual->GetTransform();
        engine::WheelHit hit;
        if (collider->GetGroundHit(hit)) {
            Vector3 local = t.LocalPosition();
            // Works from the pivot's present height over the contact: a pivot 1.0 above it with
            // wheelRadius 0.7 drops by 0.3 and then rises by the 0.4 lift, ending 1.1 above.
            // Without contact the wheel keeps its last local position.
            local.y -= Vector3::Dot(t.Position() - hit.point, up) - wheelRadius;
            local.y += kWheelSeatLift;
            t.SetLocalPosition(local);
        }
        // Revolutions per minute times 6 are degrees per second (360 / 60): 100 rpm over 0.02 s
        // adds 12 degrees.
        wheel.rotation =
            engine::scalar::Repeat(wheel.rotation + dt * collider->Rpm() * 6.0f, 360.0f);
        // The visual turns towards the steering from the angle it shows now.
        wheel.yaw = engine::scalar::Lerp(wheel.yaw, collider->steerAngle,
                                         engine::scalar::Min(1.0f, dt * 10.0f));
        t.SetLocalRotation(engine::Quaternion::Euler(wheel.rotation, wheel.yaw, 0.0f));
    }
}

void MotorbikeController::RearMudGuardSuspension() {
    engine::SceneObject* guard = RearMudGuard.Get();
    engine::WheelCollider* back = WColBack.Get();
    const engine::SceneObject* wheel = wheelB.Get();
    if (!guard || !back || !wheel || !back->IsGrounded())
        return;
    const engine::Transform& body = Object().GetTransform();
    const Vector3 aim = body.Position() - wheel->GetTransform().Position() -
                        body.Rotation() * RearMudGuardSusOffset;
    // A near-zero aim has no direction to look along, so the guard then keeps its rotation.
    if (aim.SqrMagnitude() > 1e-8f)
        guard->GetTransform().SetRotation(engine::Quaternion::LookRotation(aim, body.Forward()));
}

void MotorbikeController::CalcGear() {
    // At 30 m/s the gear is floor(30 / 13) = 2, and revValue below becomes 4 / 13, about 0.31.
    const auto gear = static_cast<std::int32_t>(std::floor(speedVal / kGearSpeed));
    if (gear != currentGear) {
        currentGear = gear;
        StartRoutine(MotorDisengage());
    }
    revValue = std::fmod(speedVal, kGearSpeed) / kGearSpeed;
}

// Restores the torque saved at start rather than the one it found, so overlapping gear changes
// cannot leave the motor at 0. A maxMotorTorque set during the ride therefore lasts until the next
// gear change ends.
engine::Routine MotorbikeController::MotorDisengage() {
    maxMotorTorque = 0.0f;
    co_await engine::WaitSeconds{kTorqueCutSeconds};
    maxMotorTorque = initialMotorTorque;
}

void MotorbikeController::KeepUpright() {
    engine::RigidBody* body = rb.Get();
    // Shifts the centre of mass forward and raises the drag besides adding torque. The nose-down
    // branch adds torque alone, leaving com.z and the drag as they were.
    if (turnAngleX <= kNoseUpLimit) {
        com.z = 1.0f;
        body->SetCenterOfMass(com);
        body->angularDrag = 5.0f;
        body->AddTorque({kUprightAcceleration, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
    } else if (turnAngleX >= kNoseDownLimit) {
        body->AddTorque({-kUprightAcceleration, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
    } else {
        // Between the limits z is written back to 0, so a com.z set from elsewhere does not
        // survive this step; x and y are untouched.
        com.z = 0.0f;
        body->SetCenterOfMass(com);
        body->angularDrag = 2.0f;
    }
}

void MotorbikeController::Describe(engine::TypeBuilder& b) {
    // Registers the fields set in the scene; the working state is left out, since OnStart and the
    // physics steps build it.
    b.Field<&MotorbikeController::WColForward>("WColForward")
        .Field<&MotorbikeController::WColBack>("WColBack")
        .Field<&MotorbikeController::wheelF>("wheelF")
        .Field<&MotorbikeController::wheelB>("wheelB")
        .Field<&MotorbikeController::RearMudGuard>("RearMudGuard")
        .Field<&MotorbikeController::RearMudGuardSusOffset>("RearMudGuardSusOffset")
        .Field<&MotorbikeController::fallen>("fallen")
        .Field<&MotorbikeController::maxSteerAngle>("maxSteerAngle")
        .Field<&MotorbikeController::maxMotorTorque>("maxMotorTorque")
        .Field<&MotorbikeController::ArtificialAcceleration>("ArtificialAcceleration")
        .Field<&MotorbikeController::ArtificialBrake>("ArtificialBrake")
        .Field<&MotorbikeController::maxForwardBrake>("maxForwardBrake")
        .Field<&MotorbikeController::maxBackBrake>("maxBackBrake")
        .Field<&MotorbikeController::wheelRadius>("wheelRadius")
        .Field<&MotorbikeController::steerSensivity>("steerSensivity")
        .Field<&MotorbikeController::controlAngle>("controlAngle")
        .Field<&MotorbikeController::controlOmega>("controlOmega")
        .Field<&MotorbikeController::lowSpeed>("lowSpeed")
        .Field<&MotorbikeController::highSpeed>("highSpeed")
        .Field<&MotorbikeController::com>("com")
        .Field<&MotorbikeController::Exaust>("Exaust")
        .Field<&MotorbikeController::readKeys>("readKeys");
}

} // namespace game
