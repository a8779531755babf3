#pragma once
// The in-race display: coins, speed, distance and clock, the on-screen driving controls,
// the nitro and slow-motion gauges, the pause and quit flows, and the run's figures that
// the results read.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Selectable;
class Text;
} // namespace engine

namespace game {

class GameOverPage;
class MiniTimeTrialTimer;
class PlayerMovement;
class RaceSession;

/// The page shown while a run is on. Showing it starts the run's counters; it hides the
/// controls the mode has no use for (slow motion and pause in the online mode, the clock
/// outside the time trial, the coins in free ride) and shows the control layout of the
/// stored input mode. Escape, P or a controller's Start pauses; the pause panel resumes,
/// restarts or quits. The session fills the gauges and the coin label.
class InGameUIPage : public engine::Behaviour {
public:
    /// A speed (m/s) above this lights the high-speed sign (the car's HIGH_SPEED).
    static constexpr float kHighSpeed = 63.0f;
    /// Distance and clock refresh this often (s of game time).
    static constexpr float kRefreshInterval = 0.12f;
    /// The online mode's quit asks for a second press within this many seconds.
    static constexpr float kQuitConfirmTime = 3.0f;
    /// A press of nitro starts it only with more than this much gauge.
    static constexpr float kNitroStartAbove = 0.1f;

    // --- set in the scene ---
    engine::Ref<engine::Text> coinsText;
    engine::Ref<engine::Text> speedText;
    engine::Ref<engine::Text> meterText;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::Text> nitroCountText;
    engine::Ref<engine::SceneObject> highSpeedObj;
    engine::Ref<engine::SceneObject> wrongLaneObj;
    engine::Ref<engine::SceneObject> coinsBg;
    engine::Ref<engine::SceneObject> timerObj;
    engine::Ref<engine::SceneObject> slowmoBtn;
    engine::Ref<engine::SceneObject> pauseButton;
    engine::Ref<engine::SceneObject> quitBtn;
    engine::Ref<engine::SceneObject> quitSureObj;
    engine::Ref<MiniTimeTrialTimer> timerSheetObj;
    engine::Ref<GameOverPage> gameOverPage;
    engine::Ref<engine::Image> nitroBarIndicator;
    engine::Ref<engine::Image> slowmoBar;
    /// The online race's two bars: how far along the bet's distance each car is.
    engine::Ref<engine::SceneObject> multiBars;
    engine::Ref<engine::Image> playerProgress;
    engine::Ref<engine::Image> rivalProgress;
    /// One control layout per input mode (tilt, buttons, auto-accelerate).
    std::vector<engine::Ref<engine::SceneObject>> inputModeUI;

    // --- state ---
    float updateTimer = 0.1f;
    float prevVal = 0.0f;
    /// The run's distance in whole metres as shown.
    std::int32_t interfaceDistance = 0;
    /// Seconds of the run above high speed and in the wrong lane (the results read and
    /// clear them).
    float timeWrongLane = 0.0f;
    float timeHighSpeed = 0.0f;
    /// The road timer sheet under the car adds time (true) or takes it.
    bool isPositiveTimer = false;
    /// The results page is showing.
    bool gameOverPageShown = false;
    /// The wrong-lane sign and the timer-sheet sign are showing.
    bool wrongLaneShown = false;
    bool timerSheetShown = false;
    /// The pause panel is up.
    bool pausePanelShown = false;
    /// Run starts that refreshed the labels (NowStartGame calls).
    int startRefreshes = 0;

    // --- what the run calls ---
    /// Refreshes the labels at the start of a run.
    void NowStartGame();
    /// The coin label shows the run's coins.
    void UpdateIngameCoinsText();
    /// Shows or hides the wrong-lane sign.
    void IsInWrongLane(bool val);
    /// The car has driven onto (`status`) or off a road timer sheet.
    void ShowHideOnTimerSheet(bool isPositive, bool status);
    /// Shows the results page (end of a run outside the online mode).
    void GameOver();
    /// After a paid continue: full health, ten more seconds, the results page goes.
    void RessurectPlayer();
    /// From the pause panel: the panel goes and the run races on.
    void OnClickResume();
    /// The screen manager's news of a new control layout (chosen in the pause popup, say):
    /// its on-screen controls show at once.
    void ShowInputMode(int mode);
    void OnRestartRace() { interfaceDistance = 0; }
    /// The gauges, as the session fills them (0 to 1).
    void SetNitroFill(float value);
    void SetSlowmoFill(float value);
    float NitroFill() const { return nitroFill_; }
    float SlowmoFill() const { return slowmoFill_; }
    /// What the coin label shows (also without a label widget).
    const std::string& CoinsShown() const { return coinsShown_; }

    // --- controls wired to buttons ---
    void PauseClicked();
    void TriggerNitro(bool nitroRun);
    void TriggerSlowMo();
    void OnLeftPointer(bool down);
    void OnRightPointer(bool down);
    void OnUpPointer(bool down);
    void OnDownPointer(bool down);
    void OnClickQuitMulti();
    /// Fills the online race's bars from both cars' distances.
    void RefreshRaceBars(const PlayerMovement* car);
    void MissionCompleted();

    /// Shows the screen manager's pause popup and pauses the master clock (true), or
    /// resumes the clock if it is paused (false).
    void ActivatePausePanel(bool activate);

    bool asked4Quit() const { return _quitAsked; }
    void Setasked4Quit(bool value);
    /// The race session's current car; null without one.
    PlayerMovement* pD() const;
    std::int32_t InterfaceDistance() const { return interfaceDistance; }

    /// Leaves the run for the menus: the screen manager's quit when it has one, else the
    /// session's quit with this page hidden. The results page uses it too.
    void QuitFromGame();
    /// A new run in the same mode and world: the screen manager's restart when it has one,
    /// else the run starter again.
    void RestartFromGame();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    RaceSession* Session() const;
    void RefreshLabels();
    void RefreshDistanceAndClock();
    void ShowInputLayout();
    void ShowLayout(std::size_t chosen);
    engine::Routine PauseAtEndOfFrame();
    engine::Routine ForgetQuitAsk();

    bool _quitAsked = false;
    bool pausedByPanel_ = false;
    bool pausePending_ = false;
    float nitroFill_ = 0.0f;
    float slowmoFill_ = 0.0f;
    std::string coinsShown_;
    engine::RoutineHandle quitAskRoutine_{};
};

/// True when a component of `object` answers the message `name` (a screen manager that
/// has its own pause popup, restart or quit).
bool AnswersMessage(const engine::SceneObject& object, std::string_view name);

} // namespace game
