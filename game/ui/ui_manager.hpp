#pragma once
// The screen manager: the members the race session and the run start call.

#include "engine/core/handle.hpp"
#include "game/core/singleton.hpp"

namespace game {

class InGameUIPage;

/// The racer's screens.
enum class UIScreens {
    FirstLand = 0,
    GarageScreen = 1,
    Init_Booster = 2,
    PlayModeScreen = 3,
    PopupScreen = 4,
    SpinUI = 5,
};

/// Shows one screen at a time. So far it knows only the in-race page: showing the play
/// screen shows it, any other screen hides it; the other screens come with the front end.
class UIManager : public Singleton<UIManager> {
public:
    engine::Ref<InGameUIPage> inGamePage;
    UIScreens currPage = UIScreens::FirstLand;
    bool gameOverMultiShown = false;

    void ShowPage(UIScreens newPage);
    /// Hands an online race over to the lobby's results: the in-race page goes.
    void ShowGameOverMulti();
    /// Leaves the run for the menus.
    void QuitGame();
    /// The player's car passed a checkpoint. So far it only logs the pass; the sound, the
    /// extra time and the end of an online race come with the front end.
    void OnCheckpointEnter();

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game

template <>
struct engine::EnumNames<game::UIScreens> {
    static constexpr engine::EnumName<game::UIScreens> kNames[] = {
        {"FirstLand", game::UIScreens::FirstLand},
        {"GarageScreen", game::UIScreens::GarageScreen},
        {"Init_Booster", game::UIScreens::Init_Booster},
        {"PlayModeScreen", game::UIScreens::PlayModeScreen},
        {"PopupScreen", game::UIScreens::PopupScreen},
        {"SpinUI", game::UIScreens::SpinUI}};
};
