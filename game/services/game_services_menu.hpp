#pragma once
// Buttons that open the game services' screens and show adverts: the services showcase
// (lanefire --scene ServicesDemo, Leaderboards, Achievements) until the racer's menus
// carry them.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Text;
}

namespace game {

/// Wired to buttons by name in scene data, and to the keys 1 (leaderboards), 2
/// (achievements), 3 (an interstitial), 4 (post a test run) and 5 (the advert inspector).
/// A test run goes through the results page's report as a finished run would: a random
/// total for Single, Double and TimeTrial in turn, posted only when above the best.
class GameServicesMenu : public engine::Behaviour {
public:
    enum class Opening { None, Leaderboards, Achievements };

    /// The screen opened when the scene starts.
    Opening openAtStart = Opening::None;
    /// Says what the last action did.
    engine::Ref<engine::Text> statusText;

    static void Describe(engine::TypeBuilder& b);

    void OnClickLeaderboard();
    void OnClickAchievements();
    void OnClickInterstitial();
    void OnClickPostRun();
    void OnClickInspector();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Say(std::string_view text);
    int runs_ = 0;
};

} // namespace game

template <>
struct engine::EnumNames<game::GameServicesMenu::Opening> {
    static constexpr engine::EnumName<game::GameServicesMenu::Opening> kNames[] = {
        {"None", game::GameServicesMenu::Opening::None},
        {"Leaderboards", game::GameServicesMenu::Opening::Leaderboards},
        {"Achievements", game::GameServicesMenu::Opening::Achievements}};
};
