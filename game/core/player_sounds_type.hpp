#pragma once
// The sounds the player's car asks its sound component for (message "PlayPlayerSound").

#include "engine/core/value_codec.hpp"

namespace game {

/// A sound of the player's car.
enum class PlayerSoundsType {
    Hit = 0,
    Nitro = 1,
};

} // namespace game

template <>
struct engine::EnumNames<game::PlayerSoundsType> {
    static constexpr engine::EnumName<game::PlayerSoundsType> kNames[] = {
        {"Hit", game::PlayerSoundsType::Hit}, {"Nitro", game::PlayerSoundsType::Nitro}};
};
