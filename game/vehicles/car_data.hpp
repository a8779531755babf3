#pragma once
// The car catalogue's entry.

#include "engine/core/handle.hpp"
#include "game/data/car_id.hpp"

#include <cstdint>
#include <string>

namespace engine {
class TypeBuilder;
}

namespace game {

class PlayerMovement;
struct PlayerCustomizeData;

/// One entry of the car catalogue (the race session's `playerCars`, in garage order).
/// Everything in it is set in the scene.
struct CarData {
    /// The car's driving component; its `customizationData` holds the car's id and its
    /// starting and maximum stat levels.
    engine::Ref<PlayerMovement> car;
    std::string _name;
    /// Price in coins; a car of price 0 is always owned.
    std::int32_t cost = 0;

    /// The record of `car`, or null when the reference is absent.
    const PlayerCustomizeData* CustomizationData() const;
    /// The id of `car`'s record (None when the reference is absent).
    CarID carID() const;
    /// The same id as a number.
    std::int32_t intID() const;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
