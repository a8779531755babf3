#pragma once
// What the traffic spawner spawns: its spawn classes, and the mark every spawned object
// carries of the pool it goes back to.

#include "engine/core/component.hpp"
#include "game/vehicles/objects_pool.hpp"

#include <cstdint>

namespace game {

/// One kind of thing the spawner places on the road, how far apart and how urgently.
/// Distances are metres of road driven by the player.
struct SpawnableObjectClass {
    /// The schedule is off until the spawner sets it.
    static constexpr float kNotScheduled = -1.0f;

    /// The gap between two spawns of the class: from the start minimum at the start of a
    /// run to the end minimum once the road is at its hardest. The maxima are carried with
    /// the class for the scene to read; the spacing uses the minima.
    float startMinSpawnDistance = 0.0f;
    float startMaxSpawnDistance = 0.0f;
    float endMinSpawnDistance = 0.0f;
    float endMaxSpawnDistance = 0.0f;
    /// Lower wins when several classes are due in one step.
    std::int32_t priority = 0;
    ObjectType type = ObjectType::TrafficVehicle;
    /// Spawned whenever it is due, before any other class, waiting for the spacing rule if
    /// it must.
    bool alwaysSpawn = false;
    /// The player's z at which the class is next due; kNotScheduled while unscheduled.
    float newObjectDistance = kNotScheduled;

    SpawnableObjectClass() = default;
    SpawnableObjectClass(ObjectType kind, std::int32_t priorityValue, float startMin,
                         float startMax, float endMin, float endMax)
        : startMinSpawnDistance(startMin)
        , startMaxSpawnDistance(startMax)
        , endMinSpawnDistance(endMin)
        , endMaxSpawnDistance(endMax)
        , priority(priorityValue)
        , type(kind) {}

    float NextSpawnObjectDistance() const { return newObjectDistance; }
    void Reset() { newObjectDistance = kNotScheduled; }
    /// The gap at `hardness` (0 at the start of a run, 1 at the hardest road).
    float Gap(float hardness) const {
        return startMinSpawnDistance + (endMinSpawnDistance - startMinSpawnDistance) * hardness;
    }
    /// Sets all four distances to `distance`.
    void SetAllDistances(float distance) {
        startMinSpawnDistance = startMaxSpawnDistance = endMinSpawnDistance = endMaxSpawnDistance =
            distance;
    }

    static void Describe(engine::TypeBuilder& b);
};

/// Marks a spawned object with the kind of pool it goes back to; the spawner adds one to
/// an object that has none.
class SpawnableObjectType : public engine::Component {
public:
    ObjectType type = ObjectType::TrafficVehicle;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
