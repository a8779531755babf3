// An online race in the racer scene from its real files: the rival is placed when racing
// starts, dressed as the opponent (one drawn from the roster when no lobby chose one),
// races beside the car, and goes back to the pool at the finish with both times written
// down, or when the race is left before it.

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "game/core/online_match.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/session/game_play.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/vehicles/autopilot.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/rival_car.hpp"
#include "tests/game/session/racer_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class MultiRaceTest : public lanefire::test::RacerSceneTest {
protected:
    game::GamePlay* session = nullptr;

    MultiRaceTest() { game::OnlineMatch::Current() = {}; }
    ~MultiRaceTest() override { game::OnlineMatch::Current() = {}; }

    void StartMulti() {
        ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
        Step();
        game::GameCore* core = game::GameCore::FindInstance();
        core->gameMode = game::GameMode::Multi;
        game::MultiModeUI::multGameMode = 0; // the shortest bet
        core->Object().AddComponent<game::Autopilot>();
        auto* starter = engine.FindComponent<game::GameInitializer>(true);
        ASSERT_NE(starter, nullptr);
        starter->Object().SetActive(true);
        Step(13);
        session = game::GamePlay::FindInstance();
        ASSERT_TRUE(session->GamePlayStarted());
    }

    game::RivalCar* Rival() {
        engine::SceneObject* rival = engine.FindWithTag("RivalCar");
        return rival ? rival->FindComponent<game::RivalCar>() : nullptr;
    }
};

TEST_F(MultiRaceTest, TheRivalRacesBesideTheCarAndTheFinishWritesBothTimes) {
    StartMulti();
    game::RivalCar* rival = Rival();
    ASSERT_NE(rival, nullptr);
    // No lobby ran: the opponent was drawn from the roster, and its avatar rides the car.
    const game::OnlineMatch& match = game::OnlineMatch::Current();
    EXPECT_FALSE(match.opponentName.empty());
    ASSERT_NE(match.opponentAvatar, nullptr);
    ASSERT_NE(rival->playerAvatarImg.Get(), nullptr);
    EXPECT_EQ(rival->playerAvatarImg->sprite, match.opponentAvatar);
    EXPECT_TRUE(rival->playerAvatarImg->Object().ActiveInHierarchy());
    EXPECT_TRUE(rival->defaultModel->ActiveSelf());

    // Twenty seconds of the game's own driver through the traffic: the rival stays close.
    const engine::SceneObject& car = session->Player()->Object();
    float farthest = 0.0f;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        Step();
        if (frame > 60 * 5)
            farthest = std::max(farthest, std::fabs(rival->Object().GetTransform().Position().z -
                                                    car.GetTransform().Position().z));
    }
    EXPECT_LT(farthest, 40.0f);

    // The display's two bars follow both cars along the bet's kilometre.
    auto* page = engine.FindComponent<game::InGameUIPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->multiBars.Get(), nullptr);
    EXPECT_TRUE(page->multiBars->ActiveInHierarchy());
    const auto* player = session->Player();
    const float expected = std::clamp(player->distance / 1000.0f, 0.0f, 1.0f);
    EXPECT_GT(expected, 0.05f);
    EXPECT_NEAR(page->playerProgress->fillAmount, expected, 0.02f);
    const float gap = rival->Object().GetTransform().Position().z - car.GetTransform().Position().z;
    EXPECT_NEAR(page->rivalProgress->fillAmount, expected + gap / 1000.0f, 0.02f);

    session->FinishGame();
    EXPECT_TRUE(match.finished);
    EXPECT_NEAR(match.playerTime, 20.0f + 13.0f / 60.0f, 0.5f);
    EXPECT_GT(match.rivalTime, 0.0f);
    EXPECT_EQ(Rival(), nullptr) << "the rival is back in the pool";
    EXPECT_FALSE(rival->Object().ActiveSelf());
    EXPECT_EQ(rival->maxSpeed, 150.0f); // its own speeds again
    ExpectNoErrors();
}

TEST_F(MultiRaceTest, LeavingTheRaceTakesTheRivalOffTheRoad) {
    StartMulti();
    ASSERT_NE(Rival(), nullptr);
    session->QuitGame();
    Step();
    EXPECT_EQ(Rival(), nullptr);
    EXPECT_FALSE(game::OnlineMatch::Current().finished);
    ExpectNoErrors();
}

} // namespace
