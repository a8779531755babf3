/*
 * Switches the timer-sheet indicator on and off as the player's car enters and leaves a patch of
 * road, and gives the sheet back to the pool once the car is well past. The trigger events and
 * OnDisable both go through Show, which records in carOnSheet_ whether the car is on the sheet.
 */
#include "game/vehicles/road_sheet_behaviour.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/race_session.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "game/vehicles/vehicle_contact.hpp"

namespace game {

void RoadSheetBehaviour::Describe(engine::TypeBuilder& b) {
    b.Field<&RoadSheetBehaviour::isPostive>("isPostive");
    b.Message<&RoadSheetBehaviour::ResetSheet>("ResetSheet");
}

// Only x changes, so the sheet's height and distance along the road must be set separately.
void RoadSheetBehaviour::ResetSheet(std::int32_t lane) {
    engine::Transform& t = Object().GetTransform();
    engine::Vector3 p = t.Position();
    p.x = LaneLayout::TrafficLaneX(lane);
    t.SetPosition(p);
}

void RoadSheetBehaviour::OnFrame() {
    RaceSession* session = GetEngine().GetService<RaceSession>();
    const engine::SceneObject* car = session ? session->PlayerCar() : nullptr;
    if (!car)
        car = GetEngine().FindWithTag("Player");
    if (!car)
        return;
    // With the sheet at z 100, a car at 130 still keeps it and one at 130.5 releases it; a sheet
    // ahead gives a negative difference and stays.
    if (car->GetTransform().Position().z - Object().GetTransform().Position().z <= kPassedDistance)
        return;
    engine::log::Info("road age hoa");
    if (SpawnManager* spawner = SpawnManager::FindInstance())
        spawner->Forget(Object());
    if (ObjectsPool* pool = ObjectsPool::FindInstance())
        pool->NotifyDestroyingParent(Object(), ObjectType::RoadTimerSheet);
}

void RoadSheetBehaviour::Show(bool show) {
    // Recorded even without a session, so that OnDisable knows the car's state either way.
    carOnSheet_ = show;
    if (RaceSession* session = GetEngine().GetService<RaceSession>())
        session->ShowHideOnTimerSheet(isPostive, show);
}

void RoadSheetBehaviour::OnTriggerEnter(engine::Collider& other) {
    if (IsPlayerCollider(other))
        Show(true);
}

void RoadSheetBehaviour::OnTriggerExit(engine::Collider& other) {
    if (IsPlayerCollider(other))
        Show(false);
}

// The flag is tested because a sheet the car is not on must not hide an indicator another sheet
// has put up.
void RoadSheetBehaviour::OnDisable() {
    // Switching the sheet off ends its contacts without an exit.
    if (carOnSheet_)
        Show(false);
}

} // namespace game
