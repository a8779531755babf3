#pragma once
// What the menus ask of the racer below them: the catalogue, the worlds and the bets to
// show, the next run's choices, and starting, extending or ending a run. The race session
// answers it (see engine_role.hpp); without one (a bare interface scene) the menus show
// what they can and start nothing.

#include "game/core/game_mode.hpp"
#include "game/data/car_id.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace game {

struct PlayerCustomizeData;

/// One car of the garage's catalogue as the menus show it.
struct MenuCar {
    CarID id = CarID::None;
    /// The catalogue's starting record of the car (what buying it copies); null for a
    /// blank car.
    const PlayerCustomizeData* start = nullptr;
    std::string name;
    std::int32_t cost = 0;
    bool owned = false;
    /// Levels and maxima of the five stats (acceleration, top speed, brake, nitro, grip).
    std::array<std::int32_t, 5> levels{};
    std::array<std::int32_t, 5> maxima{};
};

/// One world of the configuration as the world map shows it.
struct MenuWorld {
    std::string name;
    std::int32_t price = 0;
    bool locked = false;
};

/// One bet of the online mode as the online map shows it.
struct MenuBet {
    std::string title;
    std::int32_t price = 0;
    std::int32_t distance = 0;
    std::int32_t players = 0;
    /// The world the race is driven in.
    std::int32_t world = 0;
};

class RaceFrontEnd {
public:
    virtual std::int32_t CarCount() const = 0;
    /// Car `index` of the catalogue; an index outside it gives a blank car.
    virtual MenuCar Car(std::int32_t index) const = 0;
    /// The car the next run is raced in (an index into the catalogue; one outside it is
    /// ignored).
    virtual void SetSelectedCar(std::int32_t index) = 0;
    /// Coins of daily bonus day `day` (0 to 4) of the configuration; 0 outside.
    virtual std::int32_t DailyReward(std::int32_t day) const = 0;
    virtual std::int32_t WorldCount() const = 0;
    virtual MenuWorld World(std::int32_t index) const = 0;
    virtual std::int32_t BetCount() const = 0;
    virtual MenuBet Bet(std::int32_t index) const = 0;
    /// The world the next run is raced in.
    virtual std::int32_t CurrentWorld() const = 0;
    virtual void SetCurrentWorld(std::int32_t world) = 0;
    /// The mode of the next run.
    virtual void SetRunMode(GameMode mode) = 0;
    /// Starts a run of the chosen mode in the chosen world; false, with `error` saying
    /// why, when the scene holds no race.
    virtual bool StartRun(std::string& error) = 0;
    /// Pauses the run being driven (its state and the master clock) or resumes it; nothing
    /// outside a run.
    virtual void SetRunPaused(bool paused) = 0;
    /// The player's car passed a checkpoint: an online race ends, any other run goes on
    /// with more time.
    virtual void CheckpointPassed() = 0;

protected:
    ~RaceFrontEnd() = default;
};

/// Opens web pages in the player's browser: the executable answers it (see
/// engine_role.hpp); tests record what was asked.
class WebPageOpener {
public:
    virtual bool OpenWebPage(const std::string& address) = 0;

protected:
    ~WebPageOpener() = default;
};

} // namespace game
