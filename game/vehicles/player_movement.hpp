#pragma once
// The player's car: lanes, pedals, nitro, hits and the stop at the end of a run, on the
// car's rigid body.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "game/core/car_kinematics.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/player_data_type.hpp"
#include "game/data/player_customize_data.hpp"

#include <cstdint>

namespace engine {
class RigidBody;
}

namespace game {

class CarCustomizations;
class RaceSession;

/// The player's car. It steers between the fifteen player lanes, pushes the car towards a
/// top speed from its upgrade levels (higher under nitro), slows it and kicks it aside on
/// hits, keeps it on the road, counts the distance driven and stops it for good when the
/// run's time has ended. It works on its rigid body's velocity with velocity changes and
/// impulses every physics step; during a run the body keeps its height and is turned only
/// by the car, which leans it into the lane changes.
///
/// Speeds named so (maxSpeed, nitroSpeed and their bounds) are km/h; velocities m/s.
///
/// A hit costs the run one health point in the modes that count hits, except while the
/// car is protected: while nitro is on and for CollisionProtectionTime seconds after it
/// ends, and after a fresh car comes back from a stop. At most one hit per second of game
/// time is handled.
///
/// Without a race session (a bare scene) the car never steers or pushes: there is no run
/// to drive in. Without a body it keeps its state and answers the session, but does not
/// move. Its effects (drift smoke, nitro flame, blinking, the end of a slipstream) and its
/// sounds are asked for by messages to its own object that need no receiver.
class PlayerMovement : public engine::Behaviour, public CarKinematics {
public:
    /// Above this speed (m/s) the in-race display lights its high-speed sign.
    static constexpr float HIGH_SPEED = 63.0f;
    /// The car's sideways position stays within ±MAX_XVAL metres.
    static constexpr float MAX_XVAL = 8.0f;
    /// A hit scales the velocity by this.
    static constexpr float speedReductionHit = 0.5f;
    /// The car placed at the start is this far ahead of the world origin.
    static constexpr float kStartOffset = 20.0f;
    /// km/h per m/s. Speeds are divided by it rather than multiplied by 0.2777778, so a
    /// round top speed gives its exact velocity (180 km/h is 50 m/s, not 50.000004).
    static constexpr float kKmhPerMs = 3.6f;
    /// Top speed under a boost is the nitro speed times this.
    static constexpr float kNitroFactor = 1.35f;
    /// The boosted top speed holds while the boost gauge is at least this.
    static constexpr float kBoostGaugeMin = 0.25f;
    /// The car is on its lane within this many metres of the lane's centre.
    static constexpr float kOnLaneDistance = 1.0f;
    /// A stopping car below this speed (m/s, 20 km/h) takes no more input.
    static constexpr float kStoppedInputSpeed = 5.555556f;
    /// A car whose time has ended stops for good at the first physics step below this
    /// speed (m/s).
    static constexpr float kStopForGoodBelow = 100.0f;
    /// Speed (m/s) at which a run's car sets off.
    static constexpr float kStartSpeed = 60.0f;
    /// Above the top speed by this much (m/s) the car is slowed by backwardAcc.
    static constexpr float kOverSpeedMargin = 10.0f;
    /// Hits closer together than this (s of game time) count once.
    static constexpr float kHitInterval = 1.0f;
    /// Sideways impulse of a hit, N s.
    static constexpr float kHitImpulse = 2500.0f;
    /// Device tilt (g) beyond which tilt steering turns.
    static constexpr float kTiltDeadZone = 0.1f;

    /// What the drift display is told every physics step (message "ShowDrift"), once for
    /// the left control and once for the right.
    struct DriftState {
        bool steering = false;
        bool betweenLanes = false;
    };

    // --- set in the scene ---
    /// The car's catalogue record: its carId picks the profile record of its stat levels.
    PlayerCustomizeData customizationData;

    // --- run state ---
    /// The first frame step after creation only clears this.
    bool firstFrame = true;
    /// The car's track follower (a TrackFollower component of the car), found at start.
    engine::Ref<engine::Component> endlessPlayer;
    /// Steering and pedals: the in-race display's buttons, the driving controls, tilt.
    bool inputLeft = false;
    bool inputRight = false;
    bool inputUp = false;
    bool inputDown = false;
    /// The run's time has ended and the car is coming to a stop.
    bool isStopping = false;
    /// The car has stopped for good.
    bool isDead = false;
    /// Accelerate without the pedal.
    bool autoAcc = false;
    /// Game time of the latest contact, handled or not (−1: none yet).
    float lastCollisionTime = -1.0f;
    /// Game time of the last hit handled (−1: none yet).
    float avoidFrequentCollisionTime = -1.0f;
    /// The lane the car is coming from.
    std::int32_t prevLane = 0;
    /// Distance driven in this run, m.
    float distance = 0.0f;
    /// Where the run started.
    engine::Vector3 startDistance{};
    /// Present top speed, km/h.
    float maxSpeed = 0.0f;
    bool nitroActive = false;
    /// A second boost state with nitro's top speed.
    bool backwashOn = false;
    /// The boost gauge as the car sees it: 1 on, 0 off, or the session's nitro gauge while
    /// the nitro control is held.
    float nitroRatio = 0.0f;
    /// One-shot orders to move one lane right (Dx) or left (Sx), set by a hit.
    bool goOneLaneDx = false;
    bool goOneLaneSx = false;
    /// Within kOnLaneDistance of its lane's centre.
    bool isOnLane = true;
    /// Top speed under a boost before kNitroFactor, km/h (from the profile at start).
    float nitroSpeed = 0.5f;
    /// Forward speed (m/s) handed to a swapped car that is stopping.
    float playerOldSpeed = 0.0f;
    /// The body's velocity at the end of the last physics step, m/s.
    engine::Vector3 prevVel{};
    /// Player lane, 0 to 14 (7 is the middle).
    std::int32_t currentLane = 7;
    /// While at or above 0 (s) the forward push is cut to a tenth.
    float timeLostForHit = -1.0f;
    /// The car was swapped in while nitro was on.
    bool _stateInNitro = false;
    /// While at or above 0 (s) the car is pushed back up to maxSpeed.
    float keepSpeedTimer = -1.0f;
    /// While at or above 0 (s) hits cost no health (see the class comment).
    float collisionProtectionTimer = -1.0f;
    /// The car's body, found when created.
    engine::Ref<engine::RigidBody> rb;

    // --- tuning (scene values) ---
    /// Steering strength factor at startSideAccLane and at endSideAccLane.
    float minSideAccRatio = 1.0f;
    float maxSideAccRatio = 1.0f;
    /// Dead zone around the lane's centre, m.
    float laneDelta = 0.5f;
    /// The steering strength ramps over this stretch of road (z, m).
    float startSideAccLane = 200.0f;
    float endSideAccLane = 300.0f;
    /// Sideways velocity change per second of steering, m/s².
    float sideAcc = 120.0f;
    /// Forward velocity change per second, m/s² (from the profile at start; negative while
    /// a swapped car is stopping).
    float forwardAcc = 15.0f;
    /// Forward velocity change per second while keepSpeedTimer runs, m/s².
    float forwardAccNitro = 75.0f;
    /// Stat bounds at upgrade level 0 and 10.
    float nitroSpeedMin = 120.0f;
    float nitroSpeedMax = 400.0f;
    float forwardAccMin = 15.0f;
    float forwardAccMax = 25.0f;
    float maxSpeedMax = 300.0f;
    float maxSpeedMin = 180.0f;
    /// Bounds of the slow-down after a hit, s: the most resistant car (level 10) loses
    /// resistanceMin, the least (level 0) resistanceMax.
    float resistanceMin = 0.5f;
    float resistanceMax = 0.75f;
    /// Damping of the sideways velocity, per second.
    float grip = 16.0f;
    /// Growth of maxSpeed over time (km/h per s), up to limitMaxSpeed.
    float maxSpeedInc = 0.0f;
    float limitMaxSpeed = 350.0f;
    /// Top speed at the start of a run, km/h (from the profile at start).
    float initialMaxSpeed = 150.0f;
    /// Velocity change per second when far above the top speed, m/s².
    float backwardAcc = -75.0f;
    /// Degrees of pitch, yaw and roll per m/s of sideways velocity (pitch from its size).
    static constexpr engine::Vector3 rotCoeff{0.5f, 0.8f, -0.8f};

    /// In a lane of oncoming traffic.
    bool _wrongDir = false;
    /// The car's colour, rim and sticker dresser, found when created.
    engine::Ref<CarCustomizations> carCust;

    // --- properties ---
    /// The forward (z) component of the body's velocity, m/s (0 without a body).
    float Speed() const;
    // What the car's sounds read.
    float ForwardSpeed() const override { return Speed(); }
    bool IsDead() const override { return isDead; }
    /// The body's velocity (zero without a body).
    engine::Vector3 Velocity() const;
    /// Stopping, or out of health.
    bool PlayerIsStopping() const;
    /// The traffic lane the car is in.
    std::int32_t CurrLaneTraffic() const { return currentLane / 3; }
    /// The body (looked up when missing); null without one.
    engine::RigidBody* PlayerBody();
    bool IsOnLane() const { return isOnLane; }
    /// The forward push is cut after a hit.
    bool IsOnCollisionEffect() const { return timeLostForHit >= 0.0f; }
    bool StateInNitro() const { return _stateInNitro; }
    bool WrongDirection() const { return _wrongDir; }
    float CurrentSpeed() const { return maxSpeed; }
    bool NitroActive() const { return nitroActive; }
    bool BackwashOn() const { return backwashOn; }
    float Distance() const { return distance; }
    engine::Vector3 StartDistance() const { return startDistance; }
    std::int32_t CurrentLane() const { return currentLane; }
    float ForwardAcceleration() const { return forwardAcc; }
    /// Hits cost no health now: nitro is on, or the protection time runs.
    bool IsCollisionProtected() const { return nitroActive || collisionProtectionTimer >= 0.0f; }

    // --- operations ---
    /// The stat value of upgrade level `index` (clamped to 0..10): min + (max − min) / 10 ×
    /// level with the stat's bounds; 0 for grip.
    float GetDataFromIndex(PlayerDataType type, std::int32_t index) const;
    /// Distance 0, the car placed kStartOffset metres ahead of the origin.
    void ShiftPlayerForward();
    /// The body moves in the road plane again: its height and rotations stay frozen.
    void OnStartPlayerRun();
    /// The start point becomes the car's present position.
    void RaceStarted();
    /// Takes over from the car it replaces: its top speed, velocity, start point and lane.
    void Reset(float initSpeed, const engine::Vector3& initRBspeed,
               const engine::Vector3& newStartDistance, std::int32_t currLane);
    /// Nitro on or off (any backwash ends first). Switching off a running nitro arms the
    /// protection and lets a run kept going by nitro end.
    void OnNitroActive(bool active);
    void OnBackwashActive(bool active);
    /// Ends backwash.
    void RemovePreviousEffects();
    void OnNitroUpdate(float ratio) { nitroRatio = ratio; }
    /// A car swapped in after the time ran out takes up the stop again.
    void ResumeInStoppingState() { isStopping = true; }
    /// A checkpoint passed: a stopping car drives on.
    void OnCheckpointEnter();
    /// The effects' blink.
    void Blink();
    /// A spark effect at `point`.
    void ActivateCollisionSparks(const engine::Vector3& point);
    /// A side-collision effect on the car, up and to the left (`rightSide`: to the right).
    void ActivateSideCollisionEffect(const engine::Vector3& point, bool rightSide);
    /// The display's controls, held down or released.
    void OnLeftInput(bool down) { inputLeft = down; }
    void OnRightInput(bool down) { inputRight = down; }
    void OnUpInput(bool down) { inputUp = down; }
    void OnDownInput(bool down) { inputDown = down; }

    // --- messages ---
    void OnStartGame();
    void OnGameover();
    /// Time is up: nitro off, both gauges emptied, the car starts stopping.
    void OnTimeEnded();
    void OnStartRunning();
    void OnDead() { isDead = true; }
    void PlayerIsResurrected();
    void OnCollisionProtectionActivation(bool active);
    void OnReset();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// Whether a static collider touches the car only from below or above (the road's
    /// surface): contact normals at least this upright.
    static constexpr float kSurfaceNormalY = 0.7f;
    static bool TouchesFromBelowOnly(const engine::Collision& collision);

private:
    RaceSession* Session() const;
    /// The follower has found the road.
    bool OnTrack() const;
    void FindFollower();
    /// Stats from the car's profile record (its own catalogue record when the profile does
    /// not list the car).
    void ApplyStats();
    void TiltControl();
    /// The step's lane order: −1 left, 1 right, 0 none (one-shot orders first).
    int LaneOrder();
    /// Moves the lane by the order as the lane rule allows (isOnLane is this step's).
    void ChangeLane(int order);
    /// The sideways velocity change towards the lane, outside its dead zone.
    float SidePush(float dt, float laneOffset, float roadZ) const;
    /// The forward velocity change from the pedals and the top speed.
    float ForwardPush(float dt, float forwardVelocity) const;
    void StopForGood();
    void ClampSideways();
    void NitroFx(bool on);
    float HitSlowDown();
    void Kick(engine::RigidBody& body);
    /// The body's constraints during a run.
    void RunConstraints();
    void FreezeBody();

    /// The resistance level the car started with (sets the slow-down of a hit).
    std::int32_t resistanceLevel_ = 0;
    /// The input mode of the last physics step: leaving tilt steering lets go of the
    /// steering it held.
    InputMode lastInputMode_ = InputMode::AutoAccelerate;
};

} // namespace game
