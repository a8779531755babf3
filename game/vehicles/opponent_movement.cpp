/*
 * Steers a traffic car one physics step at a time: it draws the car to its lane's centre, pushes
 * it up to its top speed and runs down the timers of lane changes and bumps. OnReset or the road
 * works check arms a lane change; LaneChangeStep picks a target, signals, then writes the new
 * _currentLane, and the following steps steer there. Changes and kicks both weaken sideAcc for a
 * while, and backupSideAcc holds the normal value. The lane has to be set before OnReset, which
 * derives position, direction and speed from it.
 */
#include "game/vehicles/opponent_movement.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/vehicles/lane_driving.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/spawnable_object.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::MessageId kActivateShadow("ActivateShadow");

float MasterTime() {
    return TimeManager::Instance()->MasterSource().TotalTime();
}
} // namespace

// Besides the tuning values, _currentLane is the one piece of state listed here.
void OpponentMovement::Describe(engine::TypeBuilder& b) {
    b.Field<&OpponentMovement::ignoreLayers>("ignoreLayers");
    b.Field<&OpponentMovement::forwardAcc>("forwardAcc");
    b.Field<&OpponentMovement::maxSpeed>("maxSpeed");
    b.Field<&OpponentMovement::maxSpeedBackwards>("maxSpeedBackwards");
    b.Field<&OpponentMovement::grip>("grip");
    b.Field<&OpponentMovement::sideAcc>("sideAcc");
    b.Field<&OpponentMovement::laneDelta>("laneDelta");
    b.Field<&OpponentMovement::rotCoeff>("rotCoeff");
    b.Field<&OpponentMovement::arrowChangeLaneTime>("arrowChangeLaneTime");
    b.Field<&OpponentMovement::minChangeLaneDistance>("minChangeLaneDistance");
    b.Field<&OpponentMovement::maxChangeLaneDistance>("maxChangeLaneDistance");
    b.Field<&OpponentMovement::_currentLane>("_currentLane");
    b.Message<&OpponentMovement::OnReset>("OnReset");
    b.Message<&OpponentMovement::OnStartGame>("OnStartGame");
    b.Message<&OpponentMovement::OnResetVehicle>("OnResetVehicle");
    b.Message<&OpponentMovement::OnPauseChangeLaneUpdate>("OnPauseChangeLaneUpdate");
}

// --- life cycle ---

void OpponentMovement::OnCreate() {
    rb = Object().FindComponent<engine::RigidBody>();
    // Adds to whatever mask the scene set. The lane and road works rays are cast with the inverse
    // of this mask, so things on these layers do not block a lane.
    ignoreLayers =
        ignoreLayers | GetEngine().Layers().Mask({"Blocks", "Bonus", "Ignore Raycast", "Player"});
    currentMaxSpeed = maxSpeed;
    startPosition = Object().GetTransform().Position();
    // Taken before a lane change or kick overwrites sideAcc; this is the value that steering goes
    // back to.
    backupSideAcc = sideAcc;
    // The car's shape: found once, so a reset switches its colliders back on without a
    // search of the tree.
    std::vector<engine::Collider*> found;
    Object().FindComponentsBelow<engine::Collider>(found, true);
    colliders_.reserve(found.size());
    for (engine::Collider* collider : found)
        colliders_.emplace_back(collider);
    hits_.reserve(16);
}

void OpponentMovement::OnStart() {
    OnReset();
}

// --- properties ---

void OpponentMovement::SetCurrentLane(std::int32_t lane) {
    // An out-of-range lane lands on the nearest edge lane, so a step left from lane 0 stays in
    // lane 0.
    _currentLane = std::clamp(lane, 0, LaneLayout::LANE_COUNT - 1);
}

engine::SceneObject* OpponentMovement::Player() {
    return FindRunCar(GetEngine(), playerRef);
}

float OpponentMovement::CurrentDistanceFromFromPlayer() {
    const engine::SceneObject* car = Player();
    if (!car)
        return 0.0f;
    // Positive while the car is ahead of the player, negative once the player has passed it.
    return Object().GetTransform().Position().z - car->GetTransform().Position().z;
}

// --- resets ---

void OpponentMovement::ApplyConstraints() {
    HoldOnRoad(rb.Get());
}

// Makes a reused copy ready to drive. Direction and top speed are worked out first because the
// start position and velocity below are computed from them.
void OpponentMovement::OnReset() {
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    engine::Transform& t = Object().GetTransform();
    const float scale = session ? session->CurrScaleValue() : 1.0f;
    t.SetLocalScale({scale, scale, scale});

    forwardDirectionOnLane = 1;
    currentMaxSpeed = maxSpeed;
    // Without a session every lane counts as running with the road.
    if (session && session->IsInWrongDirection(_currentLane)) {
        forwardDirectionOnLane = -1;
        currentMaxSpeed = maxSpeedBackwards;
    }
    prevLane = _currentLane;

    // At the default 150 km/h this is about 41.7 m/s; at 15 km/h, on a wrong-direction lane, about
    // 4.2 m/s.
    const float speed = currentMaxSpeed * kKmhToMs;
    const engine::Vector3 at = t.Position();
    t.SetPosition({LaneLayout::TrafficLaneX(_currentLane), at.y,
                   at.z + speed * GetEngine().GetTime().FixedStep()});
    if (engine::RigidBody* body = rb.Get()) {
        body->SetVelocity({0.0f, 0.0f, speed * static_cast<float>(forwardDirectionOnLane)});
        body->useGravity = false;
    }

    // Exactly -1 means "not bumped since the reset"; OnCollisionEnter compares with that value.
    lastCollisionTime = -1.0f;
    backCollisionTime = -1.0f;
    heldByRoadWorks_ = false;
    for (const engine::Ref<engine::Collider>& collider : colliders_)
        if (engine::Collider* c = collider.Get())
            c->SetEnabled(true);
    // The largest float, so that the first driving step's distance replaces it.
    minPlayerDistance = std::numeric_limits<float>::max();

    // Clears whatever change the copy's last use left behind; the draw below may arm a new one.
    finalTargetLane = -1;
    laneChoosen = false;
    laneAlreadyChanged = true;
    canChangeLane = false;
    // A missing session is treated as the one-way mode.
    const bool oneWay = !session || session->RunMode() == GameMode::Single;
    if (oneWay && GetEngine().Rng().Range(0, 100) > kChangeLaneDraw) {
        changeLaneDistance = GetEngine().Rng().Range(minChangeLaneDistance, maxChangeLaneDistance);
        changeLaneArrowTimer = arrowChangeLaneTime;
        laneAlreadyChanged = false;
        canChangeLane = true;
    }
    ApplyConstraints();
    Object().Broadcast(kActivateShadow, true, engine::Receiver::Optional);
}

// In OnResetVehicle this runs after OnReset and overrides its position and velocity, while the
// lane, direction and any planned change stay.
void OpponentMovement::OnStartGame() {
    lastCollisionTime = -1.0f;
    backCollisionTime = -1.0f;
    Object().GetTransform().SetPositionAndRotation(startPosition, engine::Quaternion::Identity());
    if (engine::RigidBody* body = rb.Get())
        body->SetVelocity(engine::Vector3::Zero());
    ApplyConstraints();
}

void OpponentMovement::CarDestroy(bool really) {
    if (!really)
        return;
    // A copy handed out under another kind (the online rival) goes back to its own pool.
    const SpawnableObjectType* mark = Object().FindComponent<SpawnableObjectType>();
    // A car without a mark is taken for ordinary traffic.
    const ObjectType kind = mark ? mark->type : ObjectType::TrafficVehicle;
    // The spawner lets go of the car first, while it is still in use; the pool then resets,
    // detaches and deactivates it.
    if (SpawnManager* spawner = SpawnManager::FindInstance())
        spawner->Forget(Object());
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->NotifyDestroyingParent(Object(), kind);
}

// --- driving ---

void OpponentMovement::MyFixedUpdate() {
    const float dt = GetEngine().GetTime().FixedStep();
    const engine::Vector3 position = Object().GetTransform().Position();
    if (std::fabs(position.x) > kOffRoadX) {
        // Off the road: back to the pool, which also resets the car; a pooled car has no
        // more driving to do.
        CarDestroy(true);
        return;
    }
    // Signed distance to the lane centre, positive when the centre lies at the larger x. After a
    // lane change it jumps to the new lane's offset, and that is what moves the car over.
    const float d = LaneLayout::TrafficLaneX(_currentLane) - position.x;
    if (const engine::SceneObject* car = Player())
        minPlayerDistance =
            std::min(minPlayerDistance, position.z - car->GetTransform().Position().z);
    engine::RigidBody* body = rb.Get();
    if (!body)
        return;

    const engine::Vector3 velocity = body->Velocity();
    // Pushed up to the top speed, never past it: a full push at the top speed would leave
    // every car a push (1 m/s) too fast for good. Held up by road works, it brakes as hard.
    const float top = heldByRoadWorks_ ? 0.0f : currentMaxSpeed * kKmhToMs;
    // The size of the speed, so that the same limit works in both directions; the sign comes back
    // with forwardDirectionOnLane.
    const float speed = std::fabs(velocity.z);
    const float push = dt * forwardAcc * 10.0f;
    // With a push of 1 m/s and a top of 41.7, a car at 41.2 gains only 0.5. A held car at 10 m/s
    // loses 1 per step, and at 0.4 loses just 0.4, so it comes to rest without rolling backwards.
    // A car above its top speed that is not held gets no push.
    float forward = 0.0f;
    if (speed <= top)
        forward = std::min(push, top - speed) * static_cast<float>(forwardDirectionOnLane);
    else if (heldByRoadWorks_)
        forward = -std::min(push, speed) * (velocity.z > 0.0f ? 1.0f : -1.0f);
    SteerAlongLane(*body, {sideAcc, laneDelta, grip, rotCoeff}, d, forward, forwardDirectionOnLane,
                   dt);
    // Done after the steering, so this rotation is the one that stands at the end of the step.
    if (Object().CompareTag("Bonus"))
        body->SetRotation(
            engine::Quaternion::FromToRotation(engine::Vector3::Forward(), engine::Vector3::Up()));

    // The kick and the lane change have separate timers but act on the same sideAcc.
    CountDownSteering(backCollisionTime, dt, sideAcc, backupSideAcc);
    CountDownSteering(changeLaneTime, dt, sideAcc, backupSideAcc);
    if (canChangeLane && !laneAlreadyChanged)
        LaneChangeStep(dt);
    // At 41.7 m/s a car covers about 10 m between two looks, well within the 60 m it looks ahead.
    roadWorksTimer_ -= dt;
    if (roadWorksTimer_ < 0.0f) {
        roadWorksTimer_ = kRoadWorksCheckInterval;
        // Boxed in, the car waits before the works until a neighbour lane clears.
        if (!ChangeUnderWay())
            heldByRoadWorks_ = RoadWorksAhead() && !ChangeLaneForRoadWorks();
    }
}

// A change that is planned but has no target yet does not count, so road works may still replace
// it.
bool OpponentMovement::ChangeUnderWay() const {
    return (canChangeLane && !laneAlreadyChanged && laneChoosen) || changeLaneTime > 0.0f;
}

bool OpponentMovement::RoadWorksAhead() {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    if (!physics)
        return false;
    // Low, at the height of the cones and boards.
    const engine::Vector3 origin =
        Object().GetTransform().Position() + engine::Vector3{0.0f, kRoadWorksRayHeight, 0.0f};
    // Looks the way the car drives, so a car on a wrong-direction lane looks towards lower z.
    physics->RaycastAll(origin, {0.0f, 0.0f, static_cast<float>(forwardDirectionOnLane)}, hits_,
                        kRoadWorksLookAhead, ~ignoreLayers);
    for (const engine::RaycastHit& hit : hits_) {
        // The null test keeps static shapes, which have no body, from matching a car that has no
        // body either.
        if (hit.rigidbody && hit.rigidbody == rb.Get())
            continue; // its own shape
        // Road works are groups tagged "Obstacle" of untagged cones and boards.
        for (const engine::SceneObject* o = hit.object; o; o = o->GetTransform().Parent())
            if (o->CompareTag("Obstacle"))
                return true;
        // The first hit that is not the car itself settles the answer; what comes after it in the
        // list is not examined.
        return false;
    }
    return false;
}

// Works in two stages over many steps: first it chooses a target once, then it runs the signal
// down and switches lanes when the timer passes below zero.
void OpponentMovement::LaneChangeStep(float dt) {
    // Without a player the distance is 0, which counts as near for any positive
    // changeLaneDistance.
    const bool near = CurrentDistanceFromFromPlayer() < changeLaneDistance;
    if (!(near || forceChangeLane) || changeLaneArrowTimer < 0.0f)
        return;
    engine::Random& rng = GetEngine().Rng();
    if (!laneChoosen) {
        if (!forceChangeLane) {
            const bool rightFirst = rng.Range(0, 100) > 50 || _currentLane == 0;
            finalTargetLane = CheckLaneBySide(rightFirst);
            // Lane 0 has nothing to its left; every other lane may look the other way.
            if (finalTargetLane < 0 && !(rightFirst && _currentLane == 0))
                finalTargetLane = CheckLaneBySide(!rightFirst);
            // Set before the spawner is told, because OnPauseChangeLaneUpdate cancels the change
            // of a car that has not chosen.
            laneChoosen = true;
            // The others drop changes they have not chosen yet, so two cars rarely swerve
            // into one gap; this one has chosen and keeps its change.
            if (SpawnManager* spawner = SpawnManager::FindInstance())
                spawner->OnPauseChangeLaneUpdate();
        } else {
            laneChoosen = true;
            // Gives 0 to 99. From lane 4, a draw of 10 aims at lane 5, which is off the road and
            // becomes lane 3.
            const int v = static_cast<int>(rng.Value() * 100000.0f) % 100;
            int target = v > 50 ? _currentLane - 1 : _currentLane + 1;
            // Off either edge of the road, the car moves the other way instead.
            if (target < 0)
                target = 1;
            else if (target >= LaneLayout::LANE_COUNT)
                target = LaneLayout::LANE_COUNT - 2;
            finalTargetLane = target;
        }
    }
    // Starts running once a target has been looked for, so the full signal time passes between
    // choice and move.
    changeLaneArrowTimer -= dt;
    if (changeLaneArrowTimer >= 0.0f || finalTargetLane < 0)
        return;
    forceChangeLane = false;
    changeLaneDistance = rng.Range(minChangeLaneDistance, maxChangeLaneDistance);
    laneAlreadyChanged = true;
    const int oldLane = _currentLane;
    // The old lane is kept above to measure the move: going from lane 1 to lane 3 gives 2 seconds
    // of softer steering.
    SetCurrentLane(finalTargetLane);
    // One second of softer steering per lane crossed.
    changeLaneTime = changeLaneArrowTimer = static_cast<float>(std::abs(oldLane - _currentLane));
    sideAcc = kChangeSideAcc;
}

void OpponentMovement::OnPauseChangeLaneUpdate() {
    if (laneChoosen)
        return;
    // No change happens after this until OnReset or ResetChangeLane arms one again.
    canChangeLane = false;
    laneAlreadyChanged = true;
}

// Walks outwards lane by lane and stops at the first blocked one, so a clear lane behind a blocked
// one is not reached. From lane 1 to the right with a reach of 3, lanes 2 and 3 clear and 4
// blocked give 3; lane 2 blocked gives -1.
int OpponentMovement::CheckLaneBySide(bool rightLane) {
    int target = -1;
    const int reach = GetEngine().Rng().Range(1, 5);
    const int step = rightLane ? 1 : -1;
    for (int i = 1; i <= reach; ++i) {
        const int lane = _currentLane + step * i;
        if (lane < 0 || lane >= LaneLayout::LANE_COUNT)
            break;
        const SpawnManager* spawner = SpawnManager::FindInstance();
        // Both must agree: the spawner's own view of the lane and the ray along it.
        if ((spawner && !spawner->LaneIsFree(lane)) || !CheckLaneByIndex(lane))
            break;
        target = lane;
    }
    return target;
}

bool OpponentMovement::CheckLaneByIndex(int index, float ahead) const {
    const engine::PhysicsSystem* physics = engine::PhysicsSystem::Current();
    // With no physics system to ask, the lane counts as clear.
    if (!physics)
        return true;
    // Along the target lane's centre, from a car length behind this car, so that a car
    // alongside counts as well as one ahead.
    const engine::Vector3 position = Object().GetTransform().Position();
    const engine::Vector3 origin{LaneLayout::TrafficLaneX(index), position.y + 1.0f,
                                 position.z - kLaneCheckBehind};
    engine::RaycastHit hit;
    // The ray's length includes the stretch behind the car: 6 + 50 = 56 m by default, ending 50 m
    // ahead of it.
    return !physics->Raycast(origin, engine::Vector3::Forward(), hit, kLaneCheckBehind + ahead,
                             ~ignoreLayers);
}

bool OpponentMovement::ChangeLaneForRoadWorks() {
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    // False for every lane without a session, so both neighbours then qualify.
    const auto oncoming = [&](int lane) { return session && session->IsInWrongDirection(lane); };
    // A random side goes first, so that cars meeting the same works do not all favour one lane.
    const int first = GetEngine().Rng().Range(0, 2) == 0 ? -1 : 1;
    int target = -1;
    for (int side : {first, -first}) {
        const int lane = _currentLane + side;
        // Never over into the traffic coming the other way.
        if (lane < 0 || lane >= LaneLayout::LANE_COUNT || oncoming(lane) != oncoming(_currentLane))
            continue;
        // As far along the neighbour lane as the car looks along its own.
        if (CheckLaneByIndex(lane, kRoadWorksLookAhead + kLaneCheckBehind)) {
            target = lane;
            break;
        }
    }
    if (target < 0)
        return false;
    // Has to come before the lines below: it clears the target, the chosen flag and the timer that
    // they set.
    ResetChangeLane();
    forceChangeLane = true; // no waiting for the player to come near
    // Makes LaneChangeStep skip its own choice and go straight to signalling; it also protects the
    // change from OnPauseChangeLaneUpdate.
    laneChoosen = true;
    finalTargetLane = target;
    // With the default arrow time of 1 s the car signals for 0.5 s.
    changeLaneArrowTimer = std::min(arrowChangeLaneTime, kRoadWorksSignal);
    return true;
}

// Leaves changeLaneDistance and forceChangeLane as they are.
void OpponentMovement::ResetChangeLane() {
    canChangeLane = true;
    laneAlreadyChanged = false;
    laneChoosen = false;
    finalTargetLane = -1;
    changeLaneArrowTimer = arrowChangeLaneTime;
}

// Takes effect at once, without a signal or softer steering.
void OpponentMovement::OnChangeLane(bool collDx) {
    SetCurrentLane(_currentLane + (collDx ? 1 : -1));
}

// --- bumps ---

void OpponentMovement::OnCollisionEnter(const engine::Collision& collision) {
    // Only bodies count: the road and its walls are static.
    engine::RigidBody* otherBody = collision.rigidbody;
    if (!otherBody)
        return;
    engine::SceneObject& other = otherBody->Object();
    // Bumps between traffic cars have no effect here.
    if (other.FindComponent<OpponentMovement>())
        return;
    const bool hitByPlayer = other.CompareTag("Player");
    // After a first bump, only the player can kick the car again until a reset sets the time back
    // to -1.
    if (lastCollisionTime != -1.0f && !hitByPlayer)
        return;
    const float now = MasterTime();
    if (now - lastLateralCollisionTime < kLateralRepeat && _currentLane == 0 &&
        backCollisionTime > 0.0f)
        return;
    // The timer starts at 1.5, so 0.1 s after a kick it stands at 1.4 and the bump is ignored; at
    // 0.25 s it is 1.25 and a new kick goes through.
    if (backCollisionTime >= kKickRepeatGuard)
        return;
    lastCollisionTime = lastLateralCollisionTime = now;
    // Ends any earlier kick first, so the head-on case below leaves the car with normal steering.
    backCollisionTime = -1.0f;
    sideAcc = backupSideAcc;

    engine::RigidBody* body = rb.Get();
    if (!body)
        return;
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    if (hitByPlayer && session && session->IsInWrongDirection(_currentLane)) {
        // A stop for the moment: the driving steps push the car up to speed again.
        body->SetVelocity(engine::Vector3::Zero());
        return;
    }
    backCollisionTime = kKickTime;
    // Weak enough that steering does not cancel the sideways kick straight away.
    sideAcc = kKickedSideAcc;
    const bool right = GetEngine().Rng().Range(0, 100) < 51;
    // As an impulse, its effect depends on mass: a 1000 kg body would gain 2.5 m/s sideways.
    body->AddForce({right ? kKickImpulse : -kKickImpulse, 0.0f, 0.0f}, engine::ForceMode::Impulse);
}

} // namespace game
