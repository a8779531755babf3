/*
 * Drives the online opponent's car by tying its speed to the player's and steering it along the
 * traffic lanes. SetupCar readies a race but leaves the car where it is; OnReset then puts it in
 * its lane at the player's pace. Each physics step moves the body, looks for obstacles, works out
 * the pace and considers following the player's lane. These stages share fields: currentLane is
 * the lane steered to, isChangingLane holds off further moves, blockedSpeed_ caps the pace, and
 * currentMaxSpeed carries the pace into the next step. RecordFinish turns the clocks kept by
 * OnFrame into finish times.
 */
#include "game/vehicles/rival_car.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/ui/image.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/online_match.hpp"
#include "game/core/race_session.hpp"
#include "game/vehicles/lane_driving.hpp"
#include "game/vehicles/player_movement.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::MessageId kActivateShadow("ActivateShadow");

/// Of 100 draws, those above this put the rival behind the player.
constexpr int kBehindDraw = 50;
} // namespace

// The quoted names identify the fields and messages, so a renamed member should keep its string.
// reached and currentLane are race state rather than settings, yet they are registered too.
void RivalCar::Describe(engine::TypeBuilder& b) {
    b.Field<&RivalCar::clampSpeedAt>("clampSpeedAt");
    b.Field<&RivalCar::playerAvatarImg>("playerAvatarImg");
    b.Field<&RivalCar::ignoreLayers>("ignoreLayers");
    b.Field<&RivalCar::forwardAcc>("forwardAcc");
    b.Field<&RivalCar::maxSpeed>("maxSpeed");
    b.Field<&RivalCar::grip>("grip");
    b.Field<&RivalCar::sideAcc>("sideAcc");
    b.Field<&RivalCar::laneDelta>("laneDelta");
    b.Field<&RivalCar::rotCoeff>("rotCoeff");
    b.Field<&RivalCar::rivalRayCastTime>("rivalRayCastTime");
    b.Field<&RivalCar::minChangeLaneTimer>("minChangeLaneTimer");
    b.Field<&RivalCar::maxChangeLaneTimer>("maxChangeLaneTimer");
    b.Field<&RivalCar::minChangeLaneDistance>("minChangeLaneDistance");
    b.Field<&RivalCar::maxChangeLaneDistance>("maxChangeLaneDistance");
    b.Field<&RivalCar::defaultModel>("defaultModel");
    b.Field<&RivalCar::reached>("reached");
    b.Field<&RivalCar::currentLane>("currentLane");
    b.Message<&RivalCar::OnReset>("OnReset");
    b.Message<&RivalCar::OnStartGame>("OnStartGame");
    b.Message<&RivalCar::OnResetVehicle>("OnResetVehicle");
    b.Message<&RivalCar::OnPauseChangeLaneUpdate>("OnPauseChangeLaneUpdate");
    b.Message<&RivalCar::OnChangeLaneEnd>("OnChangeLaneEnd");
    b.Message<&RivalCar::OnChangeLaneRival>("OnChangeLaneRival");
    b.Message<&RivalCar::PlayerIsResurrected>("PlayerIsResurrected");
}

// --- life cycle ---

void RivalCar::OnCreate() {
    rb = Object().FindComponent<engine::RigidBody>();
    ignoreLayers =
        ignoreLayers | GetEngine().Layers().Mask({"Blocks", "Bonus", "Ignore Raycast", "Player"});
    // Taken here, the first backup holds the speeds the car was made with. Initialize in a later
    // SetupCar finds it and keeps it until OnResetVehicle clears it.
    Initialize();
    currentMaxSpeed = maxSpeed;
    // OnStartGame returns the car to this place, so it is read before OnStart moves the car
    // through OnReset.
    startPosition = Object().GetTransform().Position();
    backupSideAcc = sideAcc;
    hits_.reserve(16);
}

void RivalCar::OnStart() {
    OnReset();
}

void RivalCar::OnFrame() {
    const float dt = GetEngine().GetTime().DeltaTime();
    // raceClock_ goes on after the rival arrives, while multiTimer stops at reached and so holds
    // the rival's own finish time. RecordFinish needs both when the rival comes in first.
    raceClock_ += dt;
    if (reached)
        return;
    multiTimer += dt;
    timeSpent = std::fmod(multiTimer, 60.0f);
}

// --- properties ---

void RivalCar::SetCurrentLane(std::int32_t lane) {
    currentLane = std::clamp(lane, 0, LaneLayout::LANE_COUNT - 1);
}

engine::SceneObject* RivalCar::Player() {
    return FindRunCar(GetEngine(), playerRef_);
}

// The result can be negative when the car rolls backwards; OnReset and Pace both raise it to zero
// before use.
float RivalCar::PlayerSpeed() {
    const engine::SceneObject* car = Player();
    const PlayerMovement* movement = car ? car->FindComponent<PlayerMovement>() : nullptr;
    if (movement)
        return movement->Speed();
    const engine::RigidBody* body = car ? car->FindComponent<engine::RigidBody>() : nullptr;
    return body ? body->Velocity().z : 0.0f;
}

// Without a PlayerMovement the rival's present forwardAcc comes back, so Pace leaves it as it was.
float RivalCar::PlayerForwardAcc() {
    const engine::SceneObject* car = Player();
    const PlayerMovement* movement = car ? car->FindComponent<PlayerMovement>() : nullptr;
    // A stopping car's acceleration is negative; the rival still drives forward.
    return movement ? std::fabs(movement->ForwardAcceleration()) : forwardAcc;
}

// Zero also stands for a missing player and would read as side by side, so the driving code tests
// Player() before it acts on the gap.
float RivalCar::CurrentDistanceFromFromPlayer() {
    const engine::SceneObject* car = Player();
    if (!car)
        return 0.0f;
    return Object().GetTransform().Position().z - car->GetTransform().Position().z;
}

// --- set-up and resets ---

void RivalCar::Initialize() {
    // A second set-up without a reset between keeps the first backup: backing up the race
    // speeds would make the next reset keep them.
    if (rivalBackupValues.empty())
        rivalBackupValues = {forwardAcc, maxSpeed};
    maxSpeed = currentMaxSpeed = kRaceMaxSpeed;
    forwardAcc = kRaceForwardAcc;
}

// The backup is left alone, so OnResetVehicle still restores the earlier speeds. While there is a
// player, Pace replaces both values on the next physics step.
void RivalCar::SetRivalParameters(float acceleration, float maxspeed) {
    forwardAcc = acceleration;
    maxSpeed = currentMaxSpeed = maxspeed;
}

// Position and velocity are not touched here: OnReset derives them from the lane and top speed
// this method sets, so it has to come afterwards.
void RivalCar::SetupCar(engine::SceneObject* obj, std::int32_t lane,
                        const engine::AssetRef<engine::Sprite>& sp) {
    if (engine::Image* avatar = playerAvatarImg.Get()) {
        avatar->SetSprite(sp);
        // The badge the avatar sits on shows only with an avatar to show.
        engine::SceneObject* badge = avatar->Object().GetTransform().Parent();
        // When the avatar hangs directly under the rival, its parent is the car itself. Switching
        // that off would take the whole rival with it, so only the image is switched then.
        if (badge && badge != &Object())
            badge->SetActive(sp != nullptr);
        else
            avatar->Object().SetActive(sp != nullptr);
    }
    reached = false;
    multiTimer = 0.0f;
    timeSpent = 0.0f;
    raceClock_ = 0.0f;

    engine::Random& rng = GetEngine().Rng();
    // The upper bound is left out, so draws run from 0 to 99: a 51 gives a lead of -15 to -6 m, a
    // 50 gives one of 8 to 11 m.
    const int a = rng.Range(0, 100);
    keepDistance = a > kBehindDraw ? static_cast<float>(rng.Range(-15, -5))
                                   : static_cast<float>(rng.Range(8, 12));
    engine::log::Info("Keep Distance is >>>>>>>>>>>> {}", keepDistance);

    Initialize();
    // A model left from an earlier race that nobody took back goes, so that two never
    // stand in one place.
    if (chosenCar && chosenCar.Get() != obj)
        DeleteStuffOnIt();
    // DeleteStuffOnIt clears chosenCar and shows the default model, so the new model is stored,
    // and the default hidden, only after it.
    chosenCar = obj;
    SetCurrentLane(lane);
    if (engine::SceneObject* model = defaultModel.Get())
        model->SetActive(obj == nullptr);
    if (obj) {
        engine::Transform& t = obj->GetTransform();
        t.SetParent(&Object(), false);
        // The local pose is relative to the parent, so it is set after attaching; the model then
        // sits exactly on the rival at the rival's scale.
        t.SetLocalPosition(engine::Vector3::Zero());
        t.SetLocalRotation(engine::Quaternion::Identity());
        t.SetLocalScale(engine::Vector3::One());
        obj->SetActive(true);
    }
    isChangingLane = false;
    // A negative timer makes the next physics step look for obstacles at once instead of waiting
    // out rivalRayCastTime.
    rivalRayCastTimer = -1.0f;
    blockedSpeed_ = -1.0f;
    changeLaneTimer = rng.Range(minChangeLaneTimer, maxChangeLaneTimer);
}

// The handle is cleared whether or not the model still exists, so a second call merely shows the
// default model again.
void RivalCar::DeleteStuffOnIt() {
    if (engine::SceneObject* model = chosenCar.Get())
        GetEngine().Destroy(*model);
    chosenCar = nullptr;
    if (engine::SceneObject* model = defaultModel.Get())
        model->SetActive(true);
}

void RivalCar::ApplyConstraints() {
    HoldOnRoad(rb.Get());
}

// Takes x from currentLane but keeps the car's y and z, so lane and distance must be set before
// the call, as PlayerIsResurrected does.
void RivalCar::OnReset() {
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    engine::Transform& t = Object().GetTransform();
    const float scale = session ? session->CurrScaleValue() : 1.0f;
    t.SetLocalScale({scale, scale, scale});
    forwardDirectionOnLane = 1;

    // It sets off at the player's pace, not at its race top speed: a rival shot ahead at
    // 380 km/h would spend the race coming back.
    float speed = currentMaxSpeed * kKmhToMs;
    // A top speed of 380 km/h caps the start at about 105.6 m/s: a player at 50 m/s gives 50, one
    // rolling backwards gives 0. Without a player the full top speed stands. currentMaxSpeed must
    // not be negative, since std::clamp needs its bounds in order.
    if (Player())
        speed = std::clamp(PlayerSpeed(), 0.0f, speed);
    const engine::Vector3 at = t.Position();
    t.SetPosition({LaneLayout::TrafficLaneX(currentLane), at.y,
                   at.z + speed * GetEngine().GetTime().FixedStep()});
    if (engine::RigidBody* body = rb.Get()) {
        body->SetVelocity({0.0f, 0.0f, speed});
        body->useGravity = false;
    }
    lastCollisionTime = -1.0f;
    backCollisionTime = -1.0f;
    // Starting from the largest float, the first std::min in DriveStep takes the real gap.
    minPlayerDistance = std::numeric_limits<float>::max();
    finalTargetLane = -1;
    laneChoosen = false;
    // No change of its own is planned: the rival changes lanes around obstacles and after
    // the player.
    canChangeLane = false;
    laneAlreadyChanged = true;
    ApplyConstraints();
    Object().Broadcast(kActivateShadow, true, engine::Receiver::Optional);
}

void RivalCar::OnStartGame() {
    lastCollisionTime = -1.0f;
    backCollisionTime = -1.0f;
    Object().GetTransform().SetPositionAndRotation(startPosition, engine::Quaternion::Identity());
    if (engine::RigidBody* body = rb.Get()) {
        body->SetVelocity(engine::Vector3::Zero());
        body->drag = kDragBehind;
    }
    ApplyConstraints();
}

void RivalCar::OnResetVehicle() {
    isChangingLane = false;
    rivalRayCastTimer = -1.0f;
    blockedSpeed_ = -1.0f;
    // Without a backup (no set-up since the last reset) its present speeds are its own.
    if (rivalBackupValues.size() == 2) {
        // With the default settings, Initialize turned 5 and 150 into 15 and 380, and Pace may
        // have rewritten them since; the backup brings back 5 and 150.
        forwardAcc = rivalBackupValues[0];
        maxSpeed = currentMaxSpeed = rivalBackupValues[1];
    }
    // An empty backup is what lets the next Initialize save the restored speeds.
    rivalBackupValues.clear();
    // OnReset gives the car a lane position and a moving start. OnStartGame must follow it to
    // override both, leaving the car at startPosition and at rest.
    OnReset();
    OnStartGame();
}

// --- lanes ---

void RivalCar::OnPauseChangeLaneUpdate() {
    if (laneChoosen)
        return;
    canChangeLane = false;
    laneAlreadyChanged = true;
}

void RivalCar::ResetChangeLane() {
    canChangeLane = true;
    laneAlreadyChanged = false;
    laneChoosen = false;
    finalTargetLane = -1;
}

void RivalCar::OnChangeLane(bool collDx) {
    SetCurrentLane(currentLane + (collDx ? 1 : -1));
}

void RivalCar::OnChangeLaneRival(std::int32_t deltaLane) {
    const std::int32_t before = currentLane;
    SetCurrentLane(currentLane + deltaLane);
    // The flag follows the clamped lane: in the last lane a delta of 1 changes nothing, the flag
    // goes false and the obstacle looks go on.
    isChangingLane = currentLane != before;
}

// Refills hits_, so a pointer into an earlier ray cast's results must not be used after this call.
// Without a physics system every lane counts as clear.
bool RivalCar::LaneIsClear(int lane, float ahead) {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    if (!physics)
        return true;
    const engine::Vector3 position = Object().GetTransform().Position();
    // Along the lane's centre from a car length behind, so that a car alongside counts.
    const engine::Vector3 origin{LaneLayout::TrafficLaneX(lane), position.y + kRayHeight,
                                 position.z - kSideCheckBehind};
    // The ray starts 6 m back, so that length is added: an `ahead` of 24 gives a 30 m ray that
    // ends 24 m in front of the car's centre.
    physics->RaycastAll(origin, engine::Vector3::Forward(), hits_, kSideCheckBehind + ahead,
                        ~ignoreLayers);
    for (const engine::RaycastHit& hit : hits_) {
        // The body is tested for null first, so that a hit without one is never mistaken for the
        // rival and still blocks the lane.
        if (hit.rigidbody && hit.rigidbody == rb.Get())
            continue;
        if (hit.object && hit.object->FindComponentAbove<RivalCar>(true))
            continue;
        return false;
    }
    return true;
}

void RivalCar::ObstacleCheck() {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    engine::RigidBody* body = rb.Get();
    if (!physics || !body)
        return;
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    const float speed = std::fabs(body->Velocity().z);
    // At 300 km/h (83.3 m/s) the 15 m look grows to 50 m through kLookAheadTime; at 72 km/h (20
    // m/s) the 4 m look becomes 12 m. On a wrong-way lane the 100 m stand until about 167 m/s.
    float ahead = speed / kKmhToMs > kFastSpeed ? kLookAheadFast : kLookAheadSlow;
    if (session && session->IsInWrongDirection(currentLane))
        ahead = kLookAheadWrongWay;
    // Short looks at racing speed leave no time to move over: at least the road covered
    // in kLookAheadTime.
    ahead = std::max(ahead, speed * kLookAheadTime);

    const engine::Vector3 origin =
        Object().GetTransform().Position() + engine::Vector3{0.0f, kRayHeight, kRayForward};
    physics->RaycastAll(origin, engine::Vector3::Forward(), hits_, ahead, ~ignoreLayers);
    const engine::RaycastHit* blocker = nullptr;
    for (const engine::RaycastHit& hit : hits_) {
        if ((hit.rigidbody && hit.rigidbody == body) ||
            (hit.object && hit.object->FindComponentAbove<RivalCar>(true)))
            continue;
        blocker = &hit;
        break;
    }
    // Stuck behind the player in its lane while it means to be ahead: it pulls out to pass.
    const bool passPlayer = !blocker && TailingPlayer() && keepDistance > -kPlayerGap;
    // Passing is for kept leads above -9 m: with a lead of 10 the rival would stay at the 9 m gap
    // Pace holds and never get ahead, while with -12 it is content where it is.
    if (!blocker && !passPlayer) {
        blockedSpeed_ = -1.0f;
        return;
    }
    // Read before the side checks, because LaneIsClear refills the hits_ that blocker points into.
    // An oncoming or bodiless obstacle counts as standing, 0 km/h; -1 means only the player is in
    // the way, and Pace keeps that gap itself.
    const float blockerSpeed = blocker && blocker->rigidbody
                                   ? std::max(0.0f, blocker->rigidbody->Velocity().z) / kKmhToMs
                                   : (blocker ? 0.0f : -1.0f);

    const int r = GetEngine().Rng().Range(0, 100);
    // Higher lane numbers lie to the right. Lane 0 starts with the right and the last lane with
    // the left; in between the draw picks the side tried first, and the other is tried if that one
    // fails.
    const bool rightFirst =
        (r > kBehindDraw && currentLane != LaneLayout::LANE_COUNT - 1) || currentLane == 0;
    for (const int side : {rightFirst ? 1 : -1, rightFirst ? -1 : 1}) {
        const int lane = currentLane + side;
        if (lane < 0 || lane >= LaneLayout::LANE_COUNT)
            continue;
        // A neighbour lane must run the same way as the present one, so dodging an obstacle does
        // not cross between the two directions. Without a session this is not tested.
        if (session &&
            session->IsInWrongDirection(lane) != session->IsInWrongDirection(currentLane))
            continue;
        if (LaneIsClear(lane, ahead + kSideCheckLength)) {
            SetCurrentLane(lane);
            isChangingLane = true;
            blockedSpeed_ = -1.0f;
            // Past the player, it does not follow it back at once.
            changeLaneTimer = GetEngine().Rng().Range(minChangeLaneTimer, maxChangeLaneTimer);
            return;
        }
    }
    // Boxed in: it keeps behind what is in the way until a side clears.
    blockedSpeed_ = blockerSpeed;
}

std::int32_t RivalCar::PlayerTrafficLane(const engine::SceneObject& car) const {
    if (const PlayerMovement* movement = car.FindComponent<PlayerMovement>())
        return movement->CurrLaneTraffic();
    const float x = car.GetTransform().Position().x;
    std::int32_t nearest = 0;
    // The strict comparison gives a car exactly midway between two lanes the lower number.
    for (std::int32_t lane = 1; lane < LaneLayout::LANE_COUNT; ++lane)
        if (std::fabs(LaneLayout::TrafficLaneX(lane) - x) <
            std::fabs(LaneLayout::TrafficLaneX(nearest) - x))
            nearest = lane;
    return nearest;
}

void RivalCar::FollowPlayerLane(float dt) {
    const engine::SceneObject* car = Player();
    if (!car)
        return;
    const std::int32_t playerLane = PlayerTrafficLane(*car);
    if (currentLane == playerLane) {
        // Redrawn on each step spent in the same lane, so the countdown starts only when the two
        // part: a draw of 4 keeps the rival in its lane for 4 more seconds.
        changeLaneTimer = GetEngine().Rng().Range(minChangeLaneTimer, maxChangeLaneTimer);
        return;
    }
    changeLaneTimer -= dt;
    // The timer is not redrawn once it has run out, so a move refused by the checks below is tried
    // again on the next step.
    if (changeLaneTimer >= 0.0f || isChangingLane)
        return;
    // Not into the player's side, and not into traffic: it waits for room.
    if (std::fabs(CurrentDistanceFromFromPlayer()) < kCutInGap)
        return;
    const engine::RigidBody* body = rb.Get();
    const float ahead =
        std::max(kLookAheadFast, (body ? std::fabs(body->Velocity().z) : 0.0f) * kLookAheadTime);
    if (!LaneIsClear(playerLane, ahead))
        return;
    SetCurrentLane(playerLane);
    isChangingLane = true;
}

// --- driving ---

bool RivalCar::TailingPlayer() {
    const engine::SceneObject* car = Player();
    if (!car)
        return false;
    const float lead = CurrentDistanceFromFromPlayer();
    const float dx = Object().GetTransform().Position().x - car->GetTransform().Position().x;
    // Reaches 18 m back, twice the gap to be kept, so Pace starts to hold the rival off before it
    // is down to 9 m.
    return std::fabs(dx) < kSameLaneX && lead < 0.0f && lead > -2.0f * kPlayerGap;
}

// Sets the limits that DriveStep works to on the next step. Without a body or a player the last
// ones stay in force.
void RivalCar::Pace() {
    engine::RigidBody* body = rb.Get();
    if (!body || !Player())
        return;
    const float lead = CurrentDistanceFromFromPlayer();
    body->drag = lead > keepDistance ? kDragAhead : kDragBehind;
    forwardAcc = PlayerForwardAcc();

    // Close behind the player in its lane, it holds back instead of running into it.
    const float keep = TailingPlayer() ? std::min(keepDistance, -kPlayerGap) : keepDistance;
    // Faster while short of the lead it keeps, slower while past it.
    const float target = std::max(0.0f, PlayerSpeed()) +
                         std::clamp((keep - lead) * kCatchUpGain, -kMaxCatchUp, kMaxCatchUp);
    // A player at 50 m/s, a kept lead of 10 m and a present one of 4 m give 50 + 6 * 0.5 = 53 m/s,
    // or 190.8 km/h; from 12 m off, the correction stays at 6 m/s. While tailing, -9 replaces the
    // 10: at -12 the rival closes in at 1.5 m/s, at -5 it drops back at 2 m/s.
    float top = std::clamp(target / kKmhToMs, 0.0f, clampSpeedAt);
    // Zero is a real cap, for a standing obstacle, so only negative values mean no cap. It comes
    // after the catch-up, so that being short of the lead cannot push the rival into what blocks
    // it.
    if (blockedSpeed_ >= 0.0f)
        top = std::min(top, blockedSpeed_);
    maxSpeed = currentMaxSpeed = top;
}

void RivalCar::DriveStep(float dt) {
    engine::RigidBody* body = rb.Get();
    if (!body)
        return;
    const engine::Vector3 position = Object().GetTransform().Position();
    const float d = LaneLayout::TrafficLaneX(currentLane) - position.x;
    if (const engine::SceneObject* car = Player())
        minPlayerDistance =
            std::min(minPlayerDistance, position.z - car->GetTransform().Position().z);

    const float top = currentMaxSpeed * kKmhToMs;
    const float speed = std::fabs(body->Velocity().z);
    // The most the speed may change in one step: forwardAcc 15 and a 0.02 s step give 3 m/s. Below
    // the top it is cut to what is missing, so at 52 m/s with a top of 53 only 1 is added.
    const float push = dt * forwardAcc * 10.0f;
    float forward = 0.0f;
    if (speed <= top)
        forward = std::min(push, top - speed);
    else if (blockedSpeed_ >= 0.0f || top < speed - kMaxCatchUp)
        // Behind something slower, or well over its pace: it brakes as hard as it pushes
        // (a little over, the drag brings it back).
        forward = -std::min(push, speed - top);
    SteerAlongLane(*body, {sideAcc, laneDelta, grip, rotCoeff}, d, forward, forwardDirectionOnLane,
                   dt);
    CountDownSteering(backCollisionTime, dt, sideAcc, backupSideAcc);
    CountDownSteering(changeLaneTime, dt, sideAcc, backupSideAcc);
    // Clearing the flag lets obstacle looks and lane following resume, as both wait while a change
    // is under way.
    if (isChangingLane && std::fabs(d) < kOnLaneCentre)
        isChangingLane = false;
}

// The order matters: DriveStep uses the limits Pace left on the previous step, ObstacleCheck runs
// before Pace so that a new blockedSpeed_ counts at once, and FollowPlayerLane comes last so that
// it sees a move just begun and does not start a second one.
void RivalCar::OnPhysicsStep() {
    const float dt = GetEngine().GetTime().FixedStep();
    DriveStep(dt);
    rivalRayCastTimer -= dt;
    if (!isChangingLane && rivalRayCastTimer < 0.0f) {
        rivalRayCastTimer = rivalRayCastTime;
        ObstacleCheck();
    }
    Pace();
    FollowPlayerLane(dt);
}

// A rival within 50 m keeps its place and speed; only its timers, lane-change flag and block are
// cleared.
void RivalCar::PlayerIsResurrected() {
    isChangingLane = false;
    blockedSpeed_ = -1.0f;
    rivalRayCastTimer = -1.0f;
    changeLaneTimer = GetEngine().Rng().Range(minChangeLaneTimer, maxChangeLaneTimer);
    const engine::SceneObject* car = Player();
    if (!car || std::fabs(CurrentDistanceFromFromPlayer()) <= kRejoinDistance)
        return;
    const engine::Vector3 at = car->GetTransform().Position();
    // OnReset keeps this y and z but replaces x with the lane's, so the lane is chosen in between.
    // A player at z 1000 brings the rival to 990, plus one step of travel.
    Object().GetTransform().SetPositionAndRotation({0.0f, 0.0f, at.z - kRejoinBehind},
                                                   engine::Quaternion::Identity());
    // A lane beside the player's, on the side with room.
    const std::int32_t lane = PlayerTrafficLane(*car);
    SetCurrentLane(lane + (lane < LaneLayout::LANE_COUNT - 1 ? 1 : -1));
    OnReset();
}

// --- the finish ---

void RivalCar::RecordFinish(OnlineMatch& match) {
    float rivalTime = multiTimer;
    if (!reached) {
        // Still on its way: the time it needs for the gap to the line the player crossed.
        const engine::RigidBody* body = rb.Get();
        // The floor of 1 m/s keeps the division below finite for a rival that stands still or
        // rolls back.
        const float speed = std::max(1.0f, body ? body->Velocity().z : 0.0f);
        // The gap is negative for a rival behind, so subtracting it adds time: 30 m back at 60 m/s
        // with the clock at 90 s gives 90.5 s.
        rivalTime = raceClock_ - CurrentDistanceFromFromPlayer() / speed;
    }
    match.RecordFinish(raceClock_, rivalTime);
}

} // namespace game
