#include "game/ui/ui_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/race_session.hpp"
#include "game/ui/in_game_ui_page.hpp"

namespace game {

void UIManager::ShowPage(UIScreens newPage) {
    currPage = newPage;
    if (InGameUIPage* page = inGamePage.Get())
        page->Object().SetActive(newPage == UIScreens::PlayModeScreen);
}

void UIManager::ShowGameOverMulti() {
    gameOverMultiShown = true;
    if (InGameUIPage* page = inGamePage.Get())
        page->Object().SetActive(false);
}

void UIManager::QuitGame() {
    if (RaceSession* session = GetEngine().GetService<RaceSession>())
        session->QuitGame();
}

void UIManager::OnCheckpointEnter() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->PlayCheckpointSound();
    engine::log::Info("Checkpoint Entered");
}

void UIManager::Describe(engine::TypeBuilder& b) {
    b.Field<&UIManager::inGamePage>("inGamePage");
}

} // namespace game
