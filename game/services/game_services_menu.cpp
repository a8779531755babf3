/*
 * Turns button presses and number keys into calls on the leaderboard manager and the advert
 * controller, and writes some of the outcomes to a status line. Both routes end in the same
 * OnClick methods, so a key behaves as its button does. The test run goes further: it makes up a
 * result, hands it to ReportRunResults and then rereads the profile's best score to learn whether
 * the result counted.
 */
#include "game/services/game_services_menu.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/services/advertising.hpp"
#include "engine/services/game_services.hpp"
#include "engine/services/leaderboard_screen.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/date_check.hpp"
#include "game/services/google_admob_controller.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/services/service_settings.hpp"

#include <algorithm>

namespace game {

// Scene data finds the fields and handlers by these strings, so a name changed here must change
// there too.
void GameServicesMenu::Describe(engine::TypeBuilder& b) {
    b.Field<&GameServicesMenu::openAtStart>("openAtStart");
    b.Field<&GameServicesMenu::statusText>("statusText");
    b.Message<&GameServicesMenu::OnClickLeaderboard>("OnClickLeaderboard");
    b.Message<&GameServicesMenu::OnClickAchievements>("OnClickAchievements");
    b.Message<&GameServicesMenu::OnClickInterstitial>("OnClickInterstitial");
    b.Message<&GameServicesMenu::OnClickPostRun>("OnClickPostRun");
    b.Message<&GameServicesMenu::OnClickInspector>("OnClickInspector");
}

void GameServicesMenu::Say(std::string_view text) {
    if (engine::Text* status = statusText.Get())
        status->SetText(text);
}

void GameServicesMenu::OnStart() {
    // Game services are checked first, so with both services absent only their message appears.
    if (!GetEngine().GetService<engine::GameServices>())
        Say("Game services are off in this run.");
    else if (!GetEngine().GetService<engine::AdvertisingPlatform>())
        Say("Adverts are off in this run (--no-ads, or no screen).");
    if (openAtStart == Opening::Leaderboards)
        OnClickLeaderboard();
    else if (openAtStart == Opening::Achievements)
        OnClickAchievements();
}

void GameServicesMenu::OnFrame() {
    const auto* input = GetEngine().GetService<engine::Input>();
    if (!input)
        return;
    // Separate tests instead of an else-if chain: two keys pressed in the same frame both act.
    if (input->GetKeyDown(engine::KeyCode::Digit1))
        OnClickLeaderboard();
    if (input->GetKeyDown(engine::KeyCode::Digit2))
        OnClickAchievements();
    if (input->GetKeyDown(engine::KeyCode::Digit3))
        OnClickInterstitial();
    if (input->GetKeyDown(engine::KeyCode::Digit4))
        OnClickPostRun();
    if (input->GetKeyDown(engine::KeyCode::Digit5))
        OnClickInspector();
}

void GameServicesMenu::OnClickLeaderboard() {
    PlayGameCenterManager::Instance().ShowLeaderboardUI();
}

void GameServicesMenu::OnClickAchievements() {
    PlayGameCenterManager::Instance().ShowAchievementsUI();
}

void GameServicesMenu::OnClickInterstitial() {
    // Through the date gate, as the stunt levels ask.
    if (dateCheck* gate = dateCheck::instance())
        gate->CheckAndShowAd();
    else if (GoogleAdMobController* controller = GoogleAdMobController::Instance())
        controller->ShowInterstitialAd();
    const GoogleAdMobController* controller = GoogleAdMobController::Instance();
    // ShowInterstitialAd marks the game as covered before it returns, so this flag tells whether
    // an advert went up. Without a controller the second text is used.
    Say(controller && controller->IsCoveringGame() ? "Interstitial shown."
                                                   : "No interstitial ready yet: loading one.");
}

void GameServicesMenu::OnClickPostRun() {
    static constexpr GameMode kModes[] = {GameMode::Single, GameMode::Double, GameMode::TimeTrial};
    // Runs 0, 1 and 2 give Single, Double and TimeTrial, and run 3 starts over; the divisor must
    // match the length of kModes.
    const GameMode mode = kModes[runs_++ % 3];
    engine::Random& random = GetEngine().Rng();
    // A reference to the live list, while the old best below is a copy, so the two can be compared
    // after the report. With a best of 1200, a roll of -300 gives 900 and changes nothing, and a
    // roll of 500 gives 1700.
    const std::vector<std::int32_t>& best = PlayerDataPersistant::Instance().GameModeScores();
    const std::int32_t before = best[static_cast<std::size_t>(mode)];
    // Most test runs beat the best, some do not.
    const std::int32_t total = std::max(1, before + random.Range(-400, 1500));
    // Both ranges straddle the achievement limits in ReportRunResults (30 seconds, 4999 meters),
    // so some test runs unlock them and some do not.
    const std::int32_t wrongLane = mode == GameMode::Double ? random.Range(10, 45) : 0;
    const float distance = mode == GameMode::TimeTrial ? random.Range(2500.0f, 6500.0f) : 1000.0f;
    PlayGameCenterManager::Instance().ReportRunResults(mode, total, wrongLane, distance);
    const bool posted = best[static_cast<std::size_t>(mode)] != before;
    const std::string board =
        GPGSIds::Current().Leaderboards()[static_cast<std::size_t>(mode)].title;
    Say(board + " run of " + std::string(engine::GroupedNumber(total)) + ": " +
        (posted ? "a new best, posted" : "not above the best, nothing posted"));
}

void GameServicesMenu::OnClickInspector() {
    if (GoogleAdMobController* controller = GoogleAdMobController::Instance())
        controller->OpenAdInspector();
}

} // namespace game
