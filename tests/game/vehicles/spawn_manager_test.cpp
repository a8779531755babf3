// The traffic spawner: when a class is due and may spawn, which class wins, the lanes it
// picks, the removal scan, and how a run's end, a resurrection and the modes change the road.

#include "game/vehicles/spawn_manager.hpp"

#include "game/core/lane_layout.hpp"
#include "game/vehicles/rival_car.hpp"
#include "tests/game/vehicles/road_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <set>

namespace {

using game::ObjectType;
using game::SpawnableObjectClass;

SpawnableObjectClass Class(ObjectType type, float gap, std::int32_t priority = 0,
                           bool always = false) {
    SpawnableObjectClass c(type, priority, gap, gap, gap, gap);
    c.alwaysSpawn = always;
    return c;
}

class SpawnManagerTest : public lanefire::test::RoadTest {
protected:
    SpawnManagerTest() {
        Stock(ObjectType::TrafficVehicle, Template(ObjectType::TrafficVehicle), 12);
        Stock(ObjectType::BonusCoin, Template(ObjectType::BonusCoin), 10);
        Stock(ObjectType::Checkpoint, Template(ObjectType::Checkpoint), 2);
        Stock(ObjectType::RoadTimerSheet, Template(ObjectType::RoadTimerSheet), 2);
        pool->FillPools();
        // The removal scan first runs 0.1 s into play; from then on every frame.
        Tick(6);
    }

    /// Starts a run with these classes; the car stands at z = 20.
    void Run(std::vector<SpawnableObjectClass> classes) {
        spawner->objectsToSpawn = std::move(classes);
        spawner->OnStartGame();
        spawner->RaceStarted();
        PlaceCar(20.0f);
    }

    SpawnableObjectClass& ClassOf(ObjectType type) {
        for (auto& c : spawner->objectsToSpawn)
            if (c.type == type)
                return c;
        throw std::logic_error("no such class");
    }

    /// A traffic car standing `ahead` metres ahead of the car, spawned last.
    void LastCarAhead(float ahead) {
        game::OpponentMovement* car =
            spawner->SpawnObject(Class(ObjectType::TrafficVehicle, 0), 1, 0, 2, {});
        ASSERT_NE(car, nullptr);
        const float z = player->Object().GetTransform().Position().z;
        car->Object().GetTransform().SetPosition({0, 0, z + ahead});
        spawner->lastOpponentSpawn = car;
    }
};

// --- when a class spawns -----------------------------------------------------------------

struct SpacingCase {
    const char* name;
    float carZ;
    float lastSpawn;
    std::optional<float> lastCarAhead;
    float dueAt;
    bool spawns;
    float nextDue;
};
void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

class SpawnSpacingTest : public SpawnManagerTest,
                         public ::testing::WithParamInterface<SpacingCase> {};

// A gap-60 traffic class due at 990, the car at 1000: due, and spawned 200 m ahead unless the
// spacing rule holds it back; either way its schedule moves on by the gap.
TEST_P(SpawnSpacingTest, ADueClassSpawnsTwoHundredMetresAheadWhenTheSpacingAllows) {
    const SpacingCase& c = GetParam();
    Run({Class(ObjectType::TrafficVehicle, 60)});
    PlaceCar(c.carZ);
    if (c.lastCarAhead)
        LastCarAhead(*c.lastCarAhead);
    const std::size_t before = Spawned(ObjectType::TrafficVehicle).size();
    spawner->lastPositionSpawn = c.lastSpawn;
    ClassOf(ObjectType::TrafficVehicle).newObjectDistance = c.dueAt;

    Tick();
    const auto traffic = Spawned(ObjectType::TrafficVehicle);
    ASSERT_EQ(traffic.size(), before + (c.spawns ? 1u : 0u));
    if (c.spawns) {
        // Its own speed moves it on by a step's worth (0.83 m) at each reset: when it is
        // placed, and when a fresh copy starts.
        EXPECT_NEAR(traffic.back()->GetTransform().Position().z, c.carZ + 200.0f, 2.0f);
        EXPECT_EQ(spawner->lastPositionSpawn, c.carZ);
        EXPECT_EQ(spawner->lastOpponentSpawn.Get(),
                  traffic.back()->FindComponent<game::OpponentMovement>());
    } else {
        EXPECT_EQ(spawner->lastPositionSpawn, c.lastSpawn);
    }
    EXPECT_EQ(ClassOf(ObjectType::TrafficVehicle).NextSpawnObjectDistance(), c.nextDue);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnSpacingTest,
    ::testing::Values(
        SpacingCase{"due", 1000, 900, std::nullopt, 990, true, 1050},
        SpacingCase{"within 15 m of the last spawn", 1000, 990, std::nullopt, 990, false, 1050},
        SpacingCase{"exactly 15 m past it", 1000, 985, std::nullopt, 990, false, 1050},
        SpacingCase{"the last car 195 m ahead", 1000, 900, 195.0f, 990, false, 1050},
        SpacingCase{"the last car 194 m ahead", 1000, 900, 194.0f, 990, true, 1050},
        SpacingCase{"not due yet", 1000, 900, std::nullopt, 1001, false, 1001},
        SpacingCase{"unscheduled", 1000, 900, std::nullopt, -1, false, 59}),
    [](const auto& info) { return lanefire::test::ParamName(info.param.name); });

// The schedule of an unscheduled class starts from its gap, which runs from the start
// minimum on an easy road to the end minimum on the hardest.
TEST_F(SpawnManagerTest, TheTrafficGapNarrowsAsTheRoadGetsHarder) {
    const struct {
        std::int32_t difficulty;
        float firstDue;
    } cases[] = {{0, 89}, {50, 59}, {100, 29}, {-20, 89}, {140, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        session.difficulty = c.difficulty;
        Run({SpawnableObjectClass(ObjectType::TrafficVehicle, 0, 90, 120, 30, 40)});
        Tick();
        EXPECT_EQ(ClassOf(ObjectType::TrafficVehicle).NextSpawnObjectDistance(), c.firstDue);
    }
}

// --- which class wins ----------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    SpawnableObjectClass first;
    SpawnableObjectClass second;
    ObjectType spawned;
};

TEST_F(SpawnManagerTest, OfTheClassesDueTheAlwaysSpawnOneOrElseTheLowestPriorityWins) {
    const ChoiceCase cases[] = {
        {"lower priority", Class(ObjectType::TrafficVehicle, 50, 1),
         Class(ObjectType::BonusCoin, 50, 0), ObjectType::BonusCoin},
        {"a tie goes to the first", Class(ObjectType::TrafficVehicle, 50, 0),
         Class(ObjectType::BonusCoin, 50, 0), ObjectType::TrafficVehicle},
        {"always-spawn over priority", Class(ObjectType::TrafficVehicle, 50, 7, true),
         Class(ObjectType::BonusCoin, 50, 0), ObjectType::TrafficVehicle},
        {"always-spawn after a better one", Class(ObjectType::BonusCoin, 50, 0),
         Class(ObjectType::TrafficVehicle, 50, 7, true), ObjectType::TrafficVehicle},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run({c.first, c.second});
        spawner->DestroyAllObjects();
        PlaceCar(500.0f);
        for (auto& cls : spawner->objectsToSpawn)
            cls.newObjectDistance = 480.0f;
        Tick();
        const std::size_t coins = Spawned(ObjectType::BonusCoin).size();
        const std::size_t cars = Spawned(ObjectType::TrafficVehicle).size();
        if (c.spawned == ObjectType::BonusCoin) {
            EXPECT_EQ(coins, 5u) << "a coin class spawns a row of five";
            EXPECT_EQ(cars, 0u);
        } else {
            EXPECT_EQ(coins, 0u);
            EXPECT_EQ(cars, 1u);
        }
    }
}

// An always-spawn class the spacing rule holds back blocks everything else of that step and
// spawns in the first step that allows it, without waiting to fall due again.
TEST_F(SpawnManagerTest, ADeferredAlwaysSpawnClassBlocksItsStepAndSpawnsWhenAllowed) {
    Run({Class(ObjectType::BonusCoin, 50, 0), Class(ObjectType::TrafficVehicle, 300, 5, true)});
    PlaceCar(500.0f);
    spawner->lastPositionSpawn = 490.0f; // within 15 m
    for (auto& cls : spawner->objectsToSpawn)
        cls.newObjectDistance = 480.0f;
    Tick();
    EXPECT_TRUE(Spawned(ObjectType::BonusCoin).empty());
    EXPECT_TRUE(Spawned(ObjectType::TrafficVehicle).empty());

    PlaceCar(504.0f); // still within 15 m
    Tick();
    EXPECT_TRUE(Spawned(ObjectType::TrafficVehicle).empty());

    PlaceCar(506.0f);
    Tick();
    EXPECT_EQ(Spawned(ObjectType::TrafficVehicle).size(), 1u);
    EXPECT_TRUE(Spawned(ObjectType::BonusCoin).empty());
    // Due again only a whole gap later.
    EXPECT_EQ(ClassOf(ObjectType::TrafficVehicle).NextSpawnObjectDistance(), 780.0f);
    PlaceCar(530.0f);
    Tick();
    EXPECT_EQ(Spawned(ObjectType::TrafficVehicle).size(), 1u);
}

// --- lanes ---------------------------------------------------------------------------------

struct LaneCase {
    const char* name;
    std::array<float, 5> freeLanes;
    bool rival;
    std::int32_t playerLane;
    std::set<int> lanes;
};

TEST_F(SpawnManagerTest, AFreeLaneIsDrawnAmongTheFirstFourAndTheSoonestFreedWhenAllAreTaken) {
    const LaneCase cases[] = {
        {"all free", {-1, -1, -1, -1, -1}, false, 7, {0, 1, 2, 3}},
        {"two taken", {0.5f, -1, 1.2f, -1, -1}, false, 7, {1, 3}},
        {"all taken", {2.0f, 0.4f, 1.5f, 1.0f, -1}, false, 7, {1}},
        {"rival beside the player", {-1, -1, -1, -1, -1}, true, 7, {0, 1, 3}},
        {"rival, all taken", {2.0f, 0.4f, 1.5f, 1.0f, -1}, true, 4, {3}},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        spawner->freeLanes = c.freeLanes;
        PlaceCar(20.0f, c.playerLane);
        std::set<int> drawn;
        for (int i = 0; i < 200; ++i)
            drawn.insert(spawner->ChooseFreeLane(c.rival));
        EXPECT_EQ(drawn, c.lanes);
    }
}

// A coin row takes its lane for 2 s of game time: five coins 5 m apart, 205 m ahead.
TEST_F(SpawnManagerTest, ACoinRowHoldsItsLaneForTwoSeconds) {
    Run({Class(ObjectType::BonusCoin, 100)});
    spawner->SpawnObject(ClassOf(ObjectType::BonusCoin), 5, 5.0f, 1, {});
    const auto coins = Spawned(ObjectType::BonusCoin);
    ASSERT_EQ(coins.size(), 5u);
    for (std::size_t i = 0; i < coins.size(); ++i) {
        const engine::Vector3 p = coins[i]->GetTransform().Position();
        EXPECT_FLOAT_EQ(p.x, game::LaneLayout::TrafficLaneX(1));
        EXPECT_FLOAT_EQ(p.z, 20.0f + 205.0f + 5.0f * static_cast<float>(i));
    }
    spawner->objectsToSpawn.clear(); // nothing else spawns meanwhile
    const float started = time->MasterSource().TotalTime();
    while (time->MasterSource().TotalTime() - started < 1.9f) {
        for (int i = 0; i < 20; ++i)
            EXPECT_NE(spawner->ChooseFreeLane(false), 1);
        Tick();
    }
    Tick(10);
    std::set<int> drawn;
    for (int i = 0; i < 100; ++i)
        drawn.insert(spawner->ChooseFreeLane(false));
    EXPECT_TRUE(drawn.count(1));
}

// --- the removal scan ----------------------------------------------------------------------

struct RemovalCase {
    const char* name;
    ObjectType kind;
    engine::Vector3 offset; // from the car
    float driven;           // the car's distance this run
    bool passedByPlayer;    // the car was once behind the player
    bool removed;
};

TEST_F(SpawnManagerTest, TheScanReturnsWhatIsBehindThrownOrOutOfReach) {
    const RemovalCase cases[] = {
        {"car 9 m behind", ObjectType::TrafficVehicle, {0, 0, -9}, 0, true, true},
        {"car 7 m behind", ObjectType::TrafficVehicle, {0, 0, -7}, 0, true, false},
        {"car thrown up", ObjectType::TrafficVehicle, {0, 11, 40}, 0, false, true},
        {"car never reached, far ahead", ObjectType::TrafficVehicle, {0, 0, 250}, 300, false, true},
        {"car far ahead early in the run",
         ObjectType::TrafficVehicle,
         {0, 0, 250},
         150,
         false,
         false},
        {"car overtaken and ahead again",
         ObjectType::TrafficVehicle,
         {0, 0, 260},
         300,
         true,
         false},
        {"coin 31 m behind", ObjectType::BonusCoin, {0, 0, -31}, 0, false, true},
        {"coin 29 m behind", ObjectType::BonusCoin, {0, 0, -29}, 0, false, false},
        {"coin run away", ObjectType::BonusCoin, {0, 0, 260}, 300, false, true},
        {"sheet behind removes itself", ObjectType::RoadTimerSheet, {0, 0, -29}, 0, false, false},
    };
    // Coins keep a body, which the scan needs to take them back; sheets have none.
    pool->poolList[1].objTemplates[0]->AddComponent<engine::RigidBody>().useGravity = false;
    pool->DestroyPoolElements();
    pool->FillPools();
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run({});
        player->startDistance = {0, 0, 1000.0f - static_cast<float>(c.driven)};
        PlaceCar(1000.0f);
        spawner->SpawnObject(Class(c.kind, 0), 1, 0, 2, {});
        engine::SceneObject* object = spawner->ActiveOpponents().back().Get();
        Tick(); // a copy's first use starts it, which resets it once more
        object->GetTransform().SetPosition(engine::Vector3{0, 0, 1000} + c.offset);
        if (auto* car = object->FindComponent<game::OpponentMovement>())
            car->minPlayerDistance = c.passedByPlayer ? -5.0f : 5.0f;
        Step(1, 0.02); // one frame: one scan
        EXPECT_EQ(spawner->ActiveOpponents().empty(), c.removed);
        EXPECT_EQ(object->ActiveSelf(), !c.removed);
        if (c.removed) {
            EXPECT_EQ(InUse(c.kind), 0);
            EXPECT_EQ(object->GetTransform().Parent(), nullptr);
        }
        spawner->DestroyAllObjects();
    }
}

// Four entries per scan, taken round the list: a removed entry's successor is not skipped,
// and a scan that reaches the end carries on from the start.
TEST_F(SpawnManagerTest, TheScanLooksAtFourEntriesATimeRoundTheList) {
    Run({});
    PlaceCar(1000.0f);
    for (int i = 0; i < 6; ++i)
        spawner->SpawnObject(Class(ObjectType::TrafficVehicle, 0), 1, 0, i % 4, {});
    std::vector<engine::SceneObject*> cars = Spawned(ObjectType::TrafficVehicle);
    ASSERT_EQ(cars.size(), 6u);
    Step(1, 0.02);
    EXPECT_EQ(spawner->carCounter, 4);

    // The next scan looks at entries 4, 5, 0 and 1.
    cars[0]->GetTransform().SetPosition({0, 0, 900});
    cars[5]->GetTransform().SetPosition({0, 0, 900});
    Step(1, 0.02);
    EXPECT_FALSE(cars[0]->ActiveSelf());
    EXPECT_FALSE(cars[5]->ActiveSelf());
    ASSERT_EQ(spawner->ActiveOpponents().size(), 4u);

    // All behind: four go in one scan, none skipped, the rest in the next.
    for (engine::SceneObject* car : Spawned(ObjectType::TrafficVehicle))
        car->GetTransform().SetPosition({0, 0, 900});
    Step(1, 0.02);
    EXPECT_EQ(spawner->ActiveOpponents().size(), 0u);
    EXPECT_EQ(spawner->carCounter, 0);
    // Recycled: the same copies serve the next spawns, with no growth.
    for (int i = 0; i < 12; ++i)
        spawner->SpawnObject(Class(ObjectType::TrafficVehicle, 0), 1, 0, 1, {});
    EXPECT_EQ(pool->PoolOf(ObjectType::TrafficVehicle)->pool.size(), 12u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Pool limit exceeded"), 0u);
}

// An object that went back to the pool by itself leaves the list at once, so a stale entry
// can never return the copy while the pool has handed it out again.
TEST_F(SpawnManagerTest, AnObjectThatReturnsItselfIsForgotten) {
    Run({});
    PlaceCar(1000.0f);
    spawner->SpawnObject(Class(ObjectType::TrafficVehicle, 0), 1, 0, 1, {});
    engine::SceneObject* car = spawner->ActiveOpponents().back().Get();
    Tick();
    car->GetTransform().SetPosition({19.0f, 0, 1100}); // off the road
    Tick();
    EXPECT_FALSE(car->ActiveSelf());
    EXPECT_TRUE(spawner->ActiveOpponents().empty());
    EXPECT_EQ(InUse(ObjectType::TrafficVehicle), 0);
}

// --- runs, resurrections and modes ---------------------------------------------------------

TEST_F(SpawnManagerTest, TheRunsEndReturnsEverythingAndStopsSpawning) {
    Run({Class(ObjectType::TrafficVehicle, 40)});
    spawner->SpawnTrafficRandomly(0, 4, 72);
    spawner->SpawnObject(Class(ObjectType::BonusCoin, 0), 5, 5, 0, {});
    ASSERT_EQ(spawner->ActiveOpponents().size(), 9u);
    const auto cars = Spawned(ObjectType::TrafficVehicle);
    for (std::size_t i = 0; i < cars.size(); ++i)
        EXPECT_NEAR(cars[i]->GetTransform().Position().z, 20 + 200 + 72 * static_cast<float>(i),
                    2.0f);
    spawner->OnGameover();
    EXPECT_FALSE(spawner->started);
    EXPECT_TRUE(spawner->ActiveOpponents().empty());
    EXPECT_EQ(InUse(ObjectType::TrafficVehicle), 0);
    EXPECT_EQ(InUse(ObjectType::BonusCoin), 0);
    PlaceCar(2000.0f);
    Tick(5);
    EXPECT_TRUE(spawner->ActiveOpponents().empty());
}

// After a resurrection the traffic is gone, coins and the checkpoint stay, and the next spawn
// waits until the car is 95 m past the last spawn point.
TEST_F(SpawnManagerTest, AResurrectionClearsTheTrafficAndDelaysTheNextSpawn) {
    Run({Class(ObjectType::TrafficVehicle, 10)});
    PlaceCar(1000.0f);
    spawner->SpawnTrafficRandomly(0, 3, 40);
    spawner->SpawnObject(Class(ObjectType::BonusCoin, 0), 5, 5, 0, {});
    spawner->SpawnObject(Class(ObjectType::Checkpoint, 0), 1, 0, -1, {});
    spawner->lastPositionSpawn = 1000.0f;
    ClassOf(ObjectType::TrafficVehicle).newObjectDistance = 1000.0f;

    spawner->PlayerIsResurrected();
    EXPECT_TRUE(Spawned(ObjectType::TrafficVehicle).empty());
    EXPECT_EQ(InUse(ObjectType::TrafficVehicle), 0);
    EXPECT_EQ(Spawned(ObjectType::BonusCoin).size(), 5u);
    EXPECT_EQ(Spawned(ObjectType::Checkpoint).size(), 1u);

    PlaceCar(1094.0f);
    Tick();
    EXPECT_TRUE(Spawned(ObjectType::TrafficVehicle).empty());
    PlaceCar(1096.0f);
    Tick();
    EXPECT_EQ(Spawned(ObjectType::TrafficVehicle).size(), 1u);
}

TEST_F(SpawnManagerTest, TheTimeTrialAddsTheRoadSheetsAndOtherModesTakeThemOut) {
    spawner->roadSheetSpawn = Class(ObjectType::RoadTimerSheet, 400, 3);
    spawner->objectsToSpawn = {Class(ObjectType::TrafficVehicle, 40),
                               Class(ObjectType::BonusCoin, 200), Class(ObjectType::Checkpoint, 0)};
    session.mode = game::GameMode::TimeTrial;
    spawner->OnStartGame();
    spawner->OnStartGame(); // a restart does not add it twice
    ASSERT_EQ(spawner->objectsToSpawn.size(), 4u);
    EXPECT_EQ(spawner->objectsToSpawn[3].type, ObjectType::RoadTimerSheet);

    // The sheet class spawns like any other: a sheet in a lane, sent its lane.
    PlaceCar(1000.0f);
    spawner->objectsToSpawn.erase(spawner->objectsToSpawn.begin(),
                                  spawner->objectsToSpawn.begin() + 3);
    spawner->objectsToSpawn[0].newObjectDistance = 990.0f;
    Tick();
    const auto sheets = Spawned(ObjectType::RoadTimerSheet);
    ASSERT_EQ(sheets.size(), 1u);
    const float x = sheets[0]->GetTransform().Position().x;
    EXPECT_TRUE(x == game::LaneLayout::TrafficLaneX(0) || x == game::LaneLayout::TrafficLaneX(1) ||
                x == game::LaneLayout::TrafficLaneX(2) || x == game::LaneLayout::TrafficLaneX(3));

    spawner->objectsToSpawn = {Class(ObjectType::TrafficVehicle, 40),
                               Class(ObjectType::BonusCoin, 200), Class(ObjectType::Checkpoint, 0),
                               Class(ObjectType::RoadTimerSheet, 400)};
    session.mode = game::GameMode::Single;
    spawner->OnStartGame();
    ASSERT_EQ(spawner->objectsToSpawn.size(), 3u);
    EXPECT_EQ(spawner->objectsToSpawn[2].type, ObjectType::Checkpoint);
}

// The online race's checkpoint is its finish: the bet's distance after the start of racing
// (the bet is in kilometres). Other modes space checkpoints by the scene's distance.
TEST_F(SpawnManagerTest, CheckpointsLieTheBetDistanceOrTheSceneDistanceApart) {
    const struct {
        game::GameMode mode;
        float betKm;
        float spacing;
    } cases[] = {{game::GameMode::Multi, 2, 2000},
                 {game::GameMode::FreeRide, 2, 3000},
                 {game::GameMode::Multi, 0, 3000}}; // a bet of no distance
    spawner->checkpointDistance = 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        session.mode = c.mode;
        session.betKm = c.betKm;
        Run({Class(ObjectType::Checkpoint, 0)});
        EXPECT_EQ(ClassOf(ObjectType::Checkpoint).endMinSpawnDistance, c.spacing);
        Tick();
        EXPECT_EQ(spawner->NextCheckpointPosition(), 20 + c.spacing - 200);
        PlaceCar(20 + c.spacing - 200);
        Tick();
        const auto gates = Spawned(ObjectType::Checkpoint);
        ASSERT_EQ(gates.size(), 1u);
        EXPECT_EQ(gates[0]->GetTransform().Position(), (engine::Vector3{0, 0, 20 + c.spacing}));
        EXPECT_EQ(spawner->NextCheckpointPosition(), 20 + 2 * c.spacing - 200);
        spawner->DestroyAllObjects();
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Current Distance in KM 2"), 1u);
}

// The online rival starts 10 m behind the car, in a free lane other than the car's, marked
// for its own pool and known by its tag; it is no part of the spawned traffic.
TEST_F(SpawnManagerTest, TheRivalStartsBehindTheCarInAnotherLane) {
    engine::SceneObject& templ = Template(ObjectType::MultModeCar, true);
    templ.AddComponent<game::RivalCar>();
    Stock(ObjectType::MultModeCar, templ, 1);
    pool->FillPools();
    Run({});
    for (int playerLane : {0, 4, 7, 10, 14}) {
        SCOPED_TRACE(playerLane);
        PlaceCar(500.0f, playerLane);
        spawner->ActivateMulCar(nullptr, nullptr);
        engine::SceneObject* rival = pool->PoolOf(ObjectType::MultModeCar)->pool[0].Object();
        ASSERT_TRUE(rival->ActiveSelf());
        EXPECT_TRUE(rival->CompareTag("RivalCar"));
        EXPECT_EQ(rival->FindComponent<game::SpawnableObjectType>()->type, ObjectType::MultModeCar);
        auto* car = rival->FindComponent<game::RivalCar>();
        EXPECT_NE(car->CurrentLane(), game::LaneLayout::TrafficLaneOf(playerLane));
        EXPECT_LT(car->CurrentLane(), 4);
        EXPECT_NEAR(rival->GetTransform().Position().z, 490.0f, 1.0f);
        EXPECT_FLOAT_EQ(rival->GetTransform().Position().x,
                        game::LaneLayout::TrafficLaneX(car->CurrentLane()));
        EXPECT_TRUE(spawner->ActiveOpponents().empty());
        pool->NotifyDestroyingParent(*rival, ObjectType::MultModeCar);
    }
    ExpectNoErrors();
}

} // namespace
