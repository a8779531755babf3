/*
 * Shared driving helpers for cars that keep to a lane: finding the player's car, freezing the
 * body's height and rotation, and steering by velocity changes. They hold no state of their own;
 * the cache, timer and steering strength belong to the caller.
 */
#include "game/vehicles/lane_driving.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/race_session.hpp"

namespace game {

engine::SceneObject* FindRunCar(engine::Engine& engine, engine::Ref<engine::SceneObject>& cache) {
    engine::SceneObject* car = cache.Get();
    if (car && car->ActiveInHierarchy())
        return car;
    car = nullptr;
    if (const RaceSession* session = engine.GetService<RaceSession>())
        car = session->PlayerCar();
    if (!car || !car->ActiveInHierarchy())
        car = engine.FindWithTag("Player");
    // A failed search stores null, so the next call searches again.
    cache = car;
    return car;
}

void HoldOnRoad(engine::RigidBody* body) {
    if (body)
        body->constraints =
            engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation;
}

void SteerAlongLane(engine::RigidBody& body, const LaneSteering& steering, float d, float forward,
                    int direction, float dt) {
    const engine::Vector3 velocity = body.Velocity();
    float side = 0.0f;
    if (d > steering.laneDelta)
        side = steering.sideAcc * dt;
    else if (d < -steering.laneDelta)
        side = -steering.sideAcc * dt;
    // With the default steering and dt 0.02, a car outside the dead zone gets 180 * 0.02 = 3.6 m/s
    // sideways; if it already moves at 5 m/s, damping takes off 0.02 * 5 * 16 = 1.6.
    body.AddForce({side - dt * velocity.x * steering.grip, 0.0f, forward},
                  engine::ForceMode::VelocityChange);
    body.SetRotation(engine::Quaternion::LookRotation(
        {velocity.x * steering.rotCoeff, 0.0f, static_cast<float>(direction)}));
}

void CountDownSteering(float& timer, float dt, float& sideAcc, float backupSideAcc) {
    if (timer <= 0.0f)
        return;
    timer -= dt;
    if (timer < 0.0f)
        sideAcc = backupSideAcc;
}

} // namespace game
