#pragma once
// The racer's screen manager: which screen shows, the popups over it, the coin and level
// labels, the control layout, and the way into and out of runs.

#include "engine/core/handle.hpp"
#include "game/core/game_mode.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/singleton.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class CanvasGroup;
class Image;
class Text;
} // namespace engine

namespace game {

class InGameUIPage;
class LandingPage;
class MorePanels;
class PopupsMan;
class UIGaragePage;

/// The racer's screens.
enum class UIScreens {
    FirstLand = 0,
    GarageScreen = 1,
    Init_Booster = 2,
    PlayModeScreen = 3,
    PopupScreen = 4,
    SpinUI = 5,
};

/// Shows one screen at a time: the landing page, the garage (with the panels between it
/// and a race), the run start, the in-race page and the spin wheel; opens the options,
/// pause and purchase popups over them. It owns the control layout ("INPUT_MODE" in the
/// store) and answers the cars' question about it.
class UIManager : public Singleton<UIManager>, public InputModeSetting {
public:
    static constexpr const char* INPUT_MODE = game::INPUT_MODE;
    /// Seconds after the scene starts (and after a focus change) the menu sound plays.
    static constexpr float kBackgroundSoundDelay = 2.0f;
    static constexpr int kTargetFrameRate = 60;
    static inline float changePageDelay = 0.1f;

    // --- set in the scene ---
    engine::Ref<engine::SceneObject> bgsoudn;
    engine::Ref<engine::SceneObject> topBar;
    /// The menus' background, which no race shows through.
    engine::Ref<engine::SceneObject> menuBackdrop;
    engine::Ref<LandingPage> landingPage;
    engine::Ref<MorePanels> morePanels;
    engine::Ref<UIGaragePage> garagePage;
    engine::Ref<InGameUIPage> inGamePage;
    engine::Ref<engine::SceneObject> spinUIMan;
    engine::Ref<engine::SceneObject> dailyBonusPage;
    engine::Ref<PopupsMan> popupsMan;
    std::vector<engine::Ref<engine::Text>> coinCountText;
    engine::Ref<engine::Text> playerLevelText;
    engine::Ref<engine::Image> levelProgressBar;
    /// Everything below the popups: not interactive while a popup is open, so keys and
    /// controllers move only between the popup's buttons.
    engine::Ref<engine::CanvasGroup> screensGroup;

    UIScreens currPage = UIScreens::FirstLand;
    bool gameOverMultiShown = false;

    UIScreens CurrPage() const { return currPage; }
    /// The control layout, 0 to 2 (see InputMode).
    std::int32_t GetInputMode() const { return _inputMode; }
    /// Clamps to 0..2, shows the in-race page's matching controls and stores the value.
    void SetInputMode(std::int32_t value);
    InputMode CurrentInputMode() const override { return static_cast<InputMode>(_inputMode); }

    void ShowPage(UIScreens newPage);
    void ShowPageIndex(int page) { ShowPage(static_cast<UIScreens>(page)); }
    void ShowPopup(std::int32_t id, bool pause);
    /// Opens the purchase popup: every coin purchase that falls short comes here.
    void ShowPurchaseScreen() { ShowPopup(1, false); }
    void ShowPauseInGame() { ShowPopup(0, true); }
    /// The popups have closed: the screens below take input again.
    void OnPopupsClosed();
    void ShowDailyBonus();
    void HideDailyBonus();
    /// Every coin label shows the profile's coins; the level label and bar its level.
    void UpdateCoinsCount();
    void UpdateLevel();
    /// The next run's mode; starts it.
    void SetTrafficDirection(int mode);
    /// The next run's world; starts it.
    void SetGameWorld(int world);
    /// Hands an online race over to the lobby's results: the in-race page goes.
    void ShowGameOverMulti();
    /// Leaves the run for the menus.
    void QuitGame();
    void QuitFromGame();
    void RestartFromGame();
    /// The player's car passed a checkpoint.
    void OnCheckpointEnter();
    void OnCheckpointEnded();
    /// Opens the maker's page on the store.
    void MoreGamef();
    /// What the back action (Escape, a controller's B, the phone's back button) does on
    /// the screen showing now; false when this screen has nowhere to go back to (the
    /// landing page: the exit question then comes up).
    bool HandleBack();
    /// Whether a drop-down list of the popups was open at the end of the last frame: the
    /// back action then only closed that list.
    bool ListWasOpen() const { return listOpen_; }
    /// Whether the screens below the popups take input (not while a question is open).
    void SetScreensInteractable(bool value);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnAppFocus(bool focused) override;

private:
    void PlayBackgroundSound();
    void ScheduleBackgroundSound();
    void ShowInGamePage(bool show);

    std::int32_t _inputMode = 2;
    UIScreens pageBeforePopup_ = UIScreens::FirstLand;
    // What the labels show, so they are written only when the profile changes.
    std::int32_t shownCoins_ = -1;
    std::int32_t shownLevel_ = -1;
    float shownProgress_ = -1.0f;
    float backgroundSoundAt_ = -1.0f;
    bool started_ = false;
    bool listOpen_ = false;
};

/// "12,345": a count with thousands separators and no decimals.
std::string FormatCount(std::int64_t value);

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

namespace game {
/// Percent-encodes everything but unreserved characters (letters, digits, "-._~").
std::string PercentEncode(std::string_view text);
/// Whether the menus may open `address`: https pages and the phone store's own
/// "market://" links, nothing else (no plain http, no files, no other schemes).
bool IsOpenableStoreAddress(std::string_view address);
/// Opens `address` through the engine's WebPageOpener after that check; false (with one
/// error line) when it is refused or nobody can open pages.
bool OpenStoreAddress(const std::string& address);
} // namespace game
