// The traffic in its steady state: cars, coin rows and checkpoints spawned ahead of a
// driving car, collected and recycled behind it, frame after frame, with nothing
// allocated once every pooled copy has been through the cycle.

#include "engine/physics/rigid_body.hpp"
#include "game/vehicles/effect_activity.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/allocations/back_end_alloc_counter.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using game::ObjectType;
using game::SpawnableObjectClass;
using lanefire::alloc::CountDuring;

class TrafficAllocationTest : public lanefire::test::RoadTest {};

TEST_F(TrafficAllocationTest, SpawningAndRecyclingTrafficAllocatesNothingOnceWarm) {
    lanefire::alloc::CountPhysicsBackEnd();
    Stock(ObjectType::TrafficVehicle, Template(ObjectType::TrafficVehicle, true), 30);
    engine::SceneObject& coin = Template(ObjectType::BonusCoin, true);
    coin.FindComponent<engine::Collider>()->isTrigger = true;
    coin.SetLayer(engine.Layers().Find("Bonus"));
    Stock(ObjectType::BonusCoin, coin, 30);
    engine::SceneObject& burst = Template(ObjectType::PickupCoins);
    burst.AddComponent<game::EffectActivity>().effectType = ObjectType::PickupCoins;
    Stock(ObjectType::PickupCoins, burst, 12);
    engine::SceneObject& gate = Template(ObjectType::Checkpoint);
    gate.AddComponent<game::SpawnableObjectType>().type = ObjectType::Checkpoint;
    gate.AddComponent<engine::RigidBody>().isKinematic = true;
    auto& gateBox = gate.AddComponent<engine::BoxCollider>();
    gateBox.isTrigger = true;
    gateBox.size = {24, 6, 2};
    Stock(ObjectType::Checkpoint, gate, 3);
    pool->FillPools();

    auto& carBody = player->Object().AddComponent<engine::RigidBody>();
    carBody.isKinematic = true;
    Make("Collider", &player->Object()).AddComponent<engine::BoxCollider>().size = {1.8f, 1.3f,
                                                                                    3.9f};
    spawner->objectsToSpawn = {SpawnableObjectClass(ObjectType::TrafficVehicle, 1, 30, 30, 30, 30),
                               SpawnableObjectClass(ObjectType::BonusCoin, 0, 150, 150, 150, 150),
                               SpawnableObjectClass(ObjectType::Checkpoint, 2, 400, 400, 400, 400)};
    spawner->OnStartGame();
    spawner->RaceStarted();
    PlaceCar(20.0f);
    spawner->SpawnTrafficRandomly(0, 4, 72);

    // The car in the middle lane at 60 m/s, collecting coins and passing through the
    // traffic: moved as it is, it would push the cars it meets ahead of it for good.
    physics.SetLayersPassThrough(engine.Layers().Find("Player"), 0);
    float z = 20.0f;
    auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            z += 60.0f * 0.02f;
            player->distance = z - 20.0f;
            carBody.MovePosition({0, 0, z});
            Tick();
        }
    };
    drive(3000); // a minute: every copy used and returned, every list at its peak
    const std::size_t collected = ears->bonuses.size();
    const std::size_t spawnedBefore = spawner->ActiveOpponents().size();

    const std::uint64_t allocations = CountDuring([&] { drive(600); });

    EXPECT_EQ(allocations, 0u);
    // The road was busy meanwhile: coins were collected and objects were on the road.
    EXPECT_GT(ears->bonuses.size(), collected);
    EXPECT_GT(spawnedBefore, 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Pool limit exceeded"), 0u);
}

} // namespace
