#pragma once
// The upgrade stats of a car, by the index the car, the profile and the garage share.

#include "engine/core/value_codec.hpp"

namespace game {

/// A car's upgradeable stats. Each has levels 0 to 10.
enum class PlayerDataType {
    MaxAcceleration = 0,
    MaxSpeed = 1,
    MaxResistance = 2,
    MaxNitroSpeed = 3,
    MaxGrip = 4,
};

} // namespace game

template <>
struct engine::EnumNames<game::PlayerDataType> {
    static constexpr engine::EnumName<game::PlayerDataType> kNames[] = {
        {"MaxAcceleration", game::PlayerDataType::MaxAcceleration},
        {"MaxSpeed", game::PlayerDataType::MaxSpeed},
        {"MaxResistance", game::PlayerDataType::MaxResistance},
        {"MaxNitroSpeed", game::PlayerDataType::MaxNitroSpeed},
        {"MaxGrip", game::PlayerDataType::MaxGrip}};
};
