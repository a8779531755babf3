#pragma once
// The player's car: the members the race session and the profile use.

#include "engine/core/behaviour.hpp"
#include "engine/math/vector3.hpp"
#include "game/data/player_customize_data.hpp"

#include <cstdint>

namespace game {

/// The player's car. So far it holds the state the race session reads and writes across a
/// car swap and answers the session's messages; driving, lanes, hits and stopping come
/// with the car itself. Its velocity is its rigid body's when it has one.
class PlayerMovement : public engine::Behaviour {
public:
    /// The car placed at the start is this far ahead of the world origin.
    static constexpr float kStartOffset = 20.0f;

    /// The car's id and its starting and maximum stat levels (set in the scene).
    PlayerCustomizeData customizationData;

    bool isDead = false;
    bool nitroActive = false;
    bool isStopping = false;
    float playerOldSpeed = 0.0f;
    float maxSpeed = 0.0f;
    float startDistance = 0.0f;
    float distance = 0.0f;
    std::int32_t currentLane = 7;
    float nitroRatio = 0.0f;
    float keepSpeedTimer = 0.0f;
    bool _stateInNitro = false;
    bool collisionProtected = false;
    /// The start velocity of the last Reset (the body gets it too when there is one).
    engine::Vector3 resetVelocity{};

    bool PlayerIsStopping() const { return isStopping; }
    /// The body's velocity (zero without a body).
    engine::Vector3 Velocity() const;

    /// Distance 0, the car placed kStartOffset metres ahead of the origin.
    void ShiftPlayerForward();
    /// The car's body may move again.
    void OnStartPlayerRun() {}
    /// The start point becomes the car's present position.
    void RaceStarted() { startDistance = distance; }
    void OnNitroActive(bool active) { nitroActive = active; }
    /// Takes over from the car it replaces.
    void Reset(float newMaxSpeed, const engine::Vector3& startVelocity, float newStartDistance,
               std::int32_t lane);

    // Session messages.
    /// Time is up: nitro off, both gauges emptied, the car starts stopping.
    void OnTimeEnded();
    void OnStartRunning();
    void OnCollisionProtectionActivation(bool on) { collisionProtected = on; }
    void OnStartGame() {}
    void OnGameover() {}
    void PlayerIsResurrected() {}
    /// A car swapped in after the time ran out takes up the stop again; the stop itself
    /// comes with the car's driving.
    void ResumeInStoppingState() {}

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
