/*
 * Turns the rider's first touch of solid, bodiless geometry into a fall, marking the bike as
 * fallen and failing the level.
 */
#include "game/stunt/crash_sensor.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/stunt_manager.hpp"

namespace game {

void CrashSensor::OnTriggerEnter(engine::Collider& other) {
    // Once set, the flag blocks later contacts, so one sensor reports LevelFailed once.
    if (crashed || other.isTrigger || other.AttachedBody())
        return;
    crashed = true;
    if (MotorbikeController* bike = Object().FindComponentAbove<MotorbikeController>())
        bike->fallen = true;
    if (StuntManager* level = StuntManager::Instance())
        level->LevelFailed();
}

void CrashSensor::Describe(engine::TypeBuilder& b) {
    b.Field<&CrashSensor::crashed>("crashed");
}

} // namespace game
