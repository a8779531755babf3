// Worlds with a price in the racer scene from its real files: no path races one still
// locked (the menus' play, a run asked for by number), and one bought on the world map
// stays bought after the program starts again.

#include "engine/core/engine.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/session/game_core.hpp"
#include "game/session/race_start.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/race_front_end.hpp"
#include "tests/game/session/racer_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// World 1 of the configuration costs 5000 coins.
constexpr std::int32_t kPricedWorld = 1;
constexpr std::int32_t kPrice = 5000;

class WorldLockTest : public lanefire::test::RacerSceneTest {
protected:
    void LoadRacer() {
        ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
        Step(3);
        core = game::GameCore::FindInstance();
        ASSERT_NE(core, nullptr);
    }
    bool Start(std::optional<std::int32_t> world, std::string& error) {
        game::RaceRequest request;
        request.world = world;
        return game::StartRace(engine, request, error);
    }
    game::GameCore* core = nullptr;
};

TEST_F(WorldLockTest, ALockedWorldIsRacedByNoPath) {
    LoadRacer();
    ASSERT_TRUE(game::PlayerDataPersistant::Instance().IsWorldLocked(kPricedWorld));
    std::string error;
    // Asked for by number (the command line's --world).
    EXPECT_FALSE(Start(kPricedWorld, error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_EQ(core->CurrentWorld(), 0);
    // Chosen beforehand and started by the menus' play.
    core->SetCurrentWorld(kPricedWorld);
    error.clear();
    auto* race = engine.GetService<game::RaceFrontEnd>();
    ASSERT_NE(race, nullptr);
    EXPECT_FALSE(race->StartRun(error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    // A free world starts.
    error.clear();
    EXPECT_TRUE(Start(0, error)) << error;
}

TEST_F(WorldLockTest, AWorldBoughtOnTheMapIsRacedAndSurvivesARestart) {
    LoadRacer();
    game::PlayerDataPersistant::Instance().SetCoins(kPrice);
    auto* panels = engine.FindComponent<game::MorePanels>(true);
    ASSERT_NE(panels, nullptr);
    panels->OnClickWorld(kPricedWorld); // buys
    EXPECT_EQ(game::PlayerDataPersistant::Instance().Coins(), 0);
    panels->OnClickWorld(kPricedWorld); // chooses
    EXPECT_EQ(core->CurrentWorld(), kPricedWorld);
    std::string error;
    EXPECT_TRUE(Start(std::nullopt, error)) << error;

    // The program starts again: the profile is read from the stored preferences.
    scenes.LoadSceneNow("Empty");
    Step();
    game::PlayerDataPersistant::ResetInstance();
    LoadRacer();
    EXPECT_FALSE(game::PlayerDataPersistant::Instance().IsWorldLocked(kPricedWorld));
    EXPECT_FALSE(engine.GetService<game::RaceFrontEnd>()->World(kPricedWorld).locked);
    EXPECT_TRUE(Start(kPricedWorld, error)) << error;
}

} // namespace
