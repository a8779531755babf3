#pragma once
// The names that identify cars and their customisations.

#include "engine/core/value_codec.hpp"

#include <cstdint>
#include <string>

namespace game {

/// A car's identity. Its name prefixes every stored key of the car; value 0 has two names
/// and keys use the first, "None".
enum class CarID : std::int32_t {
    None = 0,
    Car1 = 0,
    Car2 = 1,
    Car3 = 2,
    Car4 = 3,
    Car5 = 4,
    Car6 = 5,
    Car7 = 6,
    Car8 = 7,
    Car9 = 8,
    Car10 = 9,
    Car11 = 10,
};

/// Highest CarID value.
inline constexpr std::int32_t kLastCarID = 10;

/// The key prefix of a car: "None" for 0, then "Car2" to "Car11"; a value outside the
/// enum gives its number.
std::string CarIDName(CarID id);

/// The three kinds of car customisation.
enum class CustomiztionType : std::int32_t {
    Color = 0,
    Sticker = 1,
    Rim = 2,
};

} // namespace game

// Data files name cars and customisation kinds ("Car3", "Rim"); "Car1" reads as 0 too.
template <>
struct engine::EnumNames<game::CarID> {
    static constexpr engine::EnumName<game::CarID> kNames[] = {
        {"None", game::CarID::None}, {"Car1", game::CarID::Car1},   {"Car2", game::CarID::Car2},
        {"Car3", game::CarID::Car3}, {"Car4", game::CarID::Car4},   {"Car5", game::CarID::Car5},
        {"Car6", game::CarID::Car6}, {"Car7", game::CarID::Car7},   {"Car8", game::CarID::Car8},
        {"Car9", game::CarID::Car9}, {"Car10", game::CarID::Car10}, {"Car11", game::CarID::Car11},
    };
};

template <>
struct engine::EnumNames<game::CustomiztionType> {
    static constexpr engine::EnumName<game::CustomiztionType> kNames[] = {
        {"Color", game::CustomiztionType::Color},
        {"Sticker", game::CustomiztionType::Sticker},
        {"Rim", game::CustomiztionType::Rim},
    };
};
