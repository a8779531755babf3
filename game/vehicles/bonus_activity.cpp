#include "game/vehicles/bonus_activity.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/level_root.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/spawnable_object.hpp"
#include "game/vehicles/vehicle_contact.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::MessageId kOnBonusCollected("OnBonusCollected");

float MasterTime() {
    return TimeManager::Instance()->MasterSource().TotalTime();
}
} // namespace

void BonusActivity::Describe(engine::TypeBuilder& b) {
    b.Field<&BonusActivity::nonPoolObject>("nonPoolObject");
    b.Field<&BonusActivity::bonusSpeed>("bonusSpeed");
    b.Field<&BonusActivity::verticalSpeed>("verticalSpeed");
    b.Field<&BonusActivity::coinsGiven>("coinsGiven");
    b.Field<&BonusActivity::verticalDistance>("verticalDistance");
    b.Message<&BonusActivity::ResetBonus>("ResetBonus");
    b.Message<&BonusActivity::OnChangePlayerCar>("OnChangePlayerCar");
}

void BonusActivity::OnCreate() {
    OnChangePlayerCar();
    rb = Object().FindComponent<engine::RigidBody>();
    spawnObjType = Object().FindComponent<SpawnableObjectType>();
}

void BonusActivity::OnStart() {
    startPosition = Object().GetTransform().LocalPosition();
    startTime = MasterTime();
}

void BonusActivity::OnChangePlayerCar() {
    engine::SceneObject* car = nullptr;
    if (const RaceSession* session = GetEngine().GetService<RaceSession>())
        car = session->PlayerCar();
    if (!car)
        car = GetEngine().FindWithTag("Player");
    playerRef = car;
    playerRb = car ? car->FindComponent<engine::RigidBody>() : nullptr;
    playerKinematics = car ? car->FindComponent<PlayerMovement>() : nullptr;
}

ObjectType BonusActivity::Kind() const {
    // The spawner marks every coin it places; one placed in the scene counts as a coin.
    if (const SpawnableObjectType* mark = spawnObjType.Get())
        return mark->type;
    if (const SpawnableObjectType* mark = Object().FindComponent<SpawnableObjectType>())
        return mark->type;
    return ObjectType::BonusCoin;
}

void BonusActivity::ResetBonus(std::int32_t lane) {
    engine::Transform& t = Object().GetTransform();
    engine::Vector3 p = t.Position();
    p.x = LaneLayout::TrafficLaneX(lane);
    t.SetPosition(p);
    activateSlowingDown = false;
}

void BonusActivity::MyFixedUpdate() {
    // Pooled coins wait outside the level and miss its "OnChangePlayerCar": a car gone,
    // or one without its body, is looked up again.
    if (!playerRef || !playerRef->ActiveInHierarchy() || !playerRb)
        OnChangePlayerCar();
    engine::RigidBody* body = rb.Get();
    if (!body)
        return;
    const float dt = GetEngine().GetTime().FixedStep();
    const engine::RigidBody* car = playerRb.Get();
    const float a = car ? car->Velocity().z : 0.0f;
    const float ownSpeed = bonusSpeed * kKmhToMs;
    float v = ownSpeed;
    if (activateSlowingDown) {
        const float current = body->Velocity().z;
        // At most the whole way to the target in one step: a longer step would overshoot
        // and set the coin rocking back and forth.
        const float blend = std::min(dt * kBrakeRate, 1.0f);
        v = current + blend * (std::max(a - kBrakeBelowCar, 0.0f) - current);
    }
    body->SetVelocity({0.0f, 0.0f, v});
    const PlayerMovement* driver = playerKinematics.Get();
    if (!activateSlowingDown) {
        if (driver && (driver->isDead || driver->PlayerIsStopping()))
            activateSlowingDown = true;
    } else if (a >= v && a >= ownSpeed) {
        activateSlowingDown = false;
    }
    if (verticalSpeed != 0.0f) {
        // Only the height bobs: the coin keeps the lane and the distance it has run.
        engine::Transform& t = Object().GetTransform();
        engine::Vector3 p = t.LocalPosition();
        p.y = startPosition.y +
              verticalDistance * std::sin((MasterTime() - startTime) * verticalSpeed);
        t.SetLocalPosition(p);
    }
}

void BonusActivity::OnTriggerEnter(engine::Collider& other) {
    // Two colliders of the car may enter in one step: the coin counts once.
    if (!Object().ActiveInHierarchy() || !IsPlayerCollider(other))
        return;
    engine::SceneObject& car = CarObjectOf(other);
    const ObjectType kind = Kind();
    ObjectsPool* pool = ObjectsPool::FindInstance();
    if (kind == ObjectType::BonusCoin && pool) {
        engine::Transform& at = car.GetTransform();
        pool->RequestEffect(at, at.Forward() * kBurstAhead + engine::Vector3::Up(),
                            ObjectType::PickupCoins, true);
    }
    const BonusData data{kind, coinsGiven};
    if (const LevelRoot* level = GetEngine().GetService<LevelRoot>())
        level->Root().Broadcast(kOnBonusCollected, data);
    if (nonPoolObject) {
        Object().SetActive(false);
        return;
    }
    if (SpawnManager* spawner = SpawnManager::FindInstance())
        spawner->Forget(Object());
    if (pool)
        pool->NotifyDestroyingParent(Object(), kind);
}

} // namespace game
