#pragma once
// A crash asset on the road: touching it blows the player's car's debris out.

#include "engine/core/behaviour.hpp"

namespace game {

/// On a trigger: when the player's car enters it, the log says "*** ASSET COLLISION ***"
/// and the car is told "PlayDebris" (its PlayerEffects plays the crash explosion).
class ExplosionActuate : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder& b);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace game
