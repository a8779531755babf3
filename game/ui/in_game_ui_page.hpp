#pragma once
// The in-race display: the members the race session and the run start call.

#include "engine/core/behaviour.hpp"

#include <cstdint>
#include <string>

namespace game {

/// The in-race page. Showing it opens the run's counters; the session fills its gauges and
/// its coin label. So far the gauges and labels are plain values (the widgets come with the
/// display itself), and the results page is a flag.
class InGameUIPage : public engine::Behaviour {
public:
    /// Fill of the nitro and slow-motion bars, 0 to 1.
    float nitroBarIndicator = 0.0f;
    float slowmoBar = 0.0f;
    std::string coinsText;
    /// The run's distance in whole metres as shown.
    std::int32_t interfaceDistance = 0;
    /// The results page is showing.
    bool gameOverPageShown = false;
    /// The road timer sheet under the car adds time (true) or takes it.
    bool isPositiveTimer = false;
    /// The timer-sheet indicator is showing.
    bool timerSheetShown = false;
    int startRefreshes = 0;
    /// The wrong-lane sign is showing.
    bool wrongLaneShown = false;

    /// Shows the results page (end of a run outside the online mode).
    void GameOver() { gameOverPageShown = true; }
    /// Refreshes the labels at the start of a run.
    void NowStartGame();
    /// The coin label shows the run's coins.
    void UpdateIngameCoinsText();
    void OnRestartRace() { interfaceDistance = 0; }
    /// Shows or hides the wrong-lane sign.
    void IsInWrongLane(bool show) { wrongLaneShown = show; }
    /// The car has driven onto (`status`) or off a road timer sheet.
    void ShowHideOnTimerSheet(bool isPositive, bool status) {
        isPositiveTimer = isPositive;
        timerSheetShown = status;
    }

protected:
    void OnEnable() override;
};

} // namespace game
