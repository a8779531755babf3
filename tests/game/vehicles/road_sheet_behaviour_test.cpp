// Road timer sheets: the display's sheet indicator while the player's car is on one, and the
// sheet's own return to the pool once the car is 30 m past it.

#include "game/vehicles/road_sheet_behaviour.hpp"

#include "game/core/lane_layout.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::ObjectType;

class RoadSheetTest : public lanefire::test::RoadTest {
protected:
    engine::RigidBody* carBody = nullptr;

    RoadSheetTest() {
        for (bool positive : {true, false}) {
            engine::SceneObject& sheet = Template(ObjectType::RoadTimerSheet);
            auto& box = sheet.AddComponent<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {3.2f, 2.0f, 8.0f};
            box.center = {0, 1, 0};
            sheet.FindComponent<game::RoadSheetBehaviour>()->isPostive = positive;
            Stock(positive ? ObjectType::RoadTimerSheet : ObjectType::BonusCoin, sheet, 1);
        }
        pool->FillPools();
        carBody = &player->Object().AddComponent<engine::RigidBody>();
        carBody->useGravity = false;
        Make("Collider", &player->Object()).AddComponent<engine::BoxCollider>().size = {1.8f, 1.3f,
                                                                                        3.9f};
        spawner->OnStartGame();
        PlaceCar(0.0f);
        Tick();
    }

    /// A sheet of the given sign in the middle lane, 40 m ahead of the car.
    engine::SceneObject& Sheet(bool positive) {
        // The negative sheet waits in a pool of its own here, to pick it for certain.
        const ObjectType kind = positive ? ObjectType::RoadTimerSheet : ObjectType::BonusCoin;
        engine::SceneObject* sheet = pool->RequestObject(kind);
        EXPECT_NE(sheet, nullptr);
        sheet->GetTransform().SetPosition(
            {0, 0, player->Object().GetTransform().Position().z + 40});
        sheet->Send(engine::MessageId("ResetSheet"), 2);
        return *sheet;
    }

    void Drive(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            carBody->SetVelocity({0, 0, speed});
            Tick();
        }
    }
};

TEST_F(RoadSheetTest, TheIndicatorShowsWhileTheCarIsOnTheSheetAndTheSheetGoesBackBehindIt) {
    engine::SceneObject& sheet = Sheet(true);
    Drive(20.0f, 60); // 24 m: not on it yet
    EXPECT_TRUE(session.sheetCalls.empty());
    Drive(20.0f, 30); // on it
    EXPECT_EQ(session.sheetCalls, (std::vector<std::string>{"+show"}));
    Drive(20.0f, 30); // off it again
    EXPECT_EQ(session.sheetCalls, (std::vector<std::string>{"+show", "+hide"}));
    EXPECT_TRUE(sheet.ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "road age hoa"), 0u);
    // 30 m past it, it goes back to the pool by itself.
    Drive(20.0f, 60);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "road age hoa"), 1u);
    EXPECT_FALSE(sheet.ActiveSelf());
    EXPECT_EQ(InUse(ObjectType::RoadTimerSheet), 0);
    ExpectNoErrors();
}

// A sheet that takes time says so; one taken away under the car (the run ends on it) hides
// the indicator as the car leaving it would.
TEST_F(RoadSheetTest, ASheetTakenAwayUnderTheCarHidesTheIndicator) {
    engine::SceneObject& sheet = Sheet(false);
    Drive(20.0f, 110);
    ASSERT_EQ(session.sheetCalls, (std::vector<std::string>{"-show"}));
    pool->NotifyDestroyingParent(sheet, ObjectType::BonusCoin);
    EXPECT_EQ(session.sheetCalls, (std::vector<std::string>{"-show", "-hide"}));
    Drive(20.0f, 10);
    EXPECT_EQ(session.sheetCalls.size(), 2u);
}

TEST_F(RoadSheetTest, ASheetIsPlacedInItsLane) {
    engine::SceneObject& sheet = Sheet(true);
    for (int lane = 0; lane < 5; ++lane) {
        sheet.Send(engine::MessageId("ResetSheet"), lane);
        EXPECT_EQ(sheet.GetTransform().Position().x, game::LaneLayout::TrafficLaneX(lane));
        EXPECT_EQ(sheet.GetTransform().Position().z, 40.0f);
    }
}

} // namespace
