#pragma once
// The opponent car of the online mode: it races the player over the bet's distance and
// keeps close to it all the way.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collision.hpp"

#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
class Image;
class RigidBody;
class Sprite;
} // namespace engine

namespace game {

struct OnlineMatch;

/// The simulated opponent's car: one pooled car that drives in a traffic lane like a
/// traffic car, with its speed tied to the player's. Every physics step it takes over the
/// player's acceleration and aims at the player's speed, a little faster while it is
/// behind the lead it keeps (`keepDistance`, drawn at set-up: 6–15 m behind or 8–11 m
/// ahead) and a little slower while it is past it, never faster than `clampSpeedAt`; the
/// body's drag is higher while it is past that lead. So it stays close — and a player
/// faster than the cap pulls away. It looks ahead for traffic and moves to a free
/// neighbour lane (or slows behind it when both are taken), follows the player into its
/// lane a few seconds after they part, and never runs into the player's car from behind.
///
/// The checkpoint that ends the race sets `reached`; `multiTimer` counts the rival's race
/// time until then. Speeds named maxSpeed… and clampSpeedAt are km/h.
///
/// Messages: "OnReset", "OnStartGame", "OnResetVehicle", "OnPauseChangeLaneUpdate",
/// "OnChangeLaneEnd", "OnChangeLaneRival" (int), "PlayerIsResurrected"; sends "ActivateShadow"
/// (true, no receiver required) to its tree on every reset.
class RivalCar : public engine::Behaviour {
public:
    static constexpr float kKmhToMs = 0.2777778f;
    /// Race speeds set up by Initialize.
    static constexpr float kRaceMaxSpeed = 380.0f;
    static constexpr float kRaceForwardAcc = 15.0f;
    /// Drag of the body while the rival is past its lead, and otherwise.
    static constexpr float kDragAhead = 0.3f;
    static constexpr float kDragBehind = 0.1f;
    /// The pace correction: m/s per metre away from the kept lead, at most kMaxCatchUp.
    static constexpr float kCatchUpGain = 0.5f;
    static constexpr float kMaxCatchUp = 6.0f;
    /// The look-ahead for obstacles: from this far before the car's centre, 1 m up.
    static constexpr float kRayForward = 3.4f;
    static constexpr float kRayHeight = 1.0f;
    /// Look-ahead lengths: on an oncoming lane, above kFastSpeed, below it; at least the
    /// road covered in kLookAheadTime.
    static constexpr float kLookAheadWrongWay = 100.0f;
    static constexpr float kLookAheadFast = 15.0f;
    static constexpr float kLookAheadSlow = 4.0f;
    static constexpr float kFastSpeed = 250.0f;
    static constexpr float kLookAheadTime = 0.6f;
    /// A neighbour lane counts as free when nothing is in it from a car length behind the
    /// car to this far ahead of the look-ahead's end.
    static constexpr float kSideCheckBehind = 6.0f;
    static constexpr float kSideCheckLength = 20.0f;
    /// The rival keeps at least this far (m, centre to centre) behind the player's car in
    /// its lane, and moves into the player's lane only this far from it along the road (a
    /// car's length and a little).
    static constexpr float kPlayerGap = 9.0f;
    static constexpr float kCutInGap = 5.5f;
    /// Sideways distance under which the player's car counts as in the rival's lane, m.
    static constexpr float kSameLaneX = 2.5f;
    /// After the player's stop, a rival further than this from it (m) rejoins it.
    static constexpr float kRejoinDistance = 50.0f;
    static constexpr float kRejoinBehind = 10.0f;
    /// The rival is back on its lane's centre within this many metres.
    static constexpr float kOnLaneCentre = 0.5f;

    // --- set in the scene ---
    /// Cap of the speed taken over from the player, km/h.
    float clampSpeedAt = 300.0f;
    engine::Ref<engine::Image> playerAvatarImg;
    engine::LayerMask ignoreLayers{};
    float forwardAcc = 5.0f;
    float maxSpeed = 150.0f;
    float grip = 16.0f;
    float sideAcc = 180.0f;
    float laneDelta = 0.5f;
    float rotCoeff = 0.01f;
    float rivalRayCastTime = 0.3f;
    float minChangeLaneTimer = 3.0f;
    float maxChangeLaneTimer = 5.0f;
    float minChangeLaneDistance = 100.0f;
    float maxChangeLaneDistance = 150.0f;
    /// The rival's own car, hidden while it carries the opponent's model.
    engine::Ref<engine::SceneObject> defaultModel;

    // --- race state ---
    /// The lead over the player the rival keeps (m; negative: behind).
    float keepDistance = 10.0f;
    /// forwardAcc and maxSpeed as they were before the race speeds were set; empty once a
    /// reset has put them back.
    std::vector<float> rivalBackupValues;
    float rivalRayCastTimer = -1.0f;
    /// Moving over to another lane; cleared back on a lane's centre.
    bool isChangingLane = false;
    engine::Ref<engine::RigidBody> rb;
    /// Time left before following the player into its lane.
    float changeLaneTimer = -1.0f;
    /// The rival's race time, counted until it arrives.
    float multiTimer = 0.0f;
    /// multiTimer modulo 60.
    float timeSpent = 0.0f;
    /// The rival has passed a checkpoint (its race is over).
    bool reached = false;
    /// The opponent's model the rival carries.
    engine::Ref<engine::SceneObject> chosenCar;
    std::int32_t currentLane = 2;
    float currentMaxSpeed = 150.0f;

    // The traffic car's collision and lane-change state (a rival plans no change of its
    // own: it changes lanes only around obstacles and after the player).
    float lastCollisionTime = -1.0f;
    float backCollisionTime = -1.0f;
    float backupSideAcc = 180.0f;
    float minPlayerDistance = std::numeric_limits<float>::max();
    bool canChangeLane = false;
    bool laneAlreadyChanged = true;
    int finalTargetLane = -1;
    bool laneChoosen = false;
    float changeLaneArrowTimer = -1.0f;
    float changeLaneDistance = -1.0f;
    float changeLaneTime = -1.0f;
    bool forceChangeLane = true;
    int forwardDirectionOnLane = 1;
    engine::Vector3 startPosition{};

    // --- properties ---
    std::int32_t CurrentLane() const { return currentLane; }
    /// Clamped to the road's lanes.
    void SetCurrentLane(std::int32_t lane);
    /// The rival's z − the player's z (0 without a player).
    float CurrentDistanceFromFromPlayer();
    /// Seconds since the set-up, whether or not the rival has arrived.
    float RaceClock() const { return raceClock_; }

    // --- operations ---
    /// Prepares a race: the opponent's avatar and car model `obj` (none: the rival's own
    /// car), a lead drawn, the race speeds, traffic lane `lane`.
    void SetupCar(engine::SceneObject* obj, std::int32_t lane,
                  const engine::AssetRef<engine::Sprite>& sp);
    /// Backs up its own speeds (unless a backup is already held) and sets the race speeds.
    void Initialize();
    void SetRivalParameters(float acceleration, float maxspeed);
    /// Destroys the opponent's model it carries and shows its own car again.
    void DeleteStuffOnIt();
    /// Takes its lane's position and speed.
    void OnReset();
    /// Back to where it was made, at rest.
    void OnStartGame();
    /// Back to the pool: its own speeds again (from the backup, when one is held), reset.
    void OnResetVehicle();
    void OnPauseChangeLaneUpdate();
    void ResetChangeLane();
    /// One lane right (`collDx`) or left, within the road.
    void OnChangeLane(bool collDx);
    void OnChangeLaneEnd() { isChangingLane = false; }
    /// Moves `deltaLane` lanes over (within the road).
    void OnChangeLaneRival(std::int32_t deltaLane);
    void EndChangeLane() { sideAcc = backupSideAcc; }
    /// The player races on after a stop: a rival that has run off beyond kRejoinDistance
    /// comes back 10 m behind it, in a lane of its own, at its pace.
    void PlayerIsResurrected();
    /// The player has finished: writes both cars' times over the race distance into
    /// `match` (the rival's projected from its gap when it has not arrived yet).
    void RecordFinish(OnlineMatch& match);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    engine::SceneObject* Player();
    /// The forward speed of the player's body, m/s (0 without one).
    float PlayerSpeed();
    float PlayerForwardAcc();
    /// The traffic lane the player's car is in: its own count, else the nearest to it.
    std::int32_t PlayerTrafficLane(const engine::SceneObject& car) const;
    void ApplyConstraints();
    void DriveStep(float dt);
    /// Looks ahead; moves over, or holds its speed behind what is in the way.
    void ObstacleCheck();
    /// Whether traffic lane `lane` is clear from a car length behind to `ahead` metres
    /// ahead of the rival.
    bool LaneIsClear(int lane, float ahead);
    void FollowPlayerLane(float dt);
    /// Close behind the player's car in its lane.
    bool TailingPlayer();
    /// Speed and drag from the player's speed and the lead.
    void Pace();

    std::vector<engine::RaycastHit> hits_;
    float raceClock_ = 0.0f;
    /// The speed (km/h) of what blocks the rival's lane, held until the next look ahead;
    /// negative when nothing does.
    float blockedSpeed_ = -1.0f;
    engine::Ref<engine::SceneObject> playerRef_;
};

} // namespace game
