#pragma once
// The stunt motorbike: a lean controller on two wheel colliders, a forward push, upright
// keeping by the centre of mass, gears with a short torque cut, and the wheel visuals.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

#include <array>
#include <cstdint>

namespace engine {
class RigidBody;
class SceneObject;
class WheelCollider;
} // namespace engine

namespace game {

/// One step's controls of the bike, all unitless.
struct MotorbikeInput {
    /// -1 … 1, positive to the left.
    float steer = 0.0f;
    /// -1 … 1: the throttle (negative reverses). The lean controller may raise it at low
    /// speed to help the bike stand up.
    float acceleration = 0.0f;
    /// 0 … 1.
    float brakeForward = 0.0f;
    /// 0 … 1.
    float brakeBack = 0.0f;
};

/// A wheel: its visual, its collider and the visual's spin.
struct WheelData {
    engine::Ref<engine::SceneObject> wheelTransform;
    engine::Ref<engine::WheelCollider> wheelCollider;
    /// The visual's local position when the record was made.
    engine::Vector3 wheelStartPos{};
    /// The visual's spin, degrees in 0 … 360.
    float rotation = 0.0f;
    /// The visual's steering, degrees (kept here: read back from the visual's Euler
    /// angles it would flip by 180 whenever the spin passes 90).
    float yaw = 0.0f;

    WheelData() = default;
    WheelData(engine::SceneObject* visual, engine::WheelCollider* collider);
};

/// The physics controller of the stunt vehicle, on the object of its rigid body.
///
/// Each physics step it measures the body's speed from its change of position, turns the
/// wanted direction, the lean and the lean rate into a steering angle (damped by speed and
/// limited in how fast it changes), drives the rear wheel and brakes both, pushes the body
/// along world +z while the throttle is open, keeps the bike upright by its centre of mass
/// and by pitch torques beyond about 45 degrees (not while the level's wall flip runs),
/// picks a gear from the speed (a gear change cuts the motor for 0.1 s), and seats and
/// spins the wheel visuals on the colliders.
///
/// The level drives it through `isRunning` (the throttle flag) and `com`; with `readKeys`
/// it also reads the desktop keys itself (W or Up throttle, Z or Down reverse, A/D or the
/// arrows steer, Space and S brake), for a bike ridden without a level's controls.
class MotorbikeController : public engine::Behaviour {
public:
    /// Speed per gear, m/s: gear = floor(speed / kGearSpeed).
    static constexpr float kGearSpeed = 13.0f;
    /// How long a gear change cuts the motor, s.
    static constexpr float kTorqueCutSeconds = 0.1f;
    /// The push at full throttle, N: while riding, and for the first kLaunchSteps steps
    /// with the throttle open in a run.
    static constexpr float kRidePush = 6500.0f;
    static constexpr float kLaunchPush = 7500.0f;
    static constexpr int kLaunchSteps = 100;
    /// Pitch limits of the upright keeping, degrees (negative: nose up), and its angular
    /// acceleration beyond them, rad/s^2.
    static constexpr float kNoseUpLimit = -45.0f;
    static constexpr float kNoseDownLimit = 50.0f;
    static constexpr float kUprightAcceleration = 5.0f;
    /// Height the wheel visual's pivot sits above where the formula seats it, m.
    static constexpr float kWheelSeatLift = 0.4f;

    // --- set in the scene ---
    engine::Ref<engine::WheelCollider> WColForward;
    engine::Ref<engine::WheelCollider> WColBack;
    engine::Ref<engine::SceneObject> wheelF;
    engine::Ref<engine::SceneObject> wheelB;
    /// Turned to follow the rear wheel.
    engine::Ref<engine::SceneObject> RearMudGuard;
    /// Subtracted (in the body's axes) when aiming the mudguard.
    engine::Vector3 RearMudGuardSusOffset{};
    /// While true no control is applied.
    bool fallen = false;
    /// Degrees.
    float maxSteerAngle = 45.0f;
    /// N m on the rear wheel at full throttle.
    float maxMotorTorque = 500.0f;
    /// The forward push at full throttle, N (6500 from the start on).
    float ArtificialAcceleration = 1000.0f;
    /// Tenths of the horizontal velocity lost per step while the "Vertical" axis is
    /// negative (desktop keys only).
    float ArtificialBrake = 0.0f;
    /// N m at full brake.
    float maxForwardBrake = 400.0f;
    float maxBackBrake = 400.0f;
    /// Seats the wheel visuals: their pivot ends up wheelRadius + kWheelSeatLift above the
    /// contact point (a visual whose pivot is its centre wants the tyre's radius less
    /// kWheelSeatLift here).
    float wheelRadius = 0.7f;
    /// Gains of the lean controller: wanted steering, lean and lean rate.
    float steerSensivity = 30.0f;
    float controlAngle = 25.0f;
    float controlOmega = 30.0f;
    /// m/s: below lowSpeed the controller helps the bike stand; above highSpeed it damps
    /// a lean that is coming back harder.
    float lowSpeed = 8.0f;
    float highSpeed = 25.0f;
    /// Centre-of-mass offset in the body's axes, applied every step.
    engine::Vector3 com{0.0f, -3.5f, 0.0f};
    /// Shown by the level while the throttle is held.
    engine::Ref<engine::SceneObject> Exaust;
    /// Reads the desktop keys itself (see the class comment). A level's vehicle leaves
    /// them to the level, whose controls own the same keys.
    bool readKeys = true;

    // --- working state ---
    /// Front, rear; made at start.
    std::array<WheelData, 2> wheels;
    engine::Ref<engine::SceneObject> thisTransform;
    engine::Ref<engine::RigidBody> rb;
    float startSteerSensitivity = 0.0f;
    float initialMotorTorque = 0.0f;
    std::int32_t currentGear = 1;
    /// Where the speed is within the gear, 0 … 1.
    float revValue = 0.0f;
    /// The body's roll and pitch, degrees in -180 … 180.
    float turnAngle = 0.0f;
    float turnAngleX = 0.0f;
    /// The throttle flag, set by the level while its throttle is held.
    bool isRunning = false;
    /// Steps with the throttle open so far in this run, up to kLaunchSteps.
    std::int32_t raceCouner = 0;
    engine::Vector3 prevPos{};
    float prevAngle = 0.0f;
    float prevOmega = 0.0f;
    /// m/s, from the change of position.
    float speedVal = 0.0f;
    float prevSteer = 0.0f;
    /// Direction of the forward push (world +z).
    engine::Vector3 speed{0.0f, 0.0f, 1.0f};

    /// The lean controller: turns the rider's controls into the step's output (steering
    /// limited to 10 × step per step from the last one).
    MotorbikeInput motoControl(const MotorbikeInput& input);
    /// Applies an output: steering, brakes, motor and the forward push.
    void motoMove(const MotorbikeInput& input);
    /// The gear from the speed; a change cuts the motor for kTorqueCutSeconds.
    void CalcGear();
    /// The body, or null before the start.
    engine::RigidBody* Body() const;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    MotorbikeInput ReadKeys() const;
    void updateWheels();
    void RearMudGuardSuspension();
    void KeepUpright();
    engine::Routine MotorDisengage();
};

} // namespace game
