// The core's lanes and world objects, the profile it loads, and the configuration's rules.

#include "game/session/game_core.hpp"

#include "engine/core/clock.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/template_library.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "tests/game/session/session_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::Configurations;
using game::GameCore;
using lanefire::test::SessionTest;

// Exact comparison works because multiples of 0.375 have exact binary values.
TEST(LaneLayoutTest, TrafficLanesSitAtFiveFixedFactors) {
    const auto lanes = GameCore::CalculateLanesNonPlayer();
    const float expected[] = {-0.75f, -0.375f, 0.0f, 0.375f, 0.75f};
    for (int i = 0; i < GameCore::LANE_COUNT; ++i)
        EXPECT_EQ(lanes[i], expected[i]) << "lane " << i;
    // The factors are scaled by LANE_MULT to give positions: 0.75 times 9 is 6.75 for the
    // outermost lane.
    EXPECT_FLOAT_EQ(lanes[4] * GameCore::LANE_MULT, 6.75f);
}

// Fifteen lanes leave fourteen steps across a width of 1.5, so a step is about 0.10714, or
// 0.9642857 once multiplied by LANE_MULT. That step has no exact binary value, hence the
// tolerances everywhere but at the first lane.
TEST(LaneLayoutTest, FifteenPlayerLanesSpanTheSameWidth) {
    const auto lanes = GameCore::CalculateLanes();
    EXPECT_EQ(lanes[0], -0.75f);
    EXPECT_NEAR(lanes[7], 0.0f, 1e-6f);
    EXPECT_NEAR(lanes[14], 0.75f, 1e-6f);
    EXPECT_NEAR((lanes[1] - lanes[0]) * GameCore::LANE_MULT, 0.9642857f, 1e-5f);
    EXPECT_EQ(GameCore::playerLanes, lanes);
}

// Fifteen player lanes fold into five traffic lanes in groups of three: 0 to 2 give 0, 3 starts
// lane 1, 7 is in the middle group and 12 to 14 give 4.
TEST(LaneLayoutTest, PlayerLanesFallInTrafficLanesByThrees) {
    struct Case {
        int playerLane;
        int trafficLane;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{7, 2}, Case{12, 4},
                          Case{13, 4}, Case{14, 4}})
        EXPECT_EQ(GameCore::TrafficLaneOf(c.playerLane), c.trafficLane) << c.playerLane;
    // Every player lane lies inside the span of its traffic lane.
    const auto player = GameCore::CalculateLanes();
    const auto traffic = GameCore::CalculateLanesNonPlayer();
    // The limit is half the traffic spacing, 0.1875, plus a little over one player step. The slack
    // is needed: player lanes 2 and 12 sit about 0.214 from their traffic lane, nearer to the
    // neighbouring one, because the grouping goes by index and not by distance.
    for (int j = 0; j < GameCore::PLAYER_LANE_COUNT; ++j)
        EXPECT_LE(std::abs(player[j] - traffic[GameCore::TrafficLaneOf(j)]), 0.375f / 2 + 0.11f)
            << j;
}

TEST(ConfigurationTest, WorldCountAddsADefaultWorldAndNeverShrinks) {
    Configurations config;
    // Asked before worldInfo[0] is read: as the test is named, the count is what puts the default
    // world there.
    EXPECT_EQ(config.WorldCount(), 1);
    EXPECT_EQ(config.worldInfo[0].worldName, "New World ");
    EXPECT_EQ(config.worldInfo[0].coinsNeededToUnlock, 1000);

    struct Case {
        int written;
        int count;
    };
    // The cases share one configuration, so their order matters. 6 grows the list, 4 is ignored as
    // smaller, 11 is refused outright and not cut down to a limit, and 10 is then still accepted.
    for (const Case& c : {Case{6, 6}, Case{4, 6}, Case{11, 6}, Case{10, 10}}) {
        config.SetWorldCount(c.written);
        EXPECT_EQ(config.WorldCount(), c.count) << c.written;
    }
}

TEST(ConfigurationTest, ANewWorldGetsTheDefaultTrackSetUp) {
    const Configurations::WorldInfo world;
    const Configurations::TrackData& t = world.trackInfo;
    EXPECT_EQ(t.worldBlockID, game::EndlessTrack::TrackID::WORLD_CHUNK_1);
    ASSERT_EQ(t.trackDataList.size(), 1u);
    EXPECT_EQ(t.trackDataList[0].trackStartID, game::EndlessTrack::TrackID::WORLD_CHUNK_1);
    ASSERT_EQ(t.trackDataList[0].blocks.size(), 1u);
    // The block list has one entry, but nothing has been assigned to it yet.
    EXPECT_FALSE(t.trackDataList[0].blocks[0].WasSet());
    ASSERT_EQ(t.stageConfiguration.size(), 1u);
    const auto& stage = t.stageConfiguration[0];
    EXPECT_EQ(stage.ambientIdList,
              std::vector<game::EndlessTrack::TrackID>{game::EndlessTrack::TrackID::WORLD_CHUNK_1});
    EXPECT_EQ(stage.minDurationInMeters, 50000.0f);
    EXPECT_EQ(stage.maxDurationInMeters, 60000.0f);
    EXPECT_EQ(stage.minSingleAmbientDurationInMeters, 2000.0f);
    EXPECT_EQ(stage.maxSingleAmbientDurationInMeters, 3000.0f);
}

// With two worlds and one bet the valid indices are 0 and 1 for worlds and 0 for bets. Anything
// outside them gives a null pointer or leaves the list alone, and logs an error.
TEST(ConfigurationTest, OutOfRangeWorldsAndBetsAreRefusedWithALine) {
    engine::LogCapture log;
    Configurations config;
    config.SetWorldCount(2);
    config.bets.resize(1);
    EXPECT_NE(config.World(1), nullptr);
    EXPECT_EQ(config.World(2), nullptr);
    EXPECT_EQ(config.World(-1), nullptr);
    EXPECT_NE(config.Bet(0), nullptr);
    EXPECT_EQ(config.Bet(1), nullptr);
    config.RemoveAtIndex(5);
    EXPECT_EQ(config.WorldCount(), 2);
    config.RemoveAtIndex(0);
    EXPECT_EQ(config.WorldCount(), 1);
    // One error for each refusal: World(2), World(-1), Bet(1) and RemoveAtIndex(5). The valid
    // calls add none.
    EXPECT_EQ(log.Errors().size(), 4u);
}

class GameCoreTest : public SessionTest {};

TEST_F(GameCoreTest, TheCurrentWorldFallsBackToWorldZeroWithALine) {
    Configurations::Instance().worldInfo[0].worldName = "first";
    Configurations::Instance().worldInfo[2].worldName = "third";
    struct Case {
        int world;
        const char* name;
        bool error;
    };
    for (const Case& c :
         {Case{2, "third", false}, Case{3, "first", true}, Case{-1, "first", true}}) {
        // Cleared for each case, so the count below covers setting the world and reading it back
        // together: one bad index gives exactly one error over the two calls.
        log.Clear();
        core->SetCurrentWorld(c.world);
        EXPECT_EQ(core->CurrentWorldInfo().worldName, c.name) << c.world;
        EXPECT_EQ(log.Errors().size(), c.error ? 1u : 0u) << c.world;
    }
}

TEST_F(GameCoreTest, AnEmptyConfigurationStillHasAWorldToFallBackOn) {
    // Replaces the fixture's worlds with a configuration nobody filled in, so even world zero has
    // to come from the defaults.
    Configurations::SetInstance(std::make_shared<Configurations>());
    core->SetCurrentWorld(4);
    EXPECT_EQ(core->CurrentWorldInfo().worldName, "New World ");
}

TEST_F(GameCoreTest, WorldsAreNamedAfterTheirIdWithNoSeparator) {
    core->SetCurrentWorld(3);
    EXPECT_EQ(core->TrackObjectName(), "THISISWORLD3");

    // The template sits in a scene of the Assets kind, apart from the running ones, and the world
    // made from it is looked up by its new name.
    engine::Scene& templates = engine.CreateScene("templates", engine::Scene::Kind::Assets);
    core->gameWorldTemplate = &engine.CreateObject("World", nullptr, &templates);
    engine::SceneObject* world = core->CreateWorld(3);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(engine.Find("THISISWORLD3"), world);
    EXPECT_EQ(core->previousWorldName, "THISISWORLD3");

    // Without a template the call must return null and log a single error, not fail on the missing
    // object.
    core->gameWorldTemplate = nullptr;
    EXPECT_EQ(core->CreateWorld(4), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no world template"), 1u);
}

TEST_F(GameCoreTest, StartupSetsTheFrameRateAndInitialisesTheLevel) {
    // Set to zero first, so the expected rate can only have come from the core's startup during
    // the step.
    engine.GetTime().SetTargetFrameRate(0);
    Step();
    EXPECT_EQ(engine.GetTime().TargetFrameRate(), GameCore::kTargetFrameRate);
    EXPECT_NE(level->RootCell(), nullptr);
    EXPECT_TRUE(core->screenNeverSleeps);
    // The shared lanes table holds the five traffic factors; the fifteen player factors are kept
    // apart in playerLanes.
    EXPECT_EQ(GameCore::lanes, GameCore::CalculateLanesNonPlayer());
}

TEST_F(GameCoreTest, TheProfileIsSavedInTheBackgroundAndReadBackOnReturn) {
    Step();
    game::PlayerDataPersistant::Instance().SetCoins(4321);
    // Pausing is what writes the profile, so 4321 is stored here. The later change to 1 stays in
    // memory, and returning replaces it with the stored 4321.
    engine.NotifyAppPause(true);
    EXPECT_FALSE(core->screenNeverSleeps);
    // A change made while away (another copy of the game, a restored backup) is read back.
    game::PlayerDataPersistant::Instance().SetCoins(1);
    engine.NotifyAppPause(false);
    EXPECT_EQ(game::PlayerDataPersistant::Instance().Coins(), 4321);
    EXPECT_TRUE(core->screenNeverSleeps);
    // Still zero straight after the return: the check is put off, not made inside the
    // notification.
    EXPECT_EQ(sound->deviceMusicChecks, 0);
    Step(); // the music check waits for the end of the frame
    EXPECT_EQ(sound->deviceMusicChecks, 1);
}

// The core reads the profile when it is made, for the session's car catalogue and the
// configured worlds' prices.
class ProfileLoadTest : public lanefire::test::EngineTest {
protected:
    ProfileLoadTest() {
        game::Setup(engine);
        game::PlayerDataPersistant::ResetInstance();
        auto config = std::make_shared<Configurations>();
        config->worldInfo.resize(4);
        // A world that costs nothing starts open and a priced one starts locked, so these prices
        // give the lock flags false, true, false, true that the tests below expect.
        const std::int32_t prices[] = {0, 300, 0, 800};
        for (std::size_t i = 0; i < 4; ++i)
            config->worldInfo[i].coinsNeededToUnlock = prices[i];
        // Must be in place before a test makes a core, which reads the prices as it is created.
        Configurations::SetInstance(config);
    }
    // Both instances are shared by the whole program, so they are dropped to keep these prices and
    // this profile out of later tests.
    ~ProfileLoadTest() override {
        Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
    }
    static const game::PlayerDataPersistant& Profile() {
        return game::PlayerDataPersistant::Instance();
    }
};

TEST_F(ProfileLoadTest, TheCoreReadsTheSessionsCatalogueBeforeTheSessionIsMade) {
    // As in the racer scene: the core comes first in the file, so it is created before the
    // session, whose catalogue the file has set already.
    auto& level = Make("Level");
    // Kept inactive so that adding the components does not start them yet; the catalogue and the
    // stored upgrade can be filled in first.
    level.SetActive(false);
    Make("GameCore", &level).AddComponent<GameCore>();
    auto& session = Make("GamePlay", &level).AddComponent<game::GamePlay>();
    struct Car {
        const char* name;
        game::CarID id;
        std::int32_t cost;
    };
    for (const Car& c :
         {Car{"Starter", game::CarID::Car1, 0}, Car{"Middle", game::CarID::Car3, 500},
          Car{"Top", game::CarID::Car11, 900}}) {
        auto& movement = Make(c.name).AddComponent<game::PlayerMovement>();
        movement.customizationData.carId = c.id;
        session.playerCars.push_back({&movement, c.name, c.cost});
    }
    // Stored before the level wakes, so the profile finds it while loading. It comes back below as
    // upgrade 0 of Car11.
    prefs.SetInt("Car11_P_ACC", 8);

    // Starts the core and then the session, in the order they were added. By now the session's car
    // list is complete, although the session itself has not started.
    level.SetActive(true);

    EXPECT_EQ(Profile().WorldLockStatus(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(Profile().CarList().size(), 3u);
    EXPECT_EQ(game::PlayerDataPersistant::Instance().GetCarUpgradeValue(game::CarID::Car11, 0), 8);
    ExpectNoErrors();
}

TEST_F(ProfileLoadTest, WithoutASessionTheProfileHasNoCarsAndSaysSo) {
    // No inactive parent this time, so the core starts, and loads the profile, as soon as it is
    // added.
    Make("GameCore").AddComponent<GameCore>();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"No race session: the profile loads "
                                                     "without the car catalogue"});
    EXPECT_TRUE(Profile().CarList().empty());
    // The world locks depend on the configuration alone, so they are right even without a session.
    EXPECT_EQ(Profile().WorldLockStatus(), (std::vector<bool>{false, true, false, true}));
}

TEST(ConfigurationAssetTest, TheShippedConfigurationHasPricedWorldsBetsAndDailyRewards) {
    const std::filesystem::path assets = engine::FindAssetsFolder("lanefire_game_tests");
    ASSERT_FALSE(assets.empty());
    engine::LogCapture log;
    // The worlds name their road blocks by template: loading them needs the game's types
    // and a template library, as in the game.
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::PhysicsSystem physics{engine};
    game::Setup(engine);
    engine::Resources resources(assets);
    engine.SetService(&resources);
    // Created before the configuration is loaded, because the road blocks in it are resolved
    // through this library.
    engine::TemplateLibrary templates(engine, assets, &resources);
    auto config = resources.Load<Configurations>(Configurations::kResourceName);
    ASSERT_NE(config, nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    // Fatal, unlike most checks here, because world 0 is indexed just below.
    ASSERT_GE(config->worldInfo.size(), 3u);
    EXPECT_LE(config->worldInfo.size(), static_cast<std::size_t>(Configurations::MAX_WORLDS));
    EXPECT_EQ(config->worldInfo[0].coinsNeededToUnlock, 0);
    for (std::size_t i = 0; i < config->worldInfo.size(); ++i) {
        const auto& w = config->worldInfo[i];
        SCOPED_TRACE(w.worldName);
        EXPECT_FALSE(w.worldName.empty());
        EXPECT_NE(w.skyboxMat, nullptr);
        EXPECT_FALSE(w.trackInfo.trackDataList.empty());
        // Only the first world may be free: a price of zero would leave a later world unlocked
        // from the start.
        if (i > 0) {
            EXPECT_GT(w.coinsNeededToUnlock, 0);
        }
    }
    ASSERT_GE(config->bets.size(), 6u);
    for (const game::WorldBetInfo& bet : config->bets) {
        SCOPED_TRACE(bet.title);
        EXPECT_GT(bet.betPrice, 0);
        EXPECT_GT(bet.distance, 0);
        EXPECT_GE(bet.playerCount, 2);
        EXPECT_GE(bet.worldId, 0);
        // A bet names its world by index, so it must fall inside the shipped list; with three
        // worlds, 2 is the highest allowed.
        EXPECT_LT(bet.worldId, static_cast<int>(config->worldInfo.size()));
    }
    for (std::int32_t price : config->dailyRewardPrices)
        EXPECT_GT(price, 0);
}

} // namespace
