#pragma once
// A small racer level for the session tests: clock, core, level root with the session and
// a car below it, the in-race page (hidden), the spawner and the sound manager, on a
// configuration of three worlds and two bets.

#include "game/audio/sound_manager.hpp"
#include "game/core/configurations.hpp"
#include "game/core/game_core.hpp"
#include "game/core/game_play.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/track/level_manager.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/follow_player.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "tests/support/engine_fixture.hpp"

#include <memory>

namespace lanefire::test {

inline std::shared_ptr<game::Configurations> SmallConfiguration() {
    auto config = std::make_shared<game::Configurations>();
    config->SetWorldCount(3);
    config->worldInfo[0].coinsNeededToUnlock = 0;
    game::WorldBetInfo near{"near", 100, 2, 2, 0};
    game::WorldBetInfo far{"far", 500, 7, 3, 1};
    config->bets = {near, far};
    return config;
}

class SessionTest : public EngineTest {
protected:
    game::TimeManager* time = nullptr;
    game::LevelManager* level = nullptr;
    game::GamePlay* session = nullptr;
    game::GameCore* core = nullptr;
    game::PlayerMovement* car = nullptr;
    game::SpawnManager* spawner = nullptr;
    game::SoundManager* sound = nullptr;
    game::UIManager* ui = nullptr;
    game::InGameUIPage* page = nullptr;
    game::FollowPlayer* camera = nullptr;

    SessionTest() {
        game::Setup(engine);
        game::Configurations::SetInstance(SmallConfiguration());
        game::PlayerDataPersistant::ResetInstance();
        game::MultiModeUI::multGameMode = 0;
        time = &Make("TimeManager").AddComponent<game::TimeManager>();
        level = &Make("LevelManager").AddComponent<game::LevelManager>();
        auto& carObject = Make("Player", &level->Object());
        carObject.SetTag("Player");
        car = &carObject.AddComponent<game::PlayerMovement>();
        spawner = &Make("SpawnManager", &level->Object()).AddComponent<game::SpawnManager>();
        camera = &Make("MainCamera").AddComponent<game::FollowPlayer>();
        session = &Make("GamePlay", &level->Object()).AddComponent<game::GamePlay>();
        session->spawnManager = spawner;
        session->MainCamera = camera;
        core = &Make("GameCore").AddComponent<game::GameCore>();
        sound = &Make("SoundManager").AddComponent<game::SoundManager>();
        ui = &Make("UIManager").AddComponent<game::UIManager>();
        auto& pageObject = Make("InGameUIPage", &ui->Object());
        pageObject.SetActive(false);
        page = &pageObject.AddComponent<game::InGameUIPage>();
        ui->inGamePage = page;
    }
    ~SessionTest() override {
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        game::MultiModeUI::multGameMode = 0;
    }

    /// A run in `mode` just past its ready phase: timer set, clock running, page shown.
    void StartRun(game::GameMode mode) {
        core->gameMode = mode;
        ui->ShowPage(game::UIScreens::PlayModeScreen);
        session->ChangeState(game::GameplayStates::Racing);
        session->RaceStarted();
    }
};

} // namespace lanefire::test
