#include "game/track/checkpoint.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/rival_car.hpp"
#include "game/vehicles/vehicle_contact.hpp"

namespace game {

void Checkpoint::OnEnable() {
    entered = false;
    rivalEntered = false;
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& object = other.Object();
    // The car's collider may sit on a child of the car, which carries no tag itself.
    if (IsPlayerCollider(other) && !entered) {
        entered = true;
        // No screen manager (a bare test level): the pass is still counted.
        if (UIManager* ui = UIManager::FindInstance())
            ui->OnCheckpointEnter();
    }
    if (object.CompareTag("RivalCar") && !rivalEntered) {
        rivalEntered = true;
        // The rival's collider may sit on a child of the car.
        if (RivalCar* rival = object.FindComponentAbove<RivalCar>(true))
            rival->reached = true;
    }
}

} // namespace game
