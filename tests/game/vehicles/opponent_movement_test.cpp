// Traffic cars on a physics road: their lane and speed by mode, lane keeping, the lane
// changes of the one-way mode, and what bumps do to them.

#include "game/vehicles/opponent_movement.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/physics/collision.hpp"
#include "game/core/lane_layout.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <vector>

namespace {

using game::GameMode;
using game::LaneLayout;
using game::ObjectType;
using game::OpponentMovement;

constexpr float kKmh = 0.2777778f;

class OpponentMovementTest : public lanefire::test::RoadTest {
protected:
    OpponentMovementTest() {
        Stock(ObjectType::TrafficVehicle, Template(ObjectType::TrafficVehicle, true), 6);
        pool->FillPools();
        spawner->OnStartGame();
        PlaceCar(0.0f);
    }

    /// A traffic car placed in `lane`, `ahead` metres in front of the player's car, after its
    /// first step (a fresh copy resets itself once more when it starts).
    OpponentMovement& Spawn(int lane, float ahead = 100.0f) {
        const game::SpawnableObjectClass traffic(ObjectType::TrafficVehicle, 0, 0, 0, 0, 0);
        OpponentMovement* car = spawner->SpawnObject(traffic, 1, 0.0f, lane, {0, 0, ahead - 200});
        EXPECT_NE(car, nullptr);
        Tick();
        return *car;
    }

    static float X(const OpponentMovement& car) { return car.Object().GetTransform().Position().x; }
    static float Z(const OpponentMovement& car) { return car.Object().GetTransform().Position().z; }

    /// Plans a lane change now (`forced`: the first change of a copy, one lane at random).
    static void PlanChange(OpponentMovement& car, bool forced, float distance = 120.0f) {
        car.ResetChangeLane();
        car.forceChangeLane = forced;
        car.changeLaneDistance = distance;
    }

    /// A still obstacle standing in `lane`, `ahead` metres in front of `car`.
    void Block(const OpponentMovement& car, int lane, float ahead) {
        MakeBox("Roadworks", {LaneLayout::TrafficLaneX(lane), 1.0f, Z(car) + ahead}, {2, 2, 4});
    }
};

// --- lanes and speeds ----------------------------------------------------------------------

struct ResetCase {
    const char* name;
    GameMode mode;
    int lane;
    float kmh; // signed: negative drives towards the player
};
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class TrafficResetTest : public OpponentMovementTest,
                         public ::testing::WithParamInterface<ResetCase> {};

TEST_P(TrafficResetTest, TakesItsLanesPositionAndSpeedAndHoldsThem) {
    const ResetCase& c = GetParam();
    session.mode = c.mode;
    session.scale = 1.25f;
    OpponentMovement& car = Spawn(c.lane);
    EXPECT_EQ(car.Object().GetTransform().LocalScale(), (engine::Vector3{1.25f, 1.25f, 1.25f}));
    EXPECT_NEAR(car.OpponentBody()->Velocity().z, c.kmh * kKmh, 0.05f);
    const float z0 = Z(car);
    for (int i = 0; i < 50; ++i) {
        Tick();
        EXPECT_NEAR(X(car), LaneLayout::TrafficLaneX(c.lane), car.laneDelta);
    }
    // One second later, still at its speed: never pushed past it.
    EXPECT_NEAR(Z(car) - z0, c.kmh * kKmh, 0.05f);
    EXPECT_NEAR(car.OpponentBody()->Velocity().z, c.kmh * kKmh, 0.05f);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Cases, TrafficResetTest,
                         ::testing::Values(ResetCase{"SingleLane3", GameMode::Single, 3, 150},
                                           ResetCase{"DoubleLane3", GameMode::Double, 3, -15},
                                           ResetCase{"DoubleLane4", GameMode::Double, 4, -15},
                                           ResetCase{"DoubleLane2", GameMode::Double, 2, 150},
                                           ResetCase{"TimeTrialLane0", GameMode::TimeTrial, 0,
                                                     150}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the one-way mode about one car in five (19 draws in 100) plans a lane change when it is
// reset; in the other modes none does.
TEST_F(OpponentMovementTest, OnlyTheOneWayModePlansLaneChanges) {
    OpponentMovement& car = Spawn(2);
    const struct {
        GameMode mode;
        int low, high;
    } cases[] = {{GameMode::Single, 320, 440},
                 {GameMode::Double, 0, 0},
                 {GameMode::TimeTrial, 0, 0},
                 {GameMode::FreeRide, 0, 0},
                 {GameMode::Multi, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        session.mode = c.mode;
        engine.Rng().Seed(11);
        int planned = 0;
        for (int i = 0; i < 2000; ++i) {
            car.OnReset();
            if (car.canChangeLane && !car.laneAlreadyChanged) {
                ++planned;
                EXPECT_GE(car.changeLaneDistance, car.minChangeLaneDistance);
                EXPECT_LE(car.changeLaneDistance, car.maxChangeLaneDistance);
                EXPECT_EQ(car.changeLaneArrowTimer, car.arrowChangeLaneTime);
            }
        }
        EXPECT_GE(planned, c.low);
        EXPECT_LE(planned, c.high);
    }
}

// --- lane changes --------------------------------------------------------------------------

// A copy's first change signals at once, wherever the player is, and moves one lane either
// way after the signal; the car then steers into the new lane.
TEST_F(OpponentMovementTest, TheFirstChangeOfACopyMovesOneLaneAtRandomAfterTheSignal) {
    std::set<int> targets;
    for (int seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        engine.Rng().Seed(static_cast<std::uint64_t>(seed));
        const int lane = seed % 2 == 0 ? 2 : 4;
        OpponentMovement& car = Spawn(lane, 400.0f); // far out of the change distance
        PlanChange(car, true);
        Tick(45); // 0.9 s
        EXPECT_EQ(car.CurrentLane(), lane);
        Tick(10);
        const int moved = car.CurrentLane() - lane;
        EXPECT_EQ(std::abs(moved), 1);
        targets.insert(moved);
        EXPECT_FALSE(car.forceChangeLane);
        Tick(150);
        EXPECT_NEAR(X(car), LaneLayout::TrafficLaneX(car.CurrentLane()), 1.0f);
        spawner->DestroyAllObjects();
    }
    EXPECT_EQ(targets, (std::set<int>{-1, 1}));
}

// A later change waits for the player to come within the car's change distance, signals for
// a second and then takes a clear lane; a lane with something in it ahead is never taken.
TEST_F(OpponentMovementTest, ALaterChangeWaitsForThePlayerAndAvoidsABlockedLane) {
    for (int seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        engine.Rng().Seed(static_cast<std::uint64_t>(seed));
        OpponentMovement& car = Spawn(2, 300.0f);
        car.maxSpeed = 0.0f; // a parked car keeps the distances simple
        car.OnReset();
        car.OpponentBody()->SetVelocity(engine::Vector3::Zero());
        PlanChange(car, false, 120.0f);
        Block(car, 3, 25.0f);
        Tick(100);
        EXPECT_EQ(car.CurrentLane(), 2) << "changed with the player 300 m away";
        EXPECT_EQ(car.changeLaneArrowTimer, car.arrowChangeLaneTime);

        PlaceCar(Z(car) - 100.0f);
        Tick(45);
        EXPECT_EQ(car.CurrentLane(), 2) << "changed before the signal ended";
        Tick(15);
        EXPECT_LT(car.CurrentLane(), 2);
        EXPECT_EQ(car.sideAcc, OpponentMovement::kChangeSideAcc);
        // The softer steering lasts a second per lane crossed.
        Tick(50 * (2 - car.CurrentLane()) + 5);
        EXPECT_EQ(car.sideAcc, car.backupSideAcc);
        spawner->DestroyAllObjects();
        PlaceCar(0.0f);
    }
}

TEST_F(OpponentMovementTest, ACarBoxedInByBothNeighboursKeepsItsLane) {
    OpponentMovement& car = Spawn(2, 300.0f);
    car.maxSpeed = 0.0f;
    car.OnReset();
    car.OpponentBody()->SetVelocity(engine::Vector3::Zero());
    PlanChange(car, false, 120.0f);
    Block(car, 1, 10.0f);
    Block(car, 3, 40.0f);
    PlaceCar(Z(car) - 100.0f);
    Tick(200);
    EXPECT_EQ(car.CurrentLane(), 2);
    EXPECT_NEAR(X(car), 0.0f, car.laneDelta);
}

// The first car to choose its change makes the others drop the changes they have not chosen,
// so that two cars rarely swerve into one gap.
TEST_F(OpponentMovementTest, ACarThatChoosesItsChangeCancelsTheOthersUnchosenOnes) {
    OpponentMovement& first = Spawn(1, 300.0f);
    OpponentMovement& second = Spawn(3, 300.0f);
    for (OpponentMovement* car : {&first, &second}) {
        car->maxSpeed = 0.0f;
        car->OnReset();
        car->OpponentBody()->SetVelocity(engine::Vector3::Zero());
    }
    PlanChange(first, false, 150.0f);
    PlanChange(second, false, 50.0f);
    PlaceCar(Z(first) - 100.0f);
    Tick();
    EXPECT_TRUE(first.laneChoosen);
    EXPECT_TRUE(first.canChangeLane);
    EXPECT_FALSE(second.canChangeLane);
    PlaceCar(Z(second) - 10.0f);
    Tick(100);
    EXPECT_EQ(second.CurrentLane(), 3);
}

// --- road works ----------------------------------------------------------------------------

struct RoadWorksCase {
    const char* name;
    GameMode mode;
    int lane;
    std::vector<int> blocked; // lanes with road works 50 m ahead (modes without lane
                              // changes of their own)
    std::set<int> endLanes;
};
void PrintTo(const RoadWorksCase& c, std::ostream* os) {
    *os << c.name;
}

class TrafficRoadWorksTest : public OpponentMovementTest,
                             public ::testing::WithParamInterface<RoadWorksCase> {
protected:
    /// Road works as the road blocks build them: cones and a board under a group tagged
    /// "Obstacle".
    void RoadWorks(int lane, float z) {
        engine::SceneObject& group = Make("Obstacle");
        group.SetTag("Obstacle");
        group.GetTransform().SetPosition({LaneLayout::TrafficLaneX(lane), 0, z});
        MakeBox("Cone", {LaneLayout::TrafficLaneX(lane) - 0.4f, 0.4f, z - 1.4f},
                {0.45f, 0.8f, 0.45f}, 0.0f, &group);
        MakeBox("Board", {LaneLayout::TrafficLaneX(lane), 0.6f, z + 3.5f}, {3.0f, 1.2f, 0.5f}, 0.0f,
                &group);
    }
};

// A car that sees road works in its lane moves over to a clear neighbour lane running its
// way and drives on past them; it never moves over into the oncoming lanes, and boxed in it
// stops short of the works.
TEST_P(TrafficRoadWorksTest, ACarMovesOverForRoadWorksInItsLane) {
    const RoadWorksCase& c = GetParam();
    session.mode = c.mode;
    for (int seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE(seed);
        engine.Rng().Seed(static_cast<std::uint64_t>(seed));
        OpponentMovement& car = Spawn(c.lane, 20.0f);
        const float z = Z(car) + 50.0f * static_cast<float>(car.forwardDirectionOnLane);
        for (int lane : c.blocked)
            RoadWorks(lane, z);
        Tick(150);
        EXPECT_TRUE(c.endLanes.count(car.CurrentLane())) << "in lane " << car.CurrentLane();
        EXPECT_NEAR(X(car), LaneLayout::TrafficLaneX(car.CurrentLane()), car.laneDelta);
        const float past = (Z(car) - z) * static_cast<float>(car.forwardDirectionOnLane);
        if (car.CurrentLane() != c.lane) {
            // An oncoming car is too slow to be past them yet.
            if (car.forwardDirectionOnLane > 0) {
                EXPECT_GT(past, 10.0f) << "held up by the road works";
            }
        } else {
            // Boxed in: it waits, stopped short of them.
            EXPECT_LT(past, -5.0f);
            EXPECT_NEAR(car.OpponentBody()->Velocity().z, 0.0f, 0.01f);
        }
        spawner->DestroyAllObjects();
        for (engine::SceneObject* works = engine.Find("Obstacle"); works;
             works = engine.Find("Obstacle"))
            engine.Destroy(*works);
        Tick();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrafficRoadWorksTest,
    ::testing::Values(RoadWorksCase{"EitherSide", GameMode::Double, 1, {1}, {0, 2}},
                      RoadWorksCase{"AwayFromTheBlockedSide", GameMode::TimeTrial, 2, {2, 1}, {3}},
                      RoadWorksCase{"NeverIntoOncomingLanes", GameMode::Double, 2, {2, 1}, {2}},
                      RoadWorksCase{"OncomingSideOnly", GameMode::Double, 3, {3}, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- bumps ---------------------------------------------------------------------------------

class TrafficBumpTest : public OpponentMovementTest {
protected:
    engine::SceneObject& playerBody = MakeBox("PlayerBody", {0, 0, -50}, {2, 1, 4}, 1000.0f);
    engine::SceneObject& otherCarBody = MakeBox("OtherTraffic", {0, 0, -80}, {2, 1, 4}, 1000.0f);
    engine::SceneObject& crate = MakeBox("Crate", {0, 0, -110}, {1, 1, 1}, 50.0f);

    TrafficBumpTest() {
        playerBody.SetTag("Player");
        otherCarBody.AddComponent<OpponentMovement>();
        for (engine::SceneObject* o : {&playerBody, &otherCarBody, &crate})
            Body(*o).useGravity = false;
    }

    static void Bump(OpponentMovement& car, engine::SceneObject& by) {
        engine::Collision hit;
        hit.rigidbody = &Body(by);
        hit.object = &by;
        hit.collider = by.FindComponent<engine::Collider>();
        engine::BehaviourHooks::CollisionEnter(car, hit);
    }
    static float SideSpeed(const OpponentMovement& car) { return car.OpponentBody()->Velocity().x; }
};

TEST_F(TrafficBumpTest, ABumpKicksTheCarAsideAndASecondWithinTwoTenthsOfASecondDoesNothing) {
    OpponentMovement& car = Spawn(2);
    Bump(car, otherCarBody);
    EXPECT_EQ(car.backCollisionTime, -1.0f) << "another traffic car counts for nothing";
    EXPECT_EQ(SideSpeed(car), 0.0f);

    Bump(car, playerBody);
    EXPECT_EQ(car.backCollisionTime, OpponentMovement::kKickTime);
    EXPECT_EQ(car.sideAcc, OpponentMovement::kKickedSideAcc);
    EXPECT_NEAR(std::fabs(SideSpeed(car)), 2.5f, 1e-3f);
    const float kicked = SideSpeed(car);

    Bump(car, playerBody); // at once
    EXPECT_EQ(SideSpeed(car), kicked);
    Tick(5); // 0.1 s
    Bump(car, playerBody);
    EXPECT_LT(car.backCollisionTime, OpponentMovement::kKickTime) << "kicked again too soon";
    Tick(6); // past 0.2 s
    Bump(car, playerBody);
    EXPECT_EQ(car.backCollisionTime, OpponentMovement::kKickTime);

    // Once a bump was handled, only the player's car counts until the next reset.
    Tick(100);
    EXPECT_EQ(car.sideAcc, car.backupSideAcc);
    Bump(car, crate);
    EXPECT_LT(car.backCollisionTime, 0.0f);
    car.OnReset();
    Bump(car, crate);
    EXPECT_EQ(car.backCollisionTime, OpponentMovement::kKickTime);
}

TEST_F(TrafficBumpTest, ThePlayerStopsAnOncomingCarDeadAndAnythingElseKicksIt) {
    session.mode = GameMode::Double;
    OpponentMovement& oncoming = Spawn(3);
    ASSERT_LT(oncoming.OpponentBody()->Velocity().z, 0.0f);
    Bump(oncoming, playerBody);
    EXPECT_EQ(oncoming.OpponentBody()->Velocity(), engine::Vector3::Zero());
    EXPECT_LT(oncoming.backCollisionTime, 0.0f);

    OpponentMovement& another = Spawn(4, 60.0f);
    Bump(another, crate);
    EXPECT_EQ(another.backCollisionTime, OpponentMovement::kKickTime);
}

// The same on a real contact: the player's car driven into a traffic car's side.
TEST_F(TrafficBumpTest, ARealContactWithThePlayersCarKicksTheCar) {
    session.mode = GameMode::Double; // no lane change to get in the way
    OpponentMovement& car = Spawn(2, 30.0f);
    car.maxSpeed = 0.0f;
    car.OnReset();
    auto& mover = Body(playerBody);
    mover.isKinematic = true;
    playerBody.GetTransform().SetPosition({-4.0f, 0.0f, Z(car)});
    Tick();
    for (float x = -3.6f; x < 4.0f && car.backCollisionTime < 0.0f; x += 0.4f) {
        mover.MovePosition({x, 0.0f, Z(car)});
        Tick();
    }
    EXPECT_GT(car.backCollisionTime, 0.0f);
    EXPECT_EQ(car.sideAcc, OpponentMovement::kKickedSideAcc);
}

} // namespace
