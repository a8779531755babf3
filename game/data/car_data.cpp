#include "game/data/car_data.hpp"

#include "game/data/player_customize_data.hpp"
#include "game/vehicles/player_movement.hpp"

namespace game {

std::string CarIDName(CarID id) {
    const auto v = static_cast<std::int32_t>(id);
    if (v == 0)
        return "None";
    if (v > 0 && v <= kLastCarID)
        return "Car" + std::to_string(v + 1);
    return std::to_string(v);
}

const PlayerCustomizeData* CarData::CustomizationData() const {
    const PlayerMovement* movement = car.Get();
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
