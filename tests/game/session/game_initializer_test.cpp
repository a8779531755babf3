// The run start on a small level: world loading, reuse and replacement, a missing world,
// the menus' preloaded car, and showing or hiding a car.

#include "game/session/game_initializer.hpp"

#include "engine/physics/collider.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/endless_track.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "tests/game/session/session_fixture.hpp"
#include "tests/game/track/block_kit.hpp"

#include <gtest/gtest.h>

namespace {

using game::GameplayStates;
using lanefire::test::SessionTest;

class GameInitializerTest : public SessionTest {
protected:
    engine::Scene& templates = engine.CreateScene("templates", engine::Scene::Kind::Assets);
    engine::SceneObject* carTemplate = nullptr;
    game::GameInitializer* starter = nullptr;
    lanefire::test::BlockKit blocks{engine};

    GameInitializerTest() {
        // The worlds' track set-ups name no blocks: the core's default block is the road.
        core->defaultEndlessBlock = &blocks.Straight("Road");
        engine::SceneObject& world = engine.CreateObject("World", nullptr, &templates);
        world.AddComponent<game::EndlessTrack>();
        core->gameWorldTemplate = &world;
        carTemplate = &engine.CreateObject("CarTemplate", nullptr, &templates);
        carTemplate->AddComponent<game::PlayerMovement>();
        carTemplate->AddComponent<game::EndlessPlayer>();
        core->selectedCar = carTemplate;
        session->car1 = carTemplate;
        // One pooled coin shows when the pools are filled and emptied.
        game::ObjectsPool::PoolData coins;
        coins.objType = game::ObjectType::BonusCoin;
        coins.objTemplates.emplace_back(&engine.CreateObject("Coin", nullptr, &templates));
        coins.quantity = 1;
        pool->poolList.push_back(coins);
        auto& starterObject = Make("GameInitializer");
        starterObject.SetActive(false);
        starter = &starterObject.AddComponent<game::GameInitializer>();
    }

    void StartRunNow() {
        starter->Object().SetActive(true);
        Step(2);
    }
};

TEST_F(GameInitializerTest, TheFirstRunLoadsItsWorldAndReachesRacing) {
    core->SetCurrentWorld(1);
    StartRunNow();
    engine::SceneObject* world = engine.Find("THISISWORLD1");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    EXPECT_TRUE(page->Object().ActiveSelf());
    EXPECT_EQ(page->startRefreshes, 1);
    EXPECT_FALSE(starter->Object().ActiveSelf());
    ASSERT_NE(pool->PoolOf(game::ObjectType::BonusCoin), nullptr);
    EXPECT_EQ(pool->PoolOf(game::ObjectType::BonusCoin)->pool.size(), 1u);
    // The world is the run's: it heard the run start (the world is no part of the level),
    // and its track follows the run's new car.
    auto* track = world->FindComponent<game::EndlessTrack>();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->gameStarted);
    ASSERT_NE(session->Player(), nullptr);
    EXPECT_EQ(track->controller.Get(),
              session->Player()->Object().FindComponent<game::EndlessPlayer>());
    EXPECT_EQ(track->controller->ActiveBranch(), track->FirstBranch());
    EXPECT_EQ(session->CarHealth(), game::GamePlay::MAX_HEALTH);
    ExpectNoErrors();
}

TEST_F(GameInitializerTest, AnotherWorldReplacesTheLoadedOne) {
    StartRunNow();
    engine::SceneObject* first = engine.Find("THISISWORLD0");
    ASSERT_NE(first, nullptr);
    const engine::Ref<engine::SceneObject> firstCoin(
        pool->PoolOf(game::ObjectType::BonusCoin)->pool.at(0).Object());
    core->SetCurrentWorld(2);
    StartRunNow();
    EXPECT_EQ(engine.Find("THISISWORLD0"), nullptr);
    EXPECT_NE(engine.Find("THISISWORLD2"), nullptr);
    // The old world's copies went with it and the new world has its own.
    EXPECT_EQ(firstCoin.Get(), nullptr);
    ASSERT_EQ(pool->PoolOf(game::ObjectType::BonusCoin)->pool.size(), 1u);
    EXPECT_NE(pool->PoolOf(game::ObjectType::BonusCoin)->pool[0].Object(), nullptr);
    EXPECT_EQ(core->previousWorldName, "THISISWORLD2");
    ExpectNoErrors();
}

TEST_F(GameInitializerTest, AMissingWorldIsReportedAndTheRunStillStarts) {
    core->gameWorldTemplate = nullptr;
    StartRunNow();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no world template"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"THISISWORLD0\" not found"), 1u);
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    ASSERT_NE(session->Player(), nullptr);
    Step(12);
    EXPECT_TRUE(session->GamePlayStarted());
}

TEST_F(GameInitializerTest, APreloadedWorldGivesTheMenusACarFromCar1) {
    engine::SceneObject* world = core->CreateWorld(0); // the world already in the scene
    ASSERT_NE(world, nullptr);
    session->LoadNewLevel(true);
    Step(1);
    EXPECT_EQ(session->GameState(), GameplayStates::Offgame);
    ASSERT_NE(session->Player(), nullptr);
    EXPECT_NE(session->Player(), car);
    EXPECT_EQ(session->NitroRatio(), -0.1f);
    EXPECT_FALSE(starter->Object().ActiveSelf()); // no run was started
    // The menus' car is not remembered: there is no template to make a fresh car from.
    session->OnChangeCarEvent(engine::Vector3::Zero());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no car template to make a fresh car from"), 1u);
    // The world found in the scene is the session's: it hears the next run start.
    auto* track = world->FindComponent<game::EndlessTrack>();
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->gameStarted);
    session->ChangeState(GameplayStates::Start);
    EXPECT_TRUE(track->gameStarted);
}

TEST_F(GameInitializerTest, ActivatingACarSwitchesItsTagColliderAndFollower) {
    auto& carObject = Make("Car");
    auto& box = carObject.AddComponent<engine::BoxCollider>();
    auto& follower = carObject.AddComponent<game::EndlessPlayer>();
    game::GameInitializer::ActivatePlayer(&carObject, false);
    EXPECT_FALSE(carObject.ActiveSelf());
    EXPECT_TRUE(carObject.CompareTag("Untagged"));
    EXPECT_FALSE(box.Enabled());
    EXPECT_FALSE(follower.Enabled());
    game::GameInitializer::ActivatePlayer(&carObject, true);
    EXPECT_TRUE(carObject.ActiveSelf());
    EXPECT_TRUE(carObject.CompareTag("Player"));
    EXPECT_TRUE(box.Enabled());
    EXPECT_TRUE(follower.Enabled());
    game::GameInitializer::ActivatePlayer(nullptr, true); // nothing to show: nothing happens
}

} // namespace
