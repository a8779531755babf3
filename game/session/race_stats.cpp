#include "game/session/race_stats.hpp"

#include "game/session/game_play.hpp"
#include "game/ui/game_over_page.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/player_movement.hpp"

#include <algorithm>

namespace game {

void RaceStats::OnFrame() {
    const GamePlay* session = GamePlay::FindInstance();
    if (!session)
        return;
    report.coins = session->CoinsCollected();
    report.nearMisses = session->nearMissCount();
    if (const PlayerMovement* car = session->Player()) {
        // A swapped-in car starts its own distance from the run's start point, so the
        // run's distance is the furthest any of its cars has got.
        report.distance = std::max(report.distance, car->distance);
        report.topSpeedKmh = std::max(report.topSpeedKmh, car->Velocity().z * 3.6f);
        // The car stamps each collision it handles (at most one a second); touching the
        // road is not one of them.
        const float handled = car->avoidFrequentCollisionTime;
        if (handled >= 0.0f && handled != lastCollisionTime_) {
            lastCollisionTime_ = handled;
            ++report.hits;
        }
    }
    // The display's totals, until the results take them over when they score the run.
    const UIManager* ui = UIManager::FindInstance();
    if (const InGameUIPage* page = ui ? ui->inGamePage.Get() : nullptr) {
        const GameOverPage* results = page->gameOverPage.Get();
        if (results && results->scored) {
            report.highSpeedSeconds = results->scoredHighSpeed;
            report.wrongLaneSeconds = results->scoredWrongLane;
            report.score = results->totalScore;
        } else if (page->Object().ActiveInHierarchy()) {
            report.highSpeedSeconds = page->timeHighSpeed;
            report.wrongLaneSeconds = page->timeWrongLane;
        }
    }
    if (target)
        *target = report;
}

} // namespace game
