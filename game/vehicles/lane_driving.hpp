#pragma once
// What the road's other cars (traffic and the online rival) share: finding the run's car,
// holding a traffic lane, and the body settings of a car on a lane.

#include "engine/core/handle.hpp"

namespace engine {
class Engine;
class RigidBody;
class SceneObject;
} // namespace engine

namespace game {

/// The run's car as the other cars see it: the race session's car, else the object tagged
/// "Player". `cache` keeps it while it stays active, so the search runs only after a swap.
engine::SceneObject* FindRunCar(engine::Engine& engine, engine::Ref<engine::SceneObject>& cache);

/// Height and every rotation frozen: a car on a lane only moves along the road and across.
void HoldOnRoad(engine::RigidBody* body);

/// How a car holds its traffic lane.
struct LaneSteering {
    /// Sideways velocity change per second towards the lane's centre.
    float sideAcc = 180.0f;
    /// Dead zone around the lane's centre, m.
    float laneDelta = 0.5f;
    /// Damping of sideways velocity, per second.
    float grip = 16.0f;
    /// Yaw from sideways velocity.
    float rotCoeff = 0.01f;
};

/// One physics step of `dt` on a lane whose centre lies `d` metres to the side (positive:
/// to +x): a steer towards it outside the dead zone, the sideways velocity damped, the
/// forward velocity changed by `forward`, and the body turned to face where it goes
/// (`direction` +1 with the road, −1 against it).
void SteerAlongLane(engine::RigidBody& body, const LaneSteering& steering, float d, float forward,
                    int direction, float dt);

/// Counts a timer of softer steering down; when it runs out the normal steering is back.
void CountDownSteering(float& timer, float dt, float& sideAcc, float backupSideAcc);

} // namespace game
