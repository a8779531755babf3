#pragma once
// A wheel model that turns with its car's speed.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace game {

class PlayerMovement;

/// Turns its object about its own sideways axis as a wheel of `wheelRadius` metres rolling
/// at the speed of the car above it, every physics step.
class PlayerWheelsRotation : public engine::Behaviour {
public:
    /// The nearest car up the hierarchy, found at start.
    engine::Ref<PlayerMovement> playerRef;
    float wheelRadius = 1.0f;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
};

} // namespace game
