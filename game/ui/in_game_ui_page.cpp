#include "game/ui/in_game_ui_page.hpp"

#include "engine/core/engine.hpp"
#include "game/core/race_session.hpp"

#include <string>

namespace game {

void InGameUIPage::OnEnable() {
    if (RaceSession* session = GetEngine().GetService<RaceSession>())
        session->OnInitGameplayTime();
}

void InGameUIPage::NowStartGame() {
    ++startRefreshes;
    UpdateIngameCoinsText();
}

void InGameUIPage::UpdateIngameCoinsText() {
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    coinsText = std::to_string(session ? session->CoinsCollected() : 0);
}

} // namespace game
