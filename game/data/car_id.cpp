/*
 * Builds the prefix of a car's stored keys: 2 gives "Car3", while 11 gives "11".
 */
#include "game/data/car_id.hpp"

namespace game {

std::string CarIDName(CarID id) {
    const auto v = static_cast<std::int32_t>(id);
    if (v == 0)
        return "None";
    if (v > 0 && v <= kLastCarID)
        return "Car" + std::to_string(v + 1);
    return std::to_string(v);
}

} // namespace game
