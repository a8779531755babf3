#pragma once
// The opponent car of the online mode: the member the road's checkpoints set.

#include "engine/core/behaviour.hpp"

namespace game {

/// The simulated opponent's car. So far it only holds whether it has arrived; its driving
/// comes with the rival car itself.
class RivalCar : public engine::Behaviour {
public:
    /// The rival has passed a checkpoint (its race is over).
    bool reached = false;

    static void Describe(engine::TypeBuilder& b) { b.Field<&RivalCar::reached>("reached"); }
};

} // namespace game
