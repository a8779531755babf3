#include "game/ui/in_game_ui_page.hpp"

#include "game/core/game_play.hpp"

#include <string>

namespace game {

void InGameUIPage::OnEnable() {
    if (GamePlay* session = GamePlay::FindInstance())
        session->OnInitGameplayTime();
}

void InGameUIPage::NowStartGame() {
    ++startRefreshes;
    UpdateIngameCoinsText();
}

void InGameUIPage::UpdateIngameCoinsText() {
    const GamePlay* session = GamePlay::FindInstance();
    coinsText = std::to_string(session ? session->CoinsCollected() : 0);
}

} // namespace game
