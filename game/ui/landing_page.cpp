/*
 * Handlers for the buttons of the first screen, each passing its press on to the screen manager,
 * the game services or the store. Describe registers the click handlers as messages by name, so a
 * button wired to one depends on that exact string. The screen keeps no state of its own beyond
 * the static choice of game.
 */
#include "game/ui/landing_page.hpp"

#include "engine/core/scene_object.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/services/service_settings.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

void LandingPage::OnClickPlay() {
    UIManager::Instance()->ShowPage(UIScreens::GarageScreen);
}

// Ends on the same garage screen as OnClickPlay. The choice is static, so it outlives this
// component.
void LandingPage::OnClickChooseGame(int arenaM) {
    arenaMode = arenaM;
    UIManager::Instance()->ShowPage(UIScreens::GarageScreen);
}

void LandingPage::OnClickOptions() {
    UIManager::Instance()->ShowPopup(0, false);
}

void LandingPage::OnClickRate() {
    const ServiceSettings& settings = ServiceSettings::Instance();
    std::string address = settings.storeAddress;
    // The id is percent-encoded so that a reserved character in it cannot break the address. The
    // append works on a copy, which leaves the shared settings unchanged.
    address.append(PercentEncode(settings.applicationId));
    OpenStoreAddress(address);
}

void LandingPage::OnClickAchievements() {
    PlayGameCenterManager::Instance().ShowAchievementsUI();
}

void LandingPage::OnClickLeaderboard() {
    PlayGameCenterManager::Instance().ShowLeaderboardUI();
}

void LandingPage::OnClickSpin() {
    UIManager::Instance()->ShowPage(UIScreens::SpinUI);
}

void LandingPage::OnClickDailyBonus() {
    UIManager::Instance()->ShowDailyBonus();
}

void LandingPage::OnClickMoreGames() {
    UIManager::Instance()->MoreGamef();
}

void LandingPage::SetActive(bool state) {
    Object().SetActive(state);
}

void LandingPage::Describe(engine::TypeBuilder& b) {
    b.Message<&LandingPage::OnClickPlay>("OnClickPlay");
    b.Message<&LandingPage::OnClickChooseGame>("OnClickChooseGame");
    b.Message<&LandingPage::OnClickOptions>("OnClickOptions");
    b.Message<&LandingPage::OnClickRate>("OnClickRate");
    b.Message<&LandingPage::OnClickAchievements>("OnClickAchievements");
    b.Message<&LandingPage::OnClickLeaderboard>("OnClickLeaderboard");
    b.Message<&LandingPage::OnClickSpin>("OnClickSpin");
    b.Message<&LandingPage::OnClickDailyBonus>("OnClickDailyBonus");
    b.Message<&LandingPage::OnClickMoreGames>("OnClickMoreGames");
}

} // namespace game
