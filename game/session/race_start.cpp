/*
 * Sets up and launches a run in the loaded racer scene, and hands the wheel to the autopilot or
 * back. StartRace finds the GameCore and the GameInitializer, checks the world, writes world,
 * mode, driver and report target, and only then switches the starter's object off and on.
 * SetAutopilot shares the driver step but leaves the starter alone, so it also works in the middle
 * of a run. Both return false with a reason in the error text, before anything has been changed.
 */
#include "game/session/race_start.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/vehicles/autopilot.hpp"

#include <string>

namespace game {

std::optional<GameMode> GameModeFromName(std::string_view name) {
    // The match is exact, case included: "TimeTrial" finds its mode, "timetrial" finds none.
    for (const auto& entry : engine::EnumNames<GameMode>::kNames)
        if (entry.name == name)
            return entry.value;
    return std::nullopt;
}

namespace {

// The driver sits beside the core: the session swaps cars during a run, and it drives
// whichever is the run's car.
void SeatDriver(GameCore& core, bool on) {
    // The flag is set even when the component is already as wanted. The checks below make repeated
    // calls harmless: a second "on" adds no second Autopilot, and an "off" without one destroys
    // nothing.
    core.autopilotRuns = on;
    Autopilot* pilot = core.Object().FindComponent<Autopilot>();
    if (on && !pilot)
        core.Object().AddComponent<Autopilot>();
    else if (!on && pilot)
        core.GetEngine().Destroy(*pilot);
}

/// A world with a price is raced only once bought.
bool WorldOpen(std::int32_t world) {
    Configurations& configuration = Configurations::Instance();
    // The range check comes first because the index is used unchecked on worldInfo below.
    if (world < 0 || world >= configuration.WorldCount())
        return false;
    if (configuration.worldInfo[static_cast<std::size_t>(world)].coinsNeededToUnlock <= 0)
        return true;
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // The profile's lock list can be shorter than the configuration's worlds. A priced world
    // beyond its end counts as locked, and the size test keeps IsWorldLocked from being asked
    // about it.
    return static_cast<std::size_t>(world) < profile.WorldLockStatus().size() &&
           !profile.IsWorldLocked(world);
}

constexpr const char* kNoRace =
    "this scene holds no race (it needs the racer's GameCore and GameInitializer)";

} // namespace

bool SetAutopilot(engine::Engine& engine, bool on, std::string& error) {
    GameCore* core = engine.FindComponent<GameCore>();
    if (!core) {
        error = kNoRace;
        return false;
    }
    SeatDriver(*core, on);
    return true;
}

bool StartRace(engine::Engine& engine, const RaceRequest& request, std::string& error) {
    GameCore* core = engine.FindComponent<GameCore>();
    GameInitializer* starter = engine.FindComponent<GameInitializer>(true);
    if (!core || !starter) {
        error = kNoRace;
        return false;
    }
    // Only a requested world gets the range message; without a request, the core's current world
    // goes straight to WorldOpen, which refuses a bad index as locked.
    if (request.world) {
        const std::int32_t worlds = Configurations::Instance().WorldCount();
        if (*request.world < 0 || *request.world >= worlds) {
            error = "there is no world " + std::to_string(*request.world) +
                    ": the worlds are 0 to " + std::to_string(worlds - 1);
            return false;
        }
    }
    const std::int32_t world = request.world ? *request.world : core->CurrentWorld();
    if (!WorldOpen(world)) {
        error = "world ";
        error.append(std::to_string(world)).append(" is locked: buy it on the world map first");
        return false;
    }
    core->SetCurrentWorld(world);
    core->gameMode = request.mode;
    SeatDriver(*core, request.autopilot);
    // An existing RaceStats is reused, so repeated starts do not stack several of them on the
    // core.
    if (request.report) {
        RaceStats* stats = core->Object().FindComponent<RaceStats>();
        if (!stats)
            stats = &core->Object().AddComponent<RaceStats>();
        stats->target = request.report;
    }
    // A starter already on would not hear its enable again.
    starter->Object().SetActive(false);
    starter->Object().SetActive(true);
    return true;
}

} // namespace game
