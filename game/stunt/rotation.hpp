#pragma once
// Scenery that turns: a fixed turn every physics step.

#include "engine/core/behaviour.hpp"
#include "engine/math/vector3.hpp"

namespace game {

/// Turns its object by `speed` (Euler degrees, about its own axes) every physics step; the
/// turn per step does not scale with the step's length.
class Rotation : public engine::Behaviour {
public:
    engine::Vector3 speed{};

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnPhysicsStep() override;
};

/// The same as Rotation (scenes name either); it starts still.
class Rotate : public engine::Behaviour {
public:
    engine::Vector3 speed{};

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnPhysicsStep() override;
};

} // namespace game
