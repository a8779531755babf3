#include "game/vehicles/player_movement.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/level_root.hpp"
#include "game/core/player_sounds_type.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/core/track_follower.hpp"
#include "game/data/car_customizations.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/vehicles/objects_pool.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::MessageId kPlayerIsDead("PlayerIsDead");
const engine::MessageId kOnDead("OnDead");
const engine::MessageId kPlayPlayerSound("PlayPlayerSound");
const engine::MessageId kOnKnocked("OnKnocked");
const engine::MessageId kShowDrift("ShowDrift");
const engine::MessageId kActivateNitroFx("ActivateNitroFx");
const engine::MessageId kBlinkCar("BlinkCar");
const engine::MessageId kEndDraft("EndDraft");
const engine::MessageId kOnNitroActive("OnNitroActive");
const engine::MessageId kOnBackwashActive("OnBackwashActive");

constexpr std::int32_t kLastLane = LaneLayout::PLAYER_LANE_COUNT - 1;
constexpr std::int32_t kMiddleLane = LaneLayout::PLAYER_LANE_COUNT / 2;
constexpr float kLevels = static_cast<float>(PlayerCustomizeData::kMaxLevel);
/// Under a hit the forward push is cut to this share.
constexpr float kHitPushShare = 0.1f;
/// The side-collision flash sits this far ahead of the car's centre, and a metre up.
constexpr float kSideFlashForward = 1.5f;
/// A hit away from the road's edges kicks left when a draw from 1 to 100 is above this.
constexpr int kKickLeftAbove = 50;

constexpr engine::BodyConstraints kRunConstraints =
    engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation;

std::int32_t ClampLane(std::int32_t lane) {
    return std::clamp(lane, std::int32_t{0}, kLastLane);
}

/// The stat levels a car drives with, 0 to 10 each.
struct StatLevels {
    std::int32_t acceleration = 0;
    std::int32_t speed = 0;
    std::int32_t resistance = 0;
    std::int32_t nitroSpeed = 0;
};

StatLevels LevelsOf(const PlayerCustomizeData& record) {
    return {record.GetStatAmountByIndex(static_cast<int>(PlayerDataType::MaxAcceleration)),
            record.GetStatAmountByIndex(static_cast<int>(PlayerDataType::MaxSpeed)),
            record.GetStatAmountByIndex(static_cast<int>(PlayerDataType::MaxResistance)),
            record.GetStatAmountByIndex(static_cast<int>(PlayerDataType::MaxNitroSpeed))};
}
} // namespace

void PlayerMovement::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerMovement::customizationData>("customizationData");
    b.Field<&PlayerMovement::maxSpeed>("maxSpeed");
    b.Field<&PlayerMovement::currentLane>("currentLane");
    b.Field<&PlayerMovement::autoAcc>("autoAcc");
    b.Field<&PlayerMovement::nitroSpeed>("nitroSpeed");
    b.Field<&PlayerMovement::minSideAccRatio>("minSideAccRatio");
    b.Field<&PlayerMovement::maxSideAccRatio>("maxSideAccRatio");
    b.Field<&PlayerMovement::laneDelta>("laneDelta");
    b.Field<&PlayerMovement::startSideAccLane>("startSideAccLane");
    b.Field<&PlayerMovement::endSideAccLane>("endSideAccLane");
    b.Field<&PlayerMovement::sideAcc>("sideAcc");
    b.Field<&PlayerMovement::forwardAcc>("forwardAcc");
    b.Field<&PlayerMovement::forwardAccNitro>("forwardAccNitro");
    b.Field<&PlayerMovement::nitroSpeedMin>("nitroSpeedMin");
    b.Field<&PlayerMovement::nitroSpeedMax>("nitroSpeedMax");
    b.Field<&PlayerMovement::forwardAccMin>("forwardAccMin");
    b.Field<&PlayerMovement::forwardAccMax>("forwardAccMax");
    b.Field<&PlayerMovement::maxSpeedMax>("maxSpeedMax");
    b.Field<&PlayerMovement::maxSpeedMin>("maxSpeedMin");
    b.Field<&PlayerMovement::resistanceMin>("resistanceMin");
    b.Field<&PlayerMovement::resistanceMax>("resistanceMax");
    b.Field<&PlayerMovement::grip>("grip");
    b.Field<&PlayerMovement::maxSpeedInc>("maxSpeedInc");
    b.Field<&PlayerMovement::limitMaxSpeed>("limitMaxSpeed");
    b.Field<&PlayerMovement::initialMaxSpeed>("initialMaxSpeed");
    b.Field<&PlayerMovement::backwardAcc>("backwardAcc");
    b.Message<&PlayerMovement::OnStartGame>("OnStartGame");
    b.Message<&PlayerMovement::OnGameover>("OnGameover");
    b.Message<&PlayerMovement::OnTimeEnded>("OnTimeEnded");
    b.Message<&PlayerMovement::OnStartRunning>("OnStartRunning");
    b.Message<&PlayerMovement::OnDead>("OnDead");
    b.Message<&PlayerMovement::PlayerIsResurrected>("PlayerIsResurrected");
    b.Message<&PlayerMovement::OnCollisionProtectionActivation>("OnCollisionProtectionActivation");
    b.Message<&PlayerMovement::OnReset>("OnReset");
    b.Message<&PlayerMovement::ResumeInStoppingState>("ResumeInStoppingState");
    b.Message<&PlayerMovement::OnCheckpointEnter>("OnCheckpointEnter");
    b.Message<&PlayerMovement::OnLeftInput>("OnLeftInput");
    b.Message<&PlayerMovement::OnRightInput>("OnRightInput");
    b.Message<&PlayerMovement::OnUpInput>("OnUpInput");
    b.Message<&PlayerMovement::OnDownInput>("OnDownInput");
}

// --- properties ---

RaceSession* PlayerMovement::Session() const {
    return GetEngine().GetService<RaceSession>();
}

engine::RigidBody* PlayerMovement::PlayerBody() {
    if (!rb)
        rb = Object().FindComponent<engine::RigidBody>();
    return rb.Get();
}

engine::Vector3 PlayerMovement::Velocity() const {
    const engine::RigidBody* body = rb ? rb.Get() : Object().FindComponent<engine::RigidBody>();
    return body ? body->Velocity() : engine::Vector3::Zero();
}

float PlayerMovement::Speed() const {
    return Velocity().z;
}

bool PlayerMovement::PlayerIsStopping() const {
    if (isStopping)
        return true;
    const RaceSession* session = Session();
    return session && session->CarHealth() <= 0;
}

bool PlayerMovement::OnTrack() const {
    const auto* follower = dynamic_cast<const TrackFollower*>(endlessPlayer.Get());
    return follower && follower->HasCurrentToken();
}

void PlayerMovement::FindFollower() {
    for (std::size_t i = 0; i < Object().ComponentCount(); ++i) {
        engine::Component& c = Object().ComponentAt(i);
        if (dynamic_cast<TrackFollower*>(&c) && !c.IsDestroyed()) {
            endlessPlayer = &c;
            return;
        }
    }
    endlessPlayer = nullptr;
}

float PlayerMovement::GetDataFromIndex(PlayerDataType type, std::int32_t index) const {
    const float level = static_cast<float>(std::clamp(index, 0, PlayerCustomizeData::kMaxLevel));
    auto at = [level](float min, float max) { return min + (max - min) / kLevels * level; };
    switch (type) {
    case PlayerDataType::MaxAcceleration:
        return at(forwardAccMin, forwardAccMax);
    case PlayerDataType::MaxSpeed:
        return at(maxSpeedMin, maxSpeedMax);
    case PlayerDataType::MaxResistance:
        return at(resistanceMin, resistanceMax);
    case PlayerDataType::MaxNitroSpeed:
        return at(nitroSpeedMin, nitroSpeedMax);
    case PlayerDataType::MaxGrip:
        break;
    }
    return 0.0f;
}

// --- life cycle ---

void PlayerMovement::OnCreate() {
    rb = Object().FindComponent<engine::RigidBody>();
    carCust = Object().FindComponentBelow<CarCustomizations>(true);
    if (const RaceSession* session = Session()) {
        const float scale = session->CurrScaleValue();
        Object().GetTransform().SetLocalScale({scale, scale, scale});
    }
}

void PlayerMovement::ApplyStats() {
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    StatLevels levels;
    if (profile.CarList().count(customizationData.carId) != 0) {
        profile.InitPlayerData(customizationData.carId);
        levels = LevelsOf(profile.GetPlayerData(customizationData.carId));
    } else {
        // A car the profile does not list (a bare scene, a car outside the catalogue)
        // drives on its own catalogue record, raised as a car about to drive is.
        levels = LevelsOf(customizationData);
        levels.acceleration = std::max(levels.acceleration, 1);
        levels.speed = std::max(levels.speed, 1);
        levels.resistance = std::max(levels.resistance, 1);
        levels.nitroSpeed = std::max(levels.nitroSpeed, 1);
        engine::log::Info("PlayerMovement on \"{}\": the profile has no record of car {}; it "
                          "drives on its own record",
                          Object().Name(), CarIDName(customizationData.carId));
    }
    forwardAcc = GetDataFromIndex(PlayerDataType::MaxAcceleration, levels.acceleration);
    initialMaxSpeed = GetDataFromIndex(PlayerDataType::MaxSpeed, levels.speed);
    nitroSpeed = GetDataFromIndex(PlayerDataType::MaxNitroSpeed, levels.nitroSpeed);
    resistanceLevel_ = levels.resistance;
}

void PlayerMovement::OnStart() {
    ApplyStats();
    // The paint and rims chosen in the garage.
    if (CarCustomizations* dress = carCust.Get())
        dress->ApplyCustomizations(static_cast<std::int32_t>(customizationData.carId));
    else
        DressCar(Object(), nullptr, customizationData.carId);
    distance = 0.0f;
    maxSpeed = initialMaxSpeed;
    FindFollower();
    currentLane = ClampLane(currentLane);
    prevLane = currentLane;
    if (isStopping) {
        // A car swapped in after the run's time ended goes on stopping from the old car's
        // speed.
        forwardAcc = -std::abs(forwardAcc);
        if (engine::RigidBody* body = PlayerBody())
            body->SetVelocity(engine::Vector3::Forward() * playerOldSpeed);
        playerOldSpeed = 0.0f;
    }
    if (_stateInNitro)
        if (RaceSession* session = Session())
            session->ActivateNitro();
    _stateInNitro = false;
}

// --- the physics step ---

void PlayerMovement::TiltControl() {
    const InputMode mode = ReadInputMode(GetEngine());
    if (lastInputMode_ == InputMode::Tilt && mode != InputMode::Tilt)
        inputLeft = inputRight = false;
    lastInputMode_ = mode;
    switch (mode) {
    case InputMode::Tilt: {
        autoAcc = false;
        const engine::Input* input = GetEngine().GetService<engine::Input>();
        const float x = input ? input->Tilt().x : 0.0f;
        inputLeft = x < -kTiltDeadZone;
        inputRight = x > kTiltDeadZone;
        break;
    }
    case InputMode::Buttons:
        autoAcc = false;
        break;
    case InputMode::AutoAccelerate:
        autoAcc = true;
        break;
    }
}

int PlayerMovement::LaneOrder() {
    int order = 0;
    if (goOneLaneDx) {
        order = 1 - (goOneLaneSx ? 1 : 0);
        goOneLaneDx = false;
        goOneLaneSx = false;
    } else if (goOneLaneSx) {
        order = -1;
        goOneLaneSx = false;
    } else {
        order = (inputRight ? 1 : 0) + (inputLeft ? -1 : 0);
    }
    return order;
}

void PlayerMovement::ChangeLane(int order) {
    std::int32_t next = currentLane;
    if (order > 0 && currentLane < kLastLane)
        ++next;
    else if (order < 0 && currentLane > 0)
        --next;
    if (isOnLane) {
        prevLane = currentLane;
        currentLane = next;
    } else if (next == prevLane) {
        // Between lanes the car may turn back to where it came from, not start another change.
        currentLane = next;
    }
}

float PlayerMovement::SidePush(float dt, float laneOffset, float roadZ) const {
    // The steering strength ramps between two points of the road (a set-up with the two
    // the wrong way round takes the end strength from the end point on).
    const float span = endSideAccLane - startSideAccLane;
    const float along = span > 0.0f ? std::clamp((roadZ - startSideAccLane) / span, 0.0f, 1.0f)
                                    : (roadZ >= endSideAccLane ? 1.0f : 0.0f);
    const float ratio = minSideAccRatio + (maxSideAccRatio - minSideAccRatio) * along;
    if (laneOffset > laneDelta)
        return dt * sideAcc * ratio;
    if (laneOffset < -laneDelta)
        return -dt * sideAcc * ratio;
    return 0.0f;
}

float PlayerMovement::ForwardPush(float dt, float forwardVelocity) const {
    float top = maxSpeed;
    if ((nitroActive || backwashOn) && nitroRatio >= kBoostGaugeMin)
        top = nitroSpeed * kNitroFactor;
    const float limit = top / kKmhPerMs;
    // Far above the top speed (after a boost) the car slows whatever the pedals say:
    // without this a car that needs the pedal would keep a boost's speed for ever.
    float push = 0.0f;
    if ((autoAcc || inputUp) && forwardVelocity <= limit)
        push = dt * forwardAcc;
    else if (forwardVelocity >= limit + kOverSpeedMargin)
        push = dt * backwardAcc;
    // The brake withholds the push; it does not undo the slowing.
    if (inputDown && push > 0.0f)
        push = 0.0f;
    return push;
}

void PlayerMovement::OnPhysicsStep() {
    if (isDead) {
        ClampSideways();
        return;
    }
    TiltControl();
    RaceSession* session = Session();
    if ((PlayerIsStopping() && Speed() <= kStoppedInputSpeed) || !session ||
        session->GameState() != GameplayStates::Racing) {
        inputLeft = inputRight = inputUp = inputDown = false;
    }
    const int order = LaneOrder();
    engine::RigidBody* body = PlayerBody();
    // Before the follower has found the road (and without a run) the car is neither
    // steered nor pushed.
    if (body && session && OnTrack()) {
        const float dt = GetEngine().GetTime().DeltaTime();
        currentLane = ClampLane(currentLane);
        prevLane = ClampLane(prevLane);
        const engine::Vector3 position = body->Position();
        const float offset = LaneLayout::PlayerLaneX(currentLane) - position.x;
        isOnLane = std::abs(offset) < kOnLaneDistance;
        Object().Send(kShowDrift, DriftState{inputLeft, !isOnLane}, engine::Receiver::Optional);
        Object().Send(kShowDrift, DriftState{inputRight, !isOnLane}, engine::Receiver::Optional);
        ChangeLane(order);

        const float side = SidePush(dt, offset, position.z);
        const engine::Vector3 velocity = body->Velocity();
        float push = ForwardPush(dt, velocity.z);
        if (keepSpeedTimer >= 0.0f) {
            keepSpeedTimer -= dt;
            if (velocity.z <= maxSpeed / kKmhPerMs)
                push = dt * forwardAccNitro;
            if (keepSpeedTimer < 0.0f)
                keepSpeedTimer = -1.0f;
        }
        if (timeLostForHit >= 0.0f) {
            timeLostForHit -= dt;
            push *= kHitPushShare;
            if (timeLostForHit < 0.0f)
                timeLostForHit = -1.0f;
        }
        body->AddForce({side - dt * velocity.x * grip, 0.0f, push},
                       engine::ForceMode::VelocityChange);
        maxSpeed = std::min(maxSpeed + dt * maxSpeedInc, limitMaxSpeed);

        // The car leans into its sideways motion: it is turned only here.
        const float vx = body->Velocity().x;
        body->SetRotation(
            engine::Quaternion::Euler(std::abs(vx) * rotCoeff.x, vx * rotCoeff.y, vx * rotCoeff.z));
    }
    if (PlayerIsStopping() && Speed() < kStopForGoodBelow) {
        StopForGood();
        return;
    }
    ClampSideways();
    prevVel = Velocity();
}

void PlayerMovement::ClampSideways() {
    engine::Transform& t = Object().GetTransform();
    engine::Vector3 p = t.Position();
    if (std::abs(p.x) > MAX_XVAL) {
        p.x = std::clamp(p.x, -MAX_XVAL, MAX_XVAL);
        t.SetPosition(p);
    }
    // The road's edges are walls: the coming world step may take the car up to them, not
    // past them, so the car is inside them whenever it is drawn.
    engine::RigidBody* body = PlayerBody();
    const float dt = GetEngine().GetTime().FixedStep();
    if (!body || dt <= 0.0f)
        return;
    engine::Vector3 v = body->Velocity();
    const float reach = p.x + v.x * dt;
    if (reach > MAX_XVAL || reach < -MAX_XVAL) {
        v.x = (std::clamp(reach, -MAX_XVAL, MAX_XVAL) - p.x) / dt;
        body->SetVelocity(v);
    }
}

void PlayerMovement::StopForGood() {
    isStopping = false;
    forwardAcc = std::abs(forwardAcc);
    if (engine::RigidBody* body = PlayerBody()) {
        body->SetVelocity(engine::Vector3::Zero());
        FreezeBody();
    }
    // A notice for whoever listens on the level: a level without listeners is no fault.
    if (const LevelRoot* level = GetEngine().GetService<LevelRoot>())
        level->Root().Broadcast(kPlayerIsDead, engine::Receiver::Optional);
    Object().Send(kOnDead);
    const float metres = std::isfinite(distance) ? std::clamp(distance, 0.0f, 2.0e9f) : 0.0f;
    PlayerDataPersistant::Instance().SetBestMeters(static_cast<std::int32_t>(metres));
    isDead = true;
    // The session replaces this car with a fresh one; it is destroyed at the end of the frame.
    if (RaceSession* session = Session())
        session->BackToDefaultCar();
}

// --- the frame step ---

void PlayerMovement::OnFrame() {
    // Contacts of the world step may have pushed the car beyond the edges.
    ClampSideways();
    if (firstFrame) {
        firstFrame = false;
        return;
    }
    RaceSession* session = Session();
    if ((session && session->GamePlayStarted()) || PlayerIsStopping())
        distance = Object().GetTransform().Position().z - startDistance.z;
    const bool wrong = session && session->IsInWrongDirection(CurrLaneTraffic());
    if (wrong != _wrongDir) {
        _wrongDir = wrong;
        if (session)
            session->ShowWrongLaneSign(wrong);
    }
    if (collisionProtectionTimer >= 0.0f) {
        collisionProtectionTimer -= TimeManager::Instance()->MasterSource().DeltaTime();
        if (collisionProtectionTimer < 0.0f)
            OnCollisionProtectionActivation(false);
    }
}

// --- hits ---

float PlayerMovement::HitSlowDown() {
    // The more resistant the car, the shorter the slow-down: resistanceMax at level 0,
    // resistanceMin at level 10.
    return resistanceMin + resistanceMax -
           GetDataFromIndex(PlayerDataType::MaxResistance, resistanceLevel_);
}

void PlayerMovement::Kick(engine::RigidBody& body) {
    // The impulse pushes the car one way and the lane order steers it back the other way;
    // at the road's edges the push is always towards the edge.
    bool kickLeft = false;
    if (currentLane <= 0)
        kickLeft = true;
    else if (currentLane >= kLastLane)
        kickLeft = false;
    else
        kickLeft = GetEngine().Rng().Range(1, 101) > kKickLeftAbove;
    body.AddForce(engine::Vector3::Right() * (kickLeft ? -kHitImpulse : kHitImpulse),
                  engine::ForceMode::Impulse);
    if (kickLeft)
        goOneLaneDx = true;
    else
        goOneLaneSx = true;
}

void PlayerMovement::OnCollisionEnter(const engine::Collision& collision) {
    const float now = TimeManager::Instance()->MasterSource().TotalTime();
    lastCollisionTime = now;
    // A car stopped for good takes no more hits: traffic running into it costs nothing.
    if (isDead)
        return;
    // The road under the car is no hit: a new piece of it coming under the wheels touches
    // the car from below, and would otherwise halve its speed at every joint.
    if (TouchesFromBelowOnly(collision))
        return;
    // Road works give way: the closure the car ran into flies off the road, so that the car
    // is slowed by the hit but never wedged against a cone or a board.
    for (engine::SceneObject* o = collision.object; o; o = o->GetTransform().Parent())
        if (o->CompareTag("Obstacle")) {
            o->Send(kOnKnocked, prevVel, engine::Receiver::Optional);
            break;
        }
    // At most one hit per second of game time. A clock that went back (restarted) lets the
    // next hit through.
    const float since = now - avoidFrequentCollisionTime;
    if (avoidFrequentCollisionTime >= 0.0f && since >= 0.0f && since < kHitInterval)
        return;

    Object().Send(kEndDraft, engine::Receiver::Optional);
    const engine::SceneObject* body =
        collision.rigidbody ? &collision.rigidbody->Object() : collision.object;
    const bool traffic = (collision.object && collision.object->CompareTag("Traffic")) ||
                         (body && body->CompareTag("Traffic"));
    RaceSession* session = Session();
    if (traffic) {
        if (session) {
            const GameMode mode = session->RunMode();
            if (mode != GameMode::FreeRide && mode != GameMode::Multi && !IsCollisionProtected())
                session->SetCarHealth(session->CarHealth() - 1);
        }
        Blink();
    }
    engine::Transform& t = Object().GetTransform();
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        if (pool->PoolOf(ObjectType::SideCollision))
            pool->RequestEffect(t, t.Forward() * kSideFlashForward + t.Up(),
                                ObjectType::SideCollision, true);
    Object().Send(kPlayPlayerSound, PlayerSoundsType::Hit, engine::Receiver::Optional);

    avoidFrequentCollisionTime = now;
    engine::RigidBody* own = PlayerBody();
    if (own)
        own->SetVelocity(prevVel * speedReductionHit);
    timeLostForHit = HitSlowDown();
    if (own)
        Kick(*own);
}

bool PlayerMovement::TouchesFromBelowOnly(const engine::Collision& collision) {
    if (collision.rigidbody || collision.ContactCount() == 0)
        return false;
    for (std::size_t i = 0; i < collision.ContactCount(); ++i)
        if (std::abs(collision.GetContact(i).normal.y) < kSurfaceNormalY)
            return false;
    return true;
}

void PlayerMovement::Blink() {
    Object().Send(kBlinkCar, engine::Receiver::Optional);
}

void PlayerMovement::ActivateCollisionSparks(const engine::Vector3& point) {
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->RequestEffectInPoint(point, engine::Vector3::Zero(), ObjectType::Sparks);
}

void PlayerMovement::ActivateSideCollisionEffect(const engine::Vector3& /*point*/, bool rightSide) {
    engine::Transform& t = Object().GetTransform();
    const engine::Vector3 offset = rightSide ? t.Up() - t.Right() : t.Up() + t.Right();
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->RequestEffect(t, offset, ObjectType::SideCollision, true);
}

// --- nitro and protection ---

void PlayerMovement::NitroFx(bool on) {
    Object().Send(kActivateNitroFx, on, engine::Receiver::Optional);
}

void PlayerMovement::OnNitroActive(bool active) {
    if (backwashOn)
        RemovePreviousEffects();
    const bool wasActive = nitroActive;
    nitroActive = active;
    if (active) {
        nitroRatio = 1.0f;
        NitroFx(true);
        Object().Send(kOnNitroActive, true, engine::Receiver::Optional);
        return;
    }
    nitroRatio = 0.0f;
    // The session says "off" every frame the control is not held: only the end of a
    // running nitro arms the protection and ends a run that nitro kept going.
    if (!wasActive)
        return;
    NitroFx(false);
    OnCollisionProtectionActivation(true);
    if (RaceSession* session = Session())
        session->EndExtendGameplay();
}

void PlayerMovement::OnBackwashActive(bool active) {
    backwashOn = active;
    nitroRatio = active ? 1.0f : 0.0f;
    if (active)
        Object().Send(kOnBackwashActive, true, engine::Receiver::Optional);
}

void PlayerMovement::RemovePreviousEffects() {
    backwashOn = false;
    nitroRatio = 0.0f;
}

void PlayerMovement::OnCollisionProtectionActivation(bool active) {
    if (active) {
        const RaceSession* session = Session();
        collisionProtectionTimer = session ? session->CollisionProtectionTime() : 1.0f;
    } else if (!nitroActive) {
        collisionProtectionTimer = -1.0f;
    }
}

// --- the run ---

void PlayerMovement::RunConstraints() {
    if (engine::RigidBody* body = PlayerBody())
        body->constraints = kRunConstraints;
}

void PlayerMovement::FreezeBody() {
    if (engine::RigidBody* body = PlayerBody())
        body->constraints = engine::BodyConstraints::FreezeAll;
}

void PlayerMovement::ShiftPlayerForward() {
    distance = 0.0f;
    Object().GetTransform().SetPosition({0.0f, 0.0f, kStartOffset});
}

void PlayerMovement::OnStartPlayerRun() {
    RunConstraints();
}

void PlayerMovement::RaceStarted() {
    startDistance = Object().GetTransform().Position();
    keepSpeedTimer = -1.0f;
}

void PlayerMovement::Reset(float initSpeed, const engine::Vector3& initRBspeed,
                           const engine::Vector3& newStartDistance, std::int32_t currLane) {
    FindFollower();
    prevLane = currentLane;
    NitroFx(false);
    RaceStarted();
    startDistance = newStartDistance;
    maxSpeed = initSpeed;
    if (engine::RigidBody* body = PlayerBody())
        body->SetVelocity(initRBspeed);
    prevVel = initRBspeed;
    currentLane = ClampLane(currLane);
}

void PlayerMovement::OnStartGame() {
    nitroActive = false;
    RemovePreviousEffects();
    inputLeft = inputRight = inputUp = inputDown = false;
    isStopping = false;
    isDead = false;
    lastCollisionTime = -1.0f;
    avoidFrequentCollisionTime = -1.0f;
    nitroRatio = 0.0f;
    // Nothing of the last run's hit carries into the new one.
    timeLostForHit = -1.0f;
    goOneLaneDx = goOneLaneSx = false;
    Object().GetTransform().SetPositionAndRotation(engine::Vector3::Zero(),
                                                   engine::Quaternion::Identity());
    if (engine::RigidBody* body = PlayerBody())
        body->SetVelocity(engine::Vector3::Forward() * kStartSpeed);
    maxSpeed = initialMaxSpeed;
    currentLane = prevLane = kMiddleLane;
    NitroFx(false);
    FreezeBody();
}

void PlayerMovement::OnGameover() {
    NitroFx(false);
    inputLeft = inputRight = inputUp = inputDown = false;
}

void PlayerMovement::OnTimeEnded() {
    if (nitroActive)
        OnNitroActive(false);
    RemovePreviousEffects();
    isStopping = true;
    if (RaceSession* session = Session())
        session->NitroEndCloseToGameOver();
}

void PlayerMovement::OnStartRunning() {
    forwardAcc = std::abs(forwardAcc);
    isStopping = false;
    NitroFx(false);
}

void PlayerMovement::PlayerIsResurrected() {
    isStopping = false;
    isDead = false;
    RunConstraints();
}

void PlayerMovement::OnReset() {
    isStopping = false;
    isDead = false;
    isOnLane = true;
    distance = 0.0f;
}

void PlayerMovement::OnCheckpointEnter() {
    if (!isStopping)
        return;
    isStopping = false;
    forwardAcc = std::abs(forwardAcc);
}

} // namespace game
