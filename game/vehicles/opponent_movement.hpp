#pragma once
// A traffic car: holds its lane, cruises, sometimes changes lane, and is kicked aside by
// bumps.

#include "engine/core/handle.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collision.hpp"
#include "game/vehicles/spawner_stepped.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
class Collider;
class RigidBody;
} // namespace engine

namespace game {

/// Drives one pooled traffic car in a traffic lane (0 to 4): at its own top speed with
/// the road, or towards the player on the wrong-direction lanes. In the one-way mode about
/// one car in five signals and changes lane once as the player comes near. A bump from
/// anything but another traffic car kicks it sideways and leaves it barely steering for
/// 1.5 s; the player running into a car that comes the other way stops that car dead.
///
/// It is an element of the spawner's traffic list while enabled and gets its physics step
/// from the spawner (MyFixedUpdate), not from the engine. Speeds named maxSpeed… are km/h.
///
/// Messages: "OnReset", "OnStartGame", "OnResetVehicle", "OnPauseChangeLaneUpdate";
/// sends "ActivateShadow" (true, no receiver required) to its tree on every reset.
class OpponentMovement : public SpawnerStepped<OpponentMovement> {
public:
    static constexpr float kKmhToMs = 0.2777778f;
    /// A car further than this from the road's centre has left the road.
    static constexpr float kOffRoadX = 18.0f;
    /// Of 100 draws, those above this plan a lane change (19 in 100).
    static constexpr int kChangeLaneDraw = 80;
    static constexpr float kChangeSideAcc = 80.0f;
    static constexpr float kKickedSideAcc = 20.0f;
    static constexpr float kKickTime = 1.5f;
    /// A kick within 0.2 s of the last one is ignored.
    static constexpr float kKickRepeatGuard = 1.3f;
    static constexpr float kKickImpulse = 2500.0f;
    static constexpr float kLateralRepeat = 0.1f;
    /// The lane check's ray: from a car length behind the car, along the target lane.
    static constexpr float kLaneCheckBehind = 6.0f;
    static constexpr float kLaneCheckLength = 50.0f;
    /// Road works (objects tagged "Obstacle") are looked for this far ahead in the car's
    /// lane, this often; the car then signals this long before it moves over.
    static constexpr float kRoadWorksLookAhead = 60.0f;
    static constexpr float kRoadWorksCheckInterval = 0.25f;
    static constexpr float kRoadWorksSignal = 0.5f;
    static constexpr float kRoadWorksRayHeight = 0.5f;

    // --- set in the scene ---
    engine::LayerMask ignoreLayers{};
    float forwardAcc = 5.0f;
    float maxSpeed = 150.0f;
    float maxSpeedBackwards = 15.0f;
    /// Damping of sideways velocity, per second.
    float grip = 16.0f;
    /// Sideways velocity change per second towards the lane centre.
    float sideAcc = 180.0f;
    /// Dead zone around the lane centre, m.
    float laneDelta = 0.5f;
    /// Yaw from sideways velocity.
    float rotCoeff = 0.01f;
    float arrowChangeLaneTime = 1.0f;
    float minChangeLaneDistance = 100.0f;
    float maxChangeLaneDistance = 150.0f;

    // --- state ---
    float lastCollisionTime = -1.0f;
    float lastLateralCollisionTime = -1.0f;
    std::int32_t prevLane = 0;
    engine::Vector3 startPosition{};
    /// Time left of the weak steering after a kick.
    float backCollisionTime = -1.0f;
    float backupSideAcc = 180.0f;
    engine::Ref<engine::SceneObject> playerRef;
    /// +1 with the road, −1 against it.
    int forwardDirectionOnLane = 1;
    /// Smallest (car z − player z) since the last reset.
    float minPlayerDistance = std::numeric_limits<float>::max();
    bool canChangeLane = true;
    int finalTargetLane = -1;
    bool laneChoosen = false;
    float changeLaneArrowTimer = -1.0f;
    bool laneAlreadyChanged = true;
    float changeLaneDistance = -1.0f;
    /// Time left of the softer steering of a lane change.
    float changeLaneTime = -1.0f;
    /// The next change ignores the distance and moves one lane at random: a copy's first.
    bool forceChangeLane = true;
    std::int32_t _currentLane = 2;
    /// Top speed in the present direction, km/h.
    float currentMaxSpeed = 150.0f;
    engine::Ref<engine::RigidBody> rb;

    // --- properties ---
    std::int32_t CurrentLane() const { return _currentLane; }
    /// Clamped to the road's lanes.
    void SetCurrentLane(std::int32_t lane);
    std::int32_t PreviousLane() const { return prevLane; }
    void SetPreviousLane(std::int32_t lane) { prevLane = lane; }
    void SetLaneDirection(int direction) { forwardDirectionOnLane = direction; }
    engine::RigidBody* OpponentBody() const { return rb.Get(); }
    float MinDistanceFromFromPlayer() const { return minPlayerDistance; }
    /// The car's z − the player's z (0 without a player).
    float CurrentDistanceFromFromPlayer();

    // --- operations ---
    /// Takes its lane's position and speed and plans (or not) a lane change.
    void OnReset();
    /// Back to where it was made, at rest.
    void OnStartGame();
    void OnResetVehicle() {
        OnReset();
        OnStartGame();
    }
    /// One physics step of driving, run by the spawner.
    void MyFixedUpdate();
    /// Drops a lane change whose target is not chosen yet.
    void OnPauseChangeLaneUpdate();
    /// Road works ahead: a change soon, whatever the player's distance, to a clear
    /// neighbour lane running the same way. False, changing nothing, when neither is clear.
    bool ChangeLaneForRoadWorks();
    /// With `really`, back to the pool.
    void CarDestroy(bool really);
    /// Allows one more lane change.
    void ResetChangeLane();
    /// The normal steering again.
    void EndChangeLane() { sideAcc = backupSideAcc; }
    /// One lane right (`collDx`) or left, within the road.
    void OnChangeLane(bool collDx);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::SceneObject* Player();
    void LaneChangeStep(float dt);
    /// The furthest clear lane up to 1–4 lanes to one side, or −1.
    int CheckLaneBySide(bool rightLane);
    /// Whether lane `index` is clear, from a car length behind the car to `ahead` metres
    /// ahead of it, of anything the car does not ignore.
    bool CheckLaneByIndex(int index, float ahead = kLaneCheckLength) const;
    void ApplyConstraints();
    /// A change is chosen and not finished, or its softer steering still runs.
    bool ChangeUnderWay() const;
    /// The first thing ahead in the car's lane is part of road works.
    bool RoadWorksAhead();

    std::vector<engine::Ref<engine::Collider>> colliders_;
    /// Kept between looks ahead, so that looking allocates nothing.
    std::vector<engine::RaycastHit> hits_;
    float roadWorksTimer_ = 0.0f;
    /// Road works ahead and no lane to move over to: the car stops and waits.
    bool heldByRoadWorks_ = false;
};

} // namespace game
