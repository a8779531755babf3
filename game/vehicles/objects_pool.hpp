#pragma once
// The pool of reusable level objects: the members the race session uses.

#include "game/core/singleton.hpp"

namespace game {

/// The kinds of pooled objects.
enum class ObjectType {
    BonusCoin = 0,
    PickupCoins = 1,
    Smoke = 2,
    Sparks = 3,
    SideCollision = 4,
    Checkpoint = 5,
    TrafficVehicle = 6,
    MultModeCar = 7,
    RoadTimerSheet = 8,
    Count = 9,
};

/// Owns the copies of traffic cars, coins, effects and checkpoints, by kind. The pools
/// themselves come later: filling and emptying them does nothing yet, and returning an
/// object only hides it.
class ObjectsPool : public Singleton<ObjectsPool> {
public:
    /// Fills the pools for a freshly loaded world.
    void AddNewItems() { ++fills; }
    /// Destroys every pooled copy, before a different world is loaded.
    void DestroyPoolElements() { ++empties; }
    /// Takes `currObject` back into the pool of `type`.
    void NotifyDestroyingParent(engine::SceneObject& currObject, ObjectType type);

    int fills = 0;
    int empties = 0;
};

} // namespace game

template <>
struct engine::EnumNames<game::ObjectType> {
    static constexpr engine::EnumName<game::ObjectType> kNames[] = {
        {"BonusCoin", game::ObjectType::BonusCoin},
        {"PickupCoins", game::ObjectType::PickupCoins},
        {"Smoke", game::ObjectType::Smoke},
        {"Sparks", game::ObjectType::Sparks},
        {"SideCollision", game::ObjectType::SideCollision},
        {"Checkpoint", game::ObjectType::Checkpoint},
        {"TrafficVehicle", game::ObjectType::TrafficVehicle},
        {"MultModeCar", game::ObjectType::MultModeCar},
        {"RoadTimerSheet", game::ObjectType::RoadTimerSheet},
        {"Count", game::ObjectType::Count}};
};
