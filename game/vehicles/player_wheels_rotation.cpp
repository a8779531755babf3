/*
 * Rolls its object about the local x axis each physics step, by the angle that matches the
 * distance the car's body travels.
 */
#include "game/vehicles/player_wheels_rotation.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/vehicles/player_movement.hpp"

namespace game {

namespace {
constexpr float kDegreesPerRadian = 57.29578f;
}

void PlayerWheelsRotation::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerWheelsRotation::wheelRadius>("wheelRadius");
}

void PlayerWheelsRotation::OnStart() {
    if (!playerRef)
        playerRef = Object().FindComponentAbove<PlayerMovement>();
}

void PlayerWheelsRotation::OnPhysicsStep() {
    PlayerMovement* car = playerRef.Get();
    // A zero radius would divide by zero below.
    if (!car || wheelRadius <= 0.0f)
        return;
    const engine::RigidBody* body = car->PlayerBody();
    if (!body)
        return;
    const float dt = GetEngine().GetTime().DeltaTime();
    // Distance over radius is the angle in radians: 10 m/s for 0.02 s on a 0.4 m wheel gives 0.5,
    // about 28.6 degrees.
    const float degrees = dt * body->Velocity().Magnitude() / wheelRadius * kDegreesPerRadian;
    Object().GetTransform().Rotate({degrees, 0.0f, 0.0f});
}

} // namespace game
