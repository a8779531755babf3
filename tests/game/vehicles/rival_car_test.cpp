// The online rival on a bare road: it keeps close to the player over a run whatever the
// player's speed does, moves round traffic (or waits behind it when boxed in), follows the
// player into its lane 3 to 5 s after they part, and goes back to the pool with its own
// speeds; a stop of the player brings it back beside it; the finish writes both times.

#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/lane_layout.hpp"
#include "game/core/online_match.hpp"
#include "game/vehicles/rival_car.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using game::LaneLayout;
using game::ObjectType;
using game::RivalCar;

constexpr float kKmh = 3.6f;

class RivalCarTest : public lanefire::test::RoadTest {
protected:
    engine::SceneObject* runner = nullptr;
    engine::RigidBody* runnerBody = nullptr;
    RivalCar* rival = nullptr;
    engine::RigidBody* rivalBody = nullptr;

    RivalCarTest() {
        // The player's car as the rival sees it: a body on the "Player" layer driven at the
        // speeds a test gives it.
        runner = &Make("Runner", &levelRoot.Root());
        runner->SetLayer(engine.Layers().Find("Player"));
        runnerBody = &BodyOn(*runner);
        session.car = runner;
        session.mode = game::GameMode::Multi;

        engine::SceneObject& templ = engine.CreateObject("Rival", nullptr, &templates);
        BodyOn(templ);
        templ.AddComponent<RivalCar>();
        Stock(ObjectType::MultModeCar, templ, 1);
        pool->FillPools();
    }

    engine::RigidBody& BodyOn(engine::SceneObject& object) {
        auto& body = object.AddComponent<engine::RigidBody>();
        body.useGravity = false;
        body.mass = 1000.0f;
        body.constraints =
            engine::BodyConstraints::FreezePositionY | engine::BodyConstraints::FreezeRotation;
        // A car's box stands on the road, as the generated cars' do.
        auto& box = object.AddComponent<engine::BoxCollider>();
        box.size = {1.9f, 1.3f, 4.9f};
        box.center = {0.0f, 0.8f, 0.0f};
        return body;
    }

    /// The player at road position z in traffic lane `lane`, at `speed` m/s; the rival
    /// placed by the spawner as a race starts.
    void StartRace(float z, int lane, float speed) {
        runner->GetTransform().SetPosition({LaneLayout::TrafficLaneX(lane), 0.0f, z});
        runnerBody->SetVelocity({0.0f, 0.0f, speed});
        // The spawner places the rival by the run's car: it stands where the runner does.
        PlaceCar(z, lane * 3 + 1);
        engine::SceneObject* car = spawner->ActivateMulCar(nullptr, nullptr);
        ASSERT_NE(car, nullptr);
        rival = car->FindComponent<RivalCar>();
        rivalBody = car->FindComponent<engine::RigidBody>();
        ASSERT_NE(rival, nullptr);
    }

    float Lead() const {
        return rival->Object().GetTransform().Position().z - runner->GetTransform().Position().z;
    }

    /// One frame with the player at `speed` m/s, kept in its lane.
    void Drive(float speed) {
        runnerBody->SetVelocity({0.0f, 0.0f, speed});
        Tick();
    }

    /// A slow car in traffic lane `lane`, `ahead` metres before the rival.
    engine::SceneObject& Blocker(int lane, float ahead) {
        engine::SceneObject& car = Make("Blocker" + std::to_string(lane), &levelRoot.Root());
        engine::RigidBody& body = BodyOn(car);
        car.GetTransform().SetPosition({LaneLayout::TrafficLaneX(lane), 0.0f,
                                        rival->Object().GetTransform().Position().z + ahead});
        body.SetVelocity({0.0f, 0.0f, 20.0f});
        return car;
    }
};

// --- keeping close -----------------------------------------------------------------------

struct PaceCase {
    const char* name;
    /// The player's speed (m/s) at second t of the run.
    std::function<float(float)> speed;
};

TEST_F(RivalCarTest, KeepsCloseToThePlayerOverARunWhateverItsSpeedDoes) {
    const PaceCase cases[] = {
        {"steady at 40 m/s", [](float) { return 40.0f; }},
        {"steady at 75 m/s", [](float) { return 75.0f; }},
        {"speeding up from 30 to 80 m/s", [](float t) { return std::min(80.0f, 30.0f + t); }},
        {"slowing from 80 to 25 m/s", [](float t) { return std::max(25.0f, 80.0f - t); }},
        {"hit: halved for 3 s every 15 s",
         [](float t) { return std::fmod(t, 15.0f) < 3.0f ? 30.0f : 60.0f; }},
        {"stop and go", [](float t) { return std::fmod(t, 20.0f) < 4.0f ? 5.0f : 55.0f; }},
    };
    for (const PaceCase& c : cases) {
        // Both kinds of lead: the seed decides which one the set-up draws.
        for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            engine.Rng().Seed(seed);
            StartRace(500.0f, 2, c.speed(0.0f));
            const float keep = rival->keepDistance;
            ASSERT_TRUE((keep >= -15.0f && keep <= -6.0f) || (keep >= 8.0f && keep <= 11.0f))
                << keep;
            float worst = 0.0f;
            for (int frame = 0; frame < 60 * 50; ++frame) {
                const float t = static_cast<float>(frame) * kStep;
                const float lead = Lead();
                Drive(c.speed(t));
                ASSERT_LE(rival->maxSpeed, rival->clampSpeedAt);
                ASSERT_EQ(rival->currentMaxSpeed, rival->maxSpeed);
                // Past its lead the rival drags harder.
                ASSERT_FLOAT_EQ(rivalBody->drag, lead > keep ? 0.3f : 0.1f);
                if (t > 10.0f)
                    worst = std::max(worst, std::fabs(Lead() - keep));
            }
            // After the start it never strays more than a few car lengths from its lead.
            EXPECT_LT(worst, 25.0f);
            EXPECT_LT(std::fabs(Lead() - keep), 4.0f) << "at the end, lead " << Lead();
            pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
        }
    }
    ExpectNoErrors();
}

// Its speed is capped: a player faster than the cap pulls away, and the rival is the cap
// fast, never faster.
TEST_F(RivalCarTest, APlayerFasterThanTheCapPullsAway) {
    StartRace(500.0f, 2, 90.0f);
    rival->clampSpeedAt = 250.0f;
    for (int frame = 0; frame < 60 * 20; ++frame)
        Drive(90.0f);
    EXPECT_NEAR(rivalBody->Velocity().z * kKmh, 250.0f, 3.0f);
    EXPECT_LT(Lead(), -150.0f);
}

// --- lanes --------------------------------------------------------------------------------

struct TrafficCase {
    const char* name;
    std::vector<int> blockedLanes; // the rival's own lane first
    bool movesOver;
};

TEST_F(RivalCarTest, MovesRoundTrafficAheadOrWaitsBehindItWhenBoxedIn) {
    const TrafficCase cases[] = {
        {"a car in its lane", {1}, true},
        {"its lane and the left one", {1, 0}, true},
        {"its lane and the right one", {1, 2}, true},
        {"boxed in", {1, 0, 2}, false},
    };
    for (const TrafficCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The player in lane 3 at 60 m/s; the rival in lane 1 beside it.
        StartRace(500.0f, 3, 60.0f);
        rival->SetCurrentLane(1);
        rival->OnReset();
        rival->keepDistance = 10.0f;
        for (int frame = 0; frame < 30; ++frame)
            Drive(60.0f);
        std::vector<engine::SceneObject*> blockers;
        for (int lane : c.blockedLanes)
            blockers.push_back(&Blocker(lane, 40.0f));
        engine::SceneObject& ahead = *blockers.front();
        bool passedThrough = false;
        for (int frame = 0; frame < 60 * 3; ++frame) {
            for (engine::SceneObject* b : blockers)
                b->FindComponent<engine::RigidBody>()->SetVelocity({0.0f, 0.0f, 20.0f});
            // The lane following stays out of it.
            rival->changeLaneTimer = 10.0f;
            Drive(60.0f);
            const engine::Vector3 p = rival->Object().GetTransform().Position();
            const engine::Vector3 b = ahead.GetTransform().Position();
            if (std::fabs(p.x - b.x) < 1.5f && p.z > b.z - 4.9f)
                passedThrough = true;
        }
        EXPECT_FALSE(passedThrough);
        const engine::Vector3 p = rival->Object().GetTransform().Position();
        if (c.movesOver) {
            EXPECT_NE(rival->CurrentLane(), 1);
            EXPECT_GT(p.z, ahead.GetTransform().Position().z) << "it went past";
        } else {
            EXPECT_EQ(rival->CurrentLane(), 1);
            // Waiting at the blocker's pace, behind it.
            EXPECT_NEAR(rivalBody->Velocity().z, 20.0f, 2.0f);
            EXPECT_LT(p.z, ahead.GetTransform().Position().z - 4.9f);
        }
        for (engine::SceneObject* b : blockers)
            engine.Destroy(*b);
        pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
        Tick();
    }
}

// A rival in lane 1 with the player in player lane 10 (traffic lane 3) moves to lane 3
// between 3 and 5 s later; it does not cut in beside the player.
TEST_F(RivalCarTest, FollowsThePlayerIntoItsLaneThreeToFiveSecondsLater) {
    for (std::uint64_t seed : {5u, 6u, 7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        engine.Rng().Seed(seed);
        StartRace(500.0f, 3, 50.0f);
        rival->keepDistance = -12.0f;
        // Together in lane 3, then apart: the rival in lane 1.
        rival->SetCurrentLane(3);
        rival->OnReset();
        Drive(50.0f);
        rival->SetCurrentLane(1);
        rival->OnReset();
        float movedAt = -1.0f;
        for (int frame = 1; frame <= 60 * 8 && movedAt < 0.0f; ++frame) {
            Drive(50.0f);
            if (rival->CurrentLane() == 3)
                movedAt = static_cast<float>(frame) * kStep;
        }
        EXPECT_GE(movedAt, 3.0f - 2 * kStep);
        EXPECT_LE(movedAt, 5.0f + kStep);
        // Beside the player it holds its lane whatever the timer says.
        rival->SetCurrentLane(1);
        rival->Object().GetTransform().SetPosition(
            {LaneLayout::TrafficLaneX(1), 0.0f, runner->GetTransform().Position().z + 2.0f});
        rival->keepDistance = 2.0f;
        rival->changeLaneTimer = -1.0f;
        rival->isChangingLane = false;
        Drive(50.0f);
        EXPECT_EQ(rival->CurrentLane(), 1);
        pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
    }
}

// Close behind the player in its lane the rival holds back instead of running into it.
TEST_F(RivalCarTest, NeverRunsIntoThePlayerFromBehind) {
    StartRace(500.0f, 2, 60.0f);
    rival->SetCurrentLane(2);
    rival->Object().GetTransform().SetPosition({0.0f, 0.0f, 485.0f});
    rival->keepDistance = 5.0f; // it wants to be ahead: through the player, were it let
    float closest = -1000.0f;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        rival->changeLaneTimer = 10.0f;
        rival->SetCurrentLane(2);
        Drive(frame < 200 ? 60.0f : 30.0f); // and the player brakes
        closest = std::max(closest, Lead());
    }
    EXPECT_LT(closest, -4.9f);
}

// --- resets and the finish ----------------------------------------------------------------

TEST_F(RivalCarTest, AResetPutsItsOwnSpeedsBackOnceAndKeepsThemAfter) {
    StartRace(500.0f, 2, 50.0f);
    // Created with 5 and 150 km/h of its own; set up twice before a reset: the backup is
    // still its own speeds, not the race speeds of the first set-up.
    rival->SetupCar(nullptr, 1, nullptr);
    EXPECT_EQ(rival->rivalBackupValues, (std::vector<float>{5.0f, 150.0f}));
    for (int frame = 0; frame < 10; ++frame)
        Drive(50.0f);

    pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
    EXPECT_FALSE(rival->Object().ActiveSelf());
    EXPECT_EQ(rival->forwardAcc, 5.0f);
    EXPECT_EQ(rival->maxSpeed, 150.0f);
    EXPECT_EQ(rival->currentMaxSpeed, 150.0f);
    EXPECT_TRUE(rival->rivalBackupValues.empty());
    EXPECT_FALSE(rival->isChangingLane);
    // Back where it was made, at rest.
    EXPECT_EQ(rival->Object().GetTransform().Position(), rival->startPosition);
    EXPECT_EQ(rivalBody->Velocity(), engine::Vector3::Zero());

    // A second reset, with no set-up between, keeps the speeds it has.
    rival->SetRivalParameters(8.0f, 220.0f);
    rival->OnResetVehicle();
    EXPECT_EQ(rival->forwardAcc, 8.0f);
    EXPECT_EQ(rival->maxSpeed, 220.0f);
    EXPECT_EQ(rival->currentMaxSpeed, 220.0f);

    // The next race sets it up again from those.
    StartRace(800.0f, 2, 50.0f);
    EXPECT_EQ(rival->rivalBackupValues, (std::vector<float>{8.0f, 220.0f}));
    EXPECT_EQ(rival->maxSpeed, RivalCar::kRaceMaxSpeed);
    ExpectNoErrors();
}

TEST_F(RivalCarTest, SetsOffBehindThePlayerAtItsPace) {
    StartRace(500.0f, 1, 60.0f);
    EXPECT_NEAR(Lead(), -10.0f, 1.5f);
    EXPECT_NEAR(rivalBody->Velocity().z, 60.0f, 0.01f);
    EXPECT_NE(rival->CurrentLane(), 1);
    EXPECT_FALSE(rival->reached);
    EXPECT_EQ(rival->multiTimer, 0.0f);
}

TEST_F(RivalCarTest, AfterThePlayersStopARivalFarAwayComesBackBesideIt) {
    struct Case {
        const char* name;
        float lead;
        bool moved;
    } cases[] = {
        {"far ahead", 300.0f, true}, {"far behind", -120.0f, true}, {"close", 20.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRace(500.0f, 4, 40.0f);
        const float playerZ = runner->GetTransform().Position().z;
        rival->SetCurrentLane(0);
        rival->Object().GetTransform().SetPosition(
            {LaneLayout::TrafficLaneX(0), 0.0f, playerZ + c.lead});
        rival->Object().Send(engine::MessageId("PlayerIsResurrected"));
        if (c.moved) {
            EXPECT_NEAR(Lead(), -RivalCar::kRejoinBehind, 1.0f);
            EXPECT_EQ(rival->CurrentLane(), 3);
            EXPECT_NEAR(rivalBody->Velocity().z, 40.0f, 0.01f);
        } else {
            EXPECT_FLOAT_EQ(Lead(), c.lead);
            EXPECT_EQ(rival->CurrentLane(), 0);
        }
        pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
    }
}

TEST_F(RivalCarTest, TheFinishWritesBothTimesOverTheRaceDistance) {
    struct Case {
        const char* name;
        bool reached;
        float lead; // when the player finishes
        bool playerWins;
    } cases[] = {{"the rival arrived first", true, 10.0f, false},
                 {"the rival trails", false, -12.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRace(500.0f, 2, 50.0f);
        for (int frame = 0; frame < 100; ++frame)
            Drive(50.0f);
        if (c.reached)
            rival->reached = true;
        for (int frame = 0; frame < 50; ++frame)
            Drive(50.0f);
        const float z = runner->GetTransform().Position().z;
        rival->Object().GetTransform().SetPosition({0.0f, 0.0f, z + c.lead});
        game::OnlineMatch match;
        rival->RecordFinish(match);
        EXPECT_TRUE(match.finished);
        EXPECT_NEAR(match.playerTime, 3.0f, 0.03f);
        if (c.reached)
            EXPECT_NEAR(match.rivalTime, 2.0f, 0.03f); // its clock stopped on arrival
        else
            EXPECT_NEAR(match.rivalTime, 3.0f + 12.0f / 50.0f, 0.05f);
        EXPECT_EQ(match.PlayerWon(), c.playerWins);
        pool->NotifyDestroyingParent(rival->Object(), ObjectType::MultModeCar);
    }
    game::OnlineMatch tie;
    tie.RecordFinish(30.0f, 30.0f);
    EXPECT_TRUE(tie.PlayerWon());
}

} // namespace
