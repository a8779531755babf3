/*
 * Reads a catalogue entry's id through its car reference, so the entry holds no copy: intID() asks
 * carID(), which asks CustomizationData(), and an absent car gives CarID::None.
 */
#include "game/vehicles/car_data.hpp"

#include "engine/core/value_codec.hpp"
#include "game/data/player_customize_data.hpp"
#include "game/vehicles/player_movement.hpp"

namespace game {

const PlayerCustomizeData* CarData::CustomizationData() const {
    const PlayerMovement* movement = car.Get();
    // Points into the component itself, so the pointer must not outlive it.
    return movement != nullptr ? &movement->customizationData : nullptr;
}

CarID CarData::carID() const {
    const PlayerCustomizeData* d = CustomizationData();
    return d != nullptr ? d->carId : CarID::None;
}

std::int32_t CarData::intID() const {
    return static_cast<std::int32_t>(carID());
}

void CarData::Describe(engine::TypeBuilder& b) {
    b.Field<&CarData::car>("car");
    b.Field<&CarData::_name>("_name");
    b.Field<&CarData::cost>("cost");
}

} // namespace game
