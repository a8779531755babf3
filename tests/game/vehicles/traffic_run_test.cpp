// The racer scene against long runs. The pools: the car driven along the streamed road at a
// steady speed (below the coins', just above the traffic's, at a start speed, at top speed,
// on nitro) in the one-way, the two-way and the time-trial mode; no pool may ever grow. The
// game's own driver: kilometres of traffic and road works without a hit.

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/session/game_core.hpp"
#include "game/session/game_initializer.hpp"
#include "game/session/game_play.hpp"
#include "game/vehicles/autopilot.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "game/vehicles/player_movement.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "tests/game/session/racer_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

namespace {

using game::ObjectType;

struct DriveCase {
    const char* name;
    game::GameMode mode;
    float speed; // m/s
    int seconds;
};
void PrintTo(const DriveCase& c, std::ostream* os) {
    *os << c.name;
}

class TrafficRunTest : public lanefire::test::RacerSceneTest,
                       public ::testing::WithParamInterface<DriveCase> {};

TEST_P(TrafficRunTest, ThePoolsNeverGrowOverALongRun) {
    const DriveCase& c = GetParam();
    ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
    Step();
    game::GameCore::FindInstance()->gameMode = c.mode;
    auto* starter = engine.FindComponent<game::GameInitializer>(true);
    ASSERT_NE(starter, nullptr);
    starter->Object().SetActive(true);
    Step(13); // the world, the ready phase, racing
    game::GamePlay* session = game::GamePlay::FindInstance();
    ASSERT_TRUE(session->GamePlayStarted());
    game::ObjectsPool* pool = game::ObjectsPool::FindInstance();
    std::array<std::size_t, game::kObjectTypeCount> made{};
    for (std::size_t k = 0; k < made.size(); ++k)
        if (game::Pool* p = pool->PoolOf(static_cast<ObjectType>(k)))
            made[k] = p->pool.size();

    // Straight on in the middle lane, whatever is in the way: the car is moved, shoving the
    // traffic it meets ahead of it (a harder road than a driver makes) and passing through
    // the road works it has no driver to steer round. A hard hit can make the session swap
    // in a fresh car, so the car is asked for again every frame.
    const engine::Vector3 start = session->Player()->Object().GetTransform().Position();
    float distance = 0.0f;
    std::array<int, game::kObjectTypeCount> peak{};
    for (int frame = 1; frame <= c.seconds * 60; ++frame) {
        game::PlayerMovement* car = session->Player();
        ASSERT_NE(car, nullptr);
        auto* body = car->Object().FindComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        body->isKinematic = true;
        distance = c.speed * static_cast<float>(frame) / 60.0f;
        car->distance = distance;
        body->MovePosition(start + engine::Vector3{0, 0, distance});
        Step();
        for (std::size_t k = 0; k < peak.size(); ++k)
            if (game::Pool* p = pool->PoolOf(static_cast<ObjectType>(k))) {
                const int used = static_cast<int>(std::count_if(
                    p->pool.begin(), p->pool.end(), [](const auto& e) { return !e.isFree; }));
                peak[k] = std::max(peak[k], used);
            }
    }
    EXPECT_NEAR(session->Player()->Object().GetTransform().Position().z - start.z, distance, 1.0f);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Pool limit exceeded"), 0u);
    for (std::size_t k = 0; k < made.size(); ++k)
        if (game::Pool* p = pool->PoolOf(static_cast<ObjectType>(k))) {
            EXPECT_EQ(p->pool.size(), made[k]) << game::ObjectTypeName(static_cast<ObjectType>(k));
            RecordProperty(std::string("peak_") +
                               std::string(game::ObjectTypeName(static_cast<ObjectType>(k))),
                           peak[k]);
        }
    // The road was busy: traffic and coins came and went.
    EXPECT_GE(peak[static_cast<std::size_t>(ObjectType::TrafficVehicle)], 5);
    EXPECT_GE(peak[static_cast<std::size_t>(ObjectType::BonusCoin)], 5);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TrafficRunTest,
    ::testing::Values(DriveCase{"StartSpeed", game::GameMode::Single, 60.0f, 120},
                      DriveCase{"TopSpeed", game::GameMode::Single, 83.0f, 120},
                      DriveCase{"Nitro", game::GameMode::Single, 150.0f, 60},
                      DriveCase{"TwoWay", game::GameMode::Double, 60.0f, 120},
                      DriveCase{"JustAboveTheTraffic", game::GameMode::Single, 42.5f, 150},
                      // Slower than the coins: they run away and must not pile up ahead.
                      DriveCase{"SlowerThanTheCoins", game::GameMode::Single, 30.0f, 150},
                      DriveCase{"TimeTrial", game::GameMode::TimeTrial, 70.0f, 65}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct PilotCase {
    const char* name;
    game::GameMode mode;
};
void PrintTo(const PilotCase& c, std::ostream* os) {
    *os << c.name;
}

class AutopilotRunTest : public lanefire::test::RacerSceneTest,
                         public ::testing::WithParamInterface<PilotCase> {};

// The game's own driver through the streamed road with its traffic, coins and road works:
// three kilometres without losing health, which needs its lane changes and brakes, and road
// works that give way when it clips them.
TEST_P(AutopilotRunTest, DrivesThreeKilometresWithoutAHit) {
    ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
    Step();
    game::GameCore* core = game::GameCore::FindInstance();
    core->gameMode = GetParam().mode;
    core->Object().AddComponent<game::Autopilot>();
    auto* starter = engine.FindComponent<game::GameInitializer>(true);
    ASSERT_NE(starter, nullptr);
    starter->Object().SetActive(true);
    Step(13);
    game::GamePlay* session = game::GamePlay::FindInstance();
    ASSERT_TRUE(session->GamePlayStarted());
    const std::int32_t health = session->CarHealth();
    int frames = 0;
    while (session->Player() && session->Player()->distance < 3000.0f && frames < 180 * 60) {
        Step();
        ++frames;
    }
    ASSERT_NE(session->Player(), nullptr);
    EXPECT_GE(session->Player()->distance, 3000.0f) << "after " << frames / 60 << " s";
    EXPECT_FALSE(session->Player()->isDead);
    EXPECT_EQ(session->CarHealth(), health);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Modes, AutopilotRunTest,
                         ::testing::Values(PilotCase{"Single", game::GameMode::Single},
                                           PilotCase{"FreeRide", game::GameMode::FreeRide}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
