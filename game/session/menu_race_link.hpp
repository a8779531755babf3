#pragma once
// The race session's answer to the menus (RaceFrontEnd): the catalogue, worlds and bets
// they show, and the runs they start. It sits beside the session in the racer scene.

#include "engine/core/behaviour.hpp"
#include "game/ui/race_front_end.hpp"

namespace game {

class MenuRaceLink : public engine::Behaviour, public RaceFrontEnd {
public:
    std::int32_t CarCount() const override;
    MenuCar Car(std::int32_t index) const override;
    void SetSelectedCar(std::int32_t index) override;
    std::int32_t DailyReward(std::int32_t day) const override;
    std::int32_t WorldCount() const override;
    MenuWorld World(std::int32_t index) const override;
    std::int32_t BetCount() const override;
    MenuBet Bet(std::int32_t index) const override;
    std::int32_t CurrentWorld() const override;
    void SetCurrentWorld(std::int32_t world) override;
    void SetRunMode(GameMode mode) override;
    bool StartRun(std::string& error) override;
    void SetRunPaused(bool paused) override;
    void CheckpointPassed() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace game
