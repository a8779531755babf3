/*
 * Watches a trigger and, when a player collider enters, sends one debris message to the car: to
 * the collider's own object if that carries the "Player" tag, otherwise to the object CarObjectOf
 * finds for it.
 */
#include "game/vehicles/explosion_actuate.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/vehicles/vehicle_contact.hpp"

namespace game {

namespace {
const engine::MessageId kPlayDebris("PlayDebris");
} // namespace

void ExplosionActuate::Describe(engine::TypeBuilder&) {}

void ExplosionActuate::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayerCollider(other))
        return;
    engine::log::Info("*** ASSET COLLISION ***");
    // The car itself, whichever of its colliders touched.
    engine::SceneObject& car =
        other.Object().CompareTag("Player") ? other.Object() : CarObjectOf(other);
    car.Send(kPlayDebris);
}

} // namespace game
