#pragma once
// The first screen: play, options, the spin wheel, the daily bonus, rating the game, the
// maker's other games, and the game services' leaderboards and achievements.

#include "engine/core/behaviour.hpp"

#include <cstdint>

namespace game {

class LandingPage : public engine::Behaviour {
public:
    /// The kind of game last chosen on this screen (written only).
    static inline std::int32_t arenaMode = 0;

    void OnClickPlay();
    void OnClickChooseGame(int arenaM);
    void OnClickOptions();
    /// Opens this game's page on the store.
    void OnClickRate();
    void OnClickAchievements();
    void OnClickLeaderboard();
    void OnClickSpin();
    void OnClickDailyBonus();
    void OnClickMoreGames();
    void SetActive(bool state);

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
