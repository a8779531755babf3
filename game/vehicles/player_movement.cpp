#include "game/vehicles/player_movement.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/race_session.hpp"

namespace game {

engine::Vector3 PlayerMovement::Velocity() const {
    if (auto* body = Object().FindComponent<engine::RigidBody>())
        return body->Velocity();
    return engine::Vector3::Zero();
}

void PlayerMovement::ShiftPlayerForward() {
    distance = 0.0f;
    engine::Transform& t = Object().GetTransform();
    engine::Vector3 p = t.Position();
    p.z = kStartOffset;
    t.SetPosition(p);
}

void PlayerMovement::Reset(float newMaxSpeed, const engine::Vector3& startVelocity,
                           float newStartDistance, std::int32_t lane) {
    maxSpeed = newMaxSpeed;
    startDistance = newStartDistance;
    currentLane = lane;
    resetVelocity = startVelocity;
    if (auto* body = Object().FindComponent<engine::RigidBody>())
        body->SetVelocity(startVelocity);
}

void PlayerMovement::OnTimeEnded() {
    OnNitroActive(false);
    if (RaceSession* session = GetEngine().GetService<RaceSession>())
        session->NitroEndCloseToGameOver();
    isStopping = true;
}

void PlayerMovement::OnStartRunning() {
    isStopping = false;
}

void PlayerMovement::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerMovement::customizationData>("customizationData");
    b.Field<&PlayerMovement::maxSpeed>("maxSpeed");
    b.Field<&PlayerMovement::currentLane>("currentLane");
    b.Message<&PlayerMovement::OnTimeEnded>("OnTimeEnded");
    b.Message<&PlayerMovement::OnStartRunning>("OnStartRunning");
    b.Message<&PlayerMovement::OnCollisionProtectionActivation>("OnCollisionProtectionActivation");
    b.Message<&PlayerMovement::OnStartGame>("OnStartGame");
    b.Message<&PlayerMovement::OnGameover>("OnGameover");
    b.Message<&PlayerMovement::PlayerIsResurrected>("PlayerIsResurrected");
    b.Message<&PlayerMovement::ResumeInStoppingState>("ResumeInStoppingState");
}

} // namespace game
