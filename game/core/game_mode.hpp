#pragma once
// The race session's states and the game modes.

#include "engine/core/value_codec.hpp"

namespace game {

/// The state of the race session.
enum class GameplayStates {
    Start = 0,       // set up: track and car reset, car at the start
    Paused = 1,      // the pause panel is open
    Racing = 2,      // being driven
    GameOver = 3,    // handled, but a finished run stays in its state until restart or quit
    ReadyToRace = 4, // between set-up and racing
    Offgame = 5,     // no run: the menus show
};

/// What kind of run the next run is.
enum class GameMode {
    Single = 0,    // one-way traffic, two hits end the run, a continue is offered
    Double = 1,    // as Single, with oncoming traffic in lanes 3 and 4
    TimeTrial = 2, // a 70 s timer
    FreeRide = 3,  // hits do no damage
    Multi = 4,     // a bet over a fixed distance against a rival
};

} // namespace game

template <>
struct engine::EnumNames<game::GameplayStates> {
    static constexpr engine::EnumName<game::GameplayStates> kNames[] = {
        {"Start", game::GameplayStates::Start},
        {"Paused", game::GameplayStates::Paused},
        {"Racing", game::GameplayStates::Racing},
        {"GameOver", game::GameplayStates::GameOver},
        {"ReadyToRace", game::GameplayStates::ReadyToRace},
        {"Offgame", game::GameplayStates::Offgame}};
};

template <>
struct engine::EnumNames<game::GameMode> {
    static constexpr engine::EnumName<game::GameMode> kNames[] = {
        {"Single", game::GameMode::Single},
        {"Double", game::GameMode::Double},
        {"TimeTrial", game::GameMode::TimeTrial},
        {"FreeRide", game::GameMode::FreeRide},
        {"Multi", game::GameMode::Multi}};
};
