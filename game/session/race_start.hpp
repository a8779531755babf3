#pragma once
// Starting a run straight away: what the menus' play button does at the end of its
// screens, for the command line (`--race`), tests and benchmarks too.

#include "game/core/game_mode.hpp"
#include "game/session/race_stats.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

/// What a run started from outside asks for.
struct RaceRequest {
    GameMode mode = GameMode::Single;
    /// The world to race in; none keeps the one the core has selected.
    std::optional<std::int32_t> world;
    /// A driver of our own at the wheel (Autopilot) instead of the player's controls.
    bool autopilot = false;
    /// Kept up to date with the run's figures while it lasts (it must outlive the run's
    /// scene); null when nobody asks.
    RaceReport* report = nullptr;
};

/// The mode of a name as menus and the command line write it ("TimeTrial"); none for
/// another text.
std::optional<GameMode> GameModeFromName(std::string_view name);

/// Starts a run in the racer scene that is loaded: sets the core's mode and world, then
/// switches the run starter on, as the booster screen's play does. False, with `error`
/// saying why, when the scene has no core or run starter or the world is not one of the
/// configuration's.
bool StartRace(engine::Engine& engine, const RaceRequest& request, std::string& error);

/// Gives the wheel to the game's own driver (or back to the player) for the run going now
/// and every run started after it, from the menus or a restart. False, with `error`, when
/// the scene holds no race.
bool SetAutopilot(engine::Engine& engine, bool on, std::string& error);

} // namespace game
