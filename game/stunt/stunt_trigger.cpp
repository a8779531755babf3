/*
 * Passes a vehicle's entry into the trigger on to the running level controller, as a message named
 * by the method field.
 */
#include "game/stunt/stunt_trigger.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/message.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/stunt_manager.hpp"

namespace game {

void StuntTrigger::OnTriggerEnter(engine::Collider& other) {
    const engine::RigidBody* body = other.AttachedBody();
    // Colliders with no body, and bodies whose object carries no bike controller, are ignored.
    if (!body || !body->Object().FindComponent<MotorbikeController>())
        return;
    if (StuntManager* level = StuntManager::Instance())
        level->Object().Send(engine::MessageId(method));
}

void StuntTrigger::Describe(engine::TypeBuilder& b) {
    b.Field<&StuntTrigger::method>("method");
}

} // namespace game
