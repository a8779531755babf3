// Coins on a physics road: collected by the player's car only, reported to the level and
// returned to the pool; braking with a stopping car and taking up their speed again; bobbing.

#include "game/vehicles/bonus_activity.hpp"

#include "game/vehicles/effect_activity.hpp"
#include "tests/game/vehicles/road_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using game::BonusActivity;
using game::ObjectType;

constexpr float kCoinSpeed = 125.0f * 0.2777778f;

class BonusActivityTest : public lanefire::test::RoadTest {
protected:
    engine::RigidBody* carBody = nullptr;

    BonusActivityTest() {
        engine::SceneObject& coin = Template(ObjectType::BonusCoin, true);
        coin.FindComponent<engine::Collider>()->isTrigger = true;
        Body(coin).mass = 1.0f;
        Stock(ObjectType::BonusCoin, coin, 6);
        engine::SceneObject& burst = Template(ObjectType::PickupCoins);
        burst.AddComponent<game::EffectActivity>().effectType = ObjectType::PickupCoins;
        Stock(ObjectType::PickupCoins, burst, 6);
        pool->FillPools();
        // The player's car as the game builds it: the body on the tagged car, the box on an
        // untagged child.
        carBody = &player->Object().AddComponent<engine::RigidBody>();
        carBody->useGravity = false;
        carBody->mass = 1000.0f;
        carBody->constraints = engine::BodyConstraints::FreezeRotation;
        Make("Collider", &player->Object()).AddComponent<engine::BoxCollider>().size = {1.8f, 1.3f,
                                                                                        3.9f};
        spawner->OnStartGame();
        PlaceCar(0.0f);
        Tick();
    }

    /// A row of five coins in the middle lane, the first `ahead` metres in front of the car.
    std::vector<engine::SceneObject*> CoinRow(float ahead) {
        const game::SpawnableObjectClass coins(ObjectType::BonusCoin, 0, 0, 0, 0, 0);
        spawner->SpawnObject(coins, 5, 5.0f, 2, {0, 0, ahead - 205.0f});
        return Spawned(ObjectType::BonusCoin);
    }

    /// Drives the car at `speed` m/s (its velocity set every frame) for `frames` frames.
    void Drive(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            carBody->SetVelocity({0, 0, speed});
            Tick();
        }
    }

    static float Speed(engine::SceneObject& coin) { return Body(coin).Velocity().z; }
};

// The car runs through a row of five: five coins counted, a burst on the car for each, every
// coin back in the pool and off the spawner's list. Another car through a coin takes nothing.
TEST_F(BonusActivityTest, ThePlayersCarCollectsARowAndEveryCoinGoesBack) {
    auto& traffic = MakeBox("Traffic", {0, 0, 20}, {1.8f, 1.4f, 4.0f}, 1000.0f);
    traffic.SetTag("Traffic");
    Body(traffic).useGravity = false;
    Body(traffic).SetVelocity({0, 0, 60});
    const auto coins = CoinRow(40.0f);
    ASSERT_EQ(coins.size(), 5u);
    Drive(0.0f, 120); // the traffic car overtakes the row
    EXPECT_TRUE(ears->bonuses.empty());
    EXPECT_EQ(InUse(ObjectType::BonusCoin), 5);
    engine.Destroy(traffic);

    PlaceCar(coins[0]->GetTransform().Position().z - 20.0f);
    Drive(70.0f, 120);
    ASSERT_EQ(ears->bonuses.size(), 5u);
    for (const BonusActivity::BonusData& data : ears->bonuses) {
        EXPECT_EQ(data.type, ObjectType::BonusCoin);
        EXPECT_EQ(data.coinsToGain, 1);
    }
    for (engine::SceneObject* coin : coins)
        EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_EQ(InUse(ObjectType::BonusCoin), 0);
    EXPECT_TRUE(spawner->ActiveOpponents().empty());
    // The bursts play on the car, ahead of it and a metre up.
    ASSERT_EQ(InUse(ObjectType::PickupCoins), 5);
    for (const auto& entry : pool->PoolOf(ObjectType::PickupCoins)->pool) {
        if (entry.isFree)
            continue;
        const engine::Transform& burst = entry.Object()->GetTransform();
        EXPECT_EQ(burst.Parent(), &player->Object());
        EXPECT_NEAR((burst.LocalPosition() - engine::Vector3{0, 1, 1.7f}).Magnitude(), 0, 1e-3f);
    }
    ExpectNoErrors();
}

// A coin placed in the scene is counted once and then gone; it never goes into the pool.
TEST_F(BonusActivityTest, ASceneCoinIsCollectedOnceAndStaysOutOfThePool) {
    auto& coin = MakeBox("SceneCoin", {0, 0, 30}, {1, 1, 1}, 1.0f);
    coin.FindComponent<engine::Collider>()->isTrigger = true;
    Body(coin).useGravity = false;
    auto& bonus = coin.AddComponent<BonusActivity>();
    bonus.nonPoolObject = true;
    bonus.coinsGiven = 10;
    Drive(60.0f, 120);
    ASSERT_EQ(ears->bonuses.size(), 1u);
    EXPECT_EQ(ears->bonuses[0].coinsToGain, 10);
    EXPECT_FALSE(coin.ActiveSelf());
    EXPECT_EQ(InUse(ObjectType::BonusCoin), 0);
}

struct BrakeCase {
    const char* name;
    bool stopping;
    float carSpeed;  // m/s
    float coinSpeed; // after a quarter of a second
};

// A coin brakes only for a stopping (or dead) car, settling 80 km/h below its speed and at
// rest below that; a car that is merely slow leaves it at its own speed.
TEST_F(BonusActivityTest, ACoinBrakesWithAStoppingCarAndSettlesBelowItsSpeed) {
    const BrakeCase cases[] = {
        {"stopped", true, 0.0f, 0.0f},
        {"stopping at 30 m/s", true, 30.0f, 30.0f - 22.222223f},
        {"stopping slower than 80 km/h", true, 20.0f, 0.0f},
        {"merely slow", false, 10.0f, kCoinSpeed},
    };
    for (const BrakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A stopping car below its last speed stops for good and counts as dead: each case
        // starts with the car alive and free to move again.
        PlaceCar(0.0f);
        player->isDead = false;
        carBody->constraints = engine::BodyConstraints::FreezeRotation;
        player->isStopping = c.stopping;
        const auto coins = CoinRow(400.0f);
        Drive(c.carSpeed, 13);
        for (engine::SceneObject* coin : coins) {
            EXPECT_NEAR(Speed(*coin), c.coinSpeed, 1e-3f);
            // Never a step backwards on the way down.
            EXPECT_GE(Speed(*coin), 0.0f);
        }
        spawner->DestroyAllObjects();
    }
}

// A car that drives again faster than the coins' own speed sets them going again.
TEST_F(BonusActivityTest, BrakedCoinsTakeUpTheirSpeedWhenTheCarIsFasterAgain) {
    player->isStopping = true;
    const auto coins = CoinRow(400.0f);
    Drive(0.0f, 20);
    EXPECT_EQ(Speed(*coins[0]), 0.0f);
    player->isStopping = false;
    Drive(30.0f, 20); // below the coins' 125 km/h: still braked, 80 km/h below the car
    EXPECT_NEAR(Speed(*coins[0]), 30.0f - 22.222223f, 1e-3f);
    Drive(40.0f, 20);
    for (engine::SceneObject* coin : coins)
        EXPECT_NEAR(Speed(*coin), kCoinSpeed, 1e-3f);
    ExpectNoErrors();
}

// With a bobbing speed of 2 rad/s a coin rises and falls 0.2 m with a period of pi seconds,
// keeping its lane and running on along the road.
TEST_F(BonusActivityTest, ABobbingCoinRisesAndFallsAroundItsStartHeight) {
    pool->poolList[0].objTemplates[0]->FindComponent<BonusActivity>()->verticalSpeed = 2.0f;
    pool->DestroyPoolElements();
    pool->FillPools();
    engine::SceneObject* coin = CoinRow(400.0f).front();
    Tick();
    float low = 1.0f, high = -1.0f;
    std::vector<float> heights;
    const float z0 = coin->GetTransform().Position().z;
    for (int i = 0; i < 400; ++i) {
        Tick();
        const float y = coin->GetTransform().Position().y;
        heights.push_back(y);
        low = std::min(low, y);
        high = std::max(high, y);
        EXPECT_EQ(coin->GetTransform().Position().x, 0.0f);
    }
    EXPECT_NEAR(high, 0.2f, 0.005f);
    EXPECT_NEAR(low, -0.2f, 0.005f);
    // One period is pi seconds: 157 steps of 0.02 s.
    const std::size_t period = static_cast<std::size_t>(std::numbers::pi / 0.02 + 0.5);
    for (std::size_t i = 0; i + period < heights.size(); i += 37)
        EXPECT_NEAR(heights[i], heights[i + period], 0.01f);
    EXPECT_NEAR(coin->GetTransform().Position().z - z0, kCoinSpeed * 8.0f, 1.0f);
}

} // namespace
