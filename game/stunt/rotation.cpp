/*
 * Turns objects by a fixed amount about their own axes on every physics step, through two
 * component types that share the same logic.
 */
#include "game/stunt/rotation.hpp"

#include "engine/core/engine.hpp"

namespace game {

void Rotation::OnPhysicsStep() {
    Object().GetTransform().Rotate(speed, engine::Space::Self);
}

void Rotation::Describe(engine::TypeBuilder& b) {
    b.Field<&Rotation::speed>("speed");
}

void Rotate::OnPhysicsStep() {
    Object().GetTransform().Rotate(speed, engine::Space::Self);
}

void Rotate::Describe(engine::TypeBuilder& b) {
    b.Field<&Rotate::speed>("speed");
}

} // namespace game
