#pragma once
// A small racer level for the session tests: clock, core, level root with the session and
// a car below it, the in-race page (hidden), the spawner with a pool of plain traffic cars
// and the sound manager, on a configuration of three worlds and two bets. The car and the camera
// carry ears that write what the session tells them into the captured log.

#include "engine/core/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_play.hpp"
#include "game/track/level_manager.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/follow_player.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/opponent_movement.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "tests/support/engine_fixture.hpp"

#include <memory>
#include <string_view>

namespace lanefire::test {

/// Writes one information line per notice the session sends to its object, "<object>
/// heard <notice>", for a test to count in the captured log. A car copied from a template
/// that carries ears carries its own.
class SessionEars : public engine::Behaviour {
public:
    void TimeEnded() { Note("OnTimeEnded"); }
    void StartRunning() { Note("OnStartRunning"); }
    void ResumeStop() { Note("ResumeInStoppingState"); }
    void ChangeCamera() { Note("ChangeCamera"); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&SessionEars::TimeEnded>("OnTimeEnded");
        b.Message<&SessionEars::StartRunning>("OnStartRunning");
        b.Message<&SessionEars::ResumeStop>("ResumeInStoppingState");
        b.Message<&SessionEars::ChangeCamera>("ChangeCamera");
    }

private:
    void Note(std::string_view notice) {
        engine::log::Info("{} heard {}", Object().Name(), notice);
    }
};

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
    /// Holds traffic; a test adds the kinds it needs and fills the pools again.
    game::ObjectsPool* pool = nullptr;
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
        carObject.AddComponent<SessionEars>();
        spawner = &Make("SpawnManager", &level->Object()).AddComponent<game::SpawnManager>();
        // The ready phase's traffic comes from the pool: a plain car, enough copies for it.
        auto& trafficTemplate = Make("TrafficTemplate");
        trafficTemplate.SetActive(false);
        trafficTemplate.AddComponent<game::OpponentMovement>();
        pool = &Make("ObjectsPool").AddComponent<game::ObjectsPool>();
        pool->poolList.push_back({game::ObjectType::TrafficVehicle, {&trafficTemplate}, 8});
        pool->FillPools();
        camera = &Make("MainCamera").AddComponent<game::FollowPlayer>();
        camera->Object().AddComponent<SessionEars>();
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

    /// How often `line` ("Player heard OnTimeEnded") was written since the log was cleared.
    std::size_t Heard(std::string_view line) const {
        return log.Count(engine::LogLevel::Info, line);
    }

    /// The run's timer stands still for the freeze (1.5 s) that a start, a reset or a
    /// checkpoint arms, then counts down. Call with the run's clock running.
    void ExpectFreezeThenCountdown() {
        const float armed = session->GamePlayTime();
        Step(84); // 1.4 s
        EXPECT_EQ(session->GamePlayTime(), armed) << "the timer moved during the freeze";
        Step(12); // to 1.6 s
        EXPECT_LT(session->GamePlayTime(), armed) << "the timer still stands after the freeze";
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
