// A headless run of the racer scene from its real files: the run start, the ready phase,
// racing, and the end of a time trial by its timer.

#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/session/game_play.hpp"
#include "game/track/endless_track.hpp"
#include "game/track/level_manager.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/vehicles/autopilot.hpp"
#include "game/vehicles/opponent_movement.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "tests/game/session/racer_fixture.hpp"
#include "tests/game/session/session_fixture.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::GameplayStates;

/// Writes down the level's run events with the session's state at the time.
class RunRecorder : public engine::Behaviour {
public:
    std::vector<std::string> events;
    void Note(const char* what) {
        const game::GamePlay* s = game::GamePlay::FindInstance();
        events.push_back(std::string(what) + "@" +
                         std::to_string(s ? static_cast<int>(s->GameState()) : -1));
    }
    void Gameover() { Note("OnGameover"); }
    void StartGame() { Note("OnStartGame"); }
    void ChangeCar() { Note("OnChangePlayerCar"); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&RunRecorder::Gameover>("OnGameover");
        b.Message<&RunRecorder::StartGame>("OnStartGame");
        b.Message<&RunRecorder::ChangeCar>("OnChangePlayerCar");
    }
};

using RacerRunTest = lanefire::test::RacerSceneTest;

TEST_F(RacerRunTest, ATimeTrialRunsFromItsStartToTheEndOfItsTimer) {
    ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
    Step();
    game::GamePlay* session = game::GamePlay::FindInstance();
    game::GameCore* core = game::GameCore::FindInstance();
    game::LevelManager* level = game::LevelManager::FindInstance();
    ASSERT_NE(session, nullptr);
    ASSERT_NE(core, nullptr);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(session->Object().GetTransform().Parent(), &level->Object());
    EXPECT_EQ(session->playerCars.size(), 11u);
    auto& recorder = level->Object().AddComponent<RunRecorder>();

    core->gameMode = game::GameMode::TimeTrial;
    // The game's own driver keeps the car out of the traffic for the whole timer.
    core->Object().AddComponent<game::Autopilot>();
    auto* starter = engine.FindComponent<game::GameInitializer>(true);
    ASSERT_NE(starter, nullptr);
    starter->Object().SetActive(true); // what the booster screen does

    // The world is made at the end of this frame; the run is set up then.
    Step();
    engine::SceneObject* world = engine.Find("THISISWORLD0");
    ASSERT_NE(world, nullptr);
    // The world is the run's: its track heard the run start.
    auto* track = world->FindComponentBelow<game::EndlessTrack>();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->gameStarted);
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    EXPECT_FALSE(starter->Object().ActiveSelf());
    game::PlayerMovement* car = session->Player();
    ASSERT_NE(car, nullptr);
    car->Object().AddComponent<lanefire::test::SessionEars>();
    EXPECT_EQ(engine.FindWithTag("Player"), &car->Object());
    EXPECT_EQ(car->customizationData.carId, game::CarID::Car1);
    auto* spawner = session->spawnManager.Get();
    ASSERT_NE(spawner, nullptr);
    // The ready phase's line of traffic, 200, 272, 344 and 416 m ahead of the car.
    ASSERT_EQ(spawner->ActiveOpponents().size(),
              static_cast<std::size_t>(game::GamePlay::kReadyTrafficCount));
    const float carZ = car->Object().GetTransform().Position().z;
    for (std::size_t i = 0; i < spawner->ActiveOpponents().size(); ++i) {
        engine::SceneObject* traffic = spawner->ActiveOpponents()[i].Get();
        ASSERT_NE(traffic, nullptr);
        EXPECT_NE(traffic->FindComponent<game::OpponentMovement>(), nullptr);
        EXPECT_NEAR(traffic->GetTransform().Position().z - carZ,
                    200.0f + game::GamePlay::kReadyTrafficSpacing * static_cast<float>(i), 1.0f);
    }
    EXPECT_TRUE(spawner->started);
    // The time trial adds the road timer sheets to the spawn classes.
    EXPECT_EQ(spawner->objectsToSpawn.size(), 4u);
    EXPECT_FALSE(session->GamePlayStarted()); // the ready phase holds the clock

    // The set-up announced the run in this order: the old run's end and the new run's start
    // (sent while the state passes from Racing to Start), then the new car (in Start).
    EXPECT_EQ((std::vector<std::string>{"OnGameover@2", "OnStartGame@2", "OnChangePlayerCar@0"}),
              recorder.events);

    Step(12); // past the 0.1 s ready phase
    EXPECT_TRUE(session->GamePlayStarted());
    EXPECT_EQ(session->GamePlayTime(), game::GamePlay::kTimeTrialTime);

    auto* page = engine.FindComponent<game::InGameUIPage>();
    ASSERT_NE(page, nullptr);
    int frames = 0;
    double bonus = 0.0; // seconds the checkpoints and the road timer sheets changed it by
    const std::int32_t checkpointsBefore = session->CheckpointCounter();
    while (session->GamePlayStarted() && frames < 160 * 60) {
        session->RefillHealth(); // only the timer may end this run, not a crash
        const float before = session->GamePlayTime();
        Step();
        ++frames;
        // A frame's countdown takes at most a sixtieth of a second off the clock.
        if (std::abs(session->GamePlayTime() - before) > 0.1f)
            bonus += session->GamePlayTime() - before;
    }
    // 70 s of countdown after the 1.5 s freeze; a checkpoint adds to the clock and freezes
    // it again, a road timer sheet adds or takes 5 s.
    const int checkpoints = session->CheckpointCounter() - checkpointsBefore;
    EXPECT_NEAR(frames / 60.0, 71.5 + bonus + checkpoints * game::GamePlay::kFreezeTime, 0.3);
    EXPECT_EQ(session->GamePlayTime(), 0.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Player heard OnTimeEnded"), 1u);
    EXPECT_FALSE(session->CanRessurect());
    EXPECT_TRUE(page->gameOverPageShown);
    EXPECT_EQ(session->GameState(), GameplayStates::Racing); // a finished run keeps its state
    const engine::Ref<game::PlayerMovement> runCar(car);
    Step(60);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Player heard OnTimeEnded"), 1u);
    // The car stopped for good once the time was up and left its distance in the profile; a
    // fresh, stopped car took its place.
    EXPECT_EQ(runCar.Get(), nullptr);
    ASSERT_NE(session->Player(), nullptr);
    EXPECT_TRUE(session->Player()->isDead);
    EXPECT_GT(game::PlayerDataPersistant::Instance().BestMeters(), 300);
    ExpectNoErrors();
}

TEST_F(RacerRunTest, ARestartInTheSameWorldKeepsTheWorld) {
    ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
    Step();
    auto* starter = engine.FindComponent<game::GameInitializer>(true);
    ASSERT_NE(starter, nullptr);
    starter->Object().SetActive(true);
    Step(30);
    engine::SceneObject* world = engine.Find("THISISWORLD0");
    ASSERT_NE(world, nullptr);
    game::PlayerMovement* firstCar = game::GamePlay::FindInstance()->Player();

    starter->Object().SetActive(true);            // restart from the results
    EXPECT_FALSE(starter->Object().ActiveSelf()); // the same world: set up at once
    Step(30);
    std::vector<engine::SceneObject*> players;
    engine.FindAllWithTag("Player", players);
    EXPECT_EQ(players.size(), 1u);
    EXPECT_EQ(engine.Find("THISISWORLD0"), world);
    EXPECT_NE(game::GamePlay::FindInstance()->Player(), firstCar);
    ExpectNoErrors();
}

} // namespace
