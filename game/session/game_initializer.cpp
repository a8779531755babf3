/*
 * Drives the start of a run in two halves. Enabling the object resets the session and asks it for
 * the world; the session calls LevelLoaded() back, at once if that world is already loaded or
 * later from its loading routine. The second half steps through the session's states, has the car
 * copied from the selected template and ends in GoNow(), which switches this object off so that it
 * can be enabled for the next run.
 */
#include "game/session/game_initializer.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/audio/player_sounds.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_play.hpp"
#include "game/track/endless_player.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/ui_manager.hpp"

namespace game {

void GameInitializer::OnEnable() {
    OnClickedPlay();
}

void GameInitializer::OnClickedPlay() {
    GamePlay* session = GamePlay::Instance();
    session->ReactivatePlayer();
    session->SetnearMissCount(0);
    session->OnResetGameplayTime();
    session->LoadNewLevel(false);
}

void GameInitializer::LevelLoaded() {
    GamePlay* session = GamePlay::Instance();
    UIManager::Instance()->ShowPage(UIScreens::PlayModeScreen);
    // ChangeState() ignores the state it is already in, so going through Racing first makes the
    // Start below take effect even if the session was still in Start.
    session->ChangeState(GameplayStates::Racing);
    session->ChangeState(GameplayStates::Start);
    engine::SceneObject* selected = GameCore::Instance()->selectedCar.Get();
    // The template is switched on before it is copied; ChangePlayerCar() hides a template in a
    // live scene again once the copy is in place.
    ActivatePlayer(selected, true);
    session->CreatePlayerCarByRef(selected);
    session->ChangeState(GameplayStates::ReadyToRace);
    session->ChangeState(GameplayStates::Racing);
    GoNow();
}

void GameInitializer::GoNow() {
    if (UIManager* ui = UIManager::FindInstance())
        if (InGameUIPage* page = ui->inGamePage.Get())
            page->NowStartGame();
    GamePlay::Instance()->StartReadyGoSequence();
    Object().SetActive(false);
}

void GameInitializer::ActivatePlayer(engine::SceneObject* playerRef, bool activate) {
    if (!playerRef)
        return;
    playerRef->SetActive(activate);
    playerRef->SetTag(activate ? GameCore::PLAYER : "Untagged");
    if (auto* box = playerRef->FindComponent<engine::BoxCollider>())
        box->SetEnabled(activate);
    if (auto* follower = playerRef->FindComponent<EndlessPlayer>())
        follower->SetEnabled(activate);
    if (auto* sounds = playerRef->FindComponent<PlayerSounds>())
        sounds->SetEnabled(activate);
    // The shadow child ("veh_shadow") is switched here too once its component exists.
}

} // namespace game
