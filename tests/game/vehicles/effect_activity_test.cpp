// Pooled effects: how long each stays before it goes back to its own pool, and the ways
// out of the usual path: asked for on an object that is switched off, switched off while
// playing, the end of a run.

#include "game/vehicles/effect_activity.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/particle_system.hpp"
#include "game/game.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using game::EffectActivity;
using game::ObjectType;

constexpr double kStep = 0.02;

class EffectActivityTest : public lanefire::test::EngineTest {
protected:
    game::ObjectsPool* pool = nullptr;
    engine::SceneObject& car = Make("Car");

    EffectActivityTest() {
        game::Setup(engine);
        pool = &Make("ObjectsPool").AddComponent<game::ObjectsPool>();
    }

    /// A pool of `quantity` copies of an effect of `kind`, with particles of `duration`
    /// seconds (none when 0).
    void Stock(ObjectType kind, float duration, std::int32_t quantity = 1) {
        engine::SceneObject& t = Make("Effect");
        t.SetActive(false);
        t.AddComponent<EffectActivity>().effectType = kind;
        if (duration > 0.0f) {
            auto& particles = t.AddComponent<engine::ParticleSystem>();
            particles.duration = duration;
            particles.looping = false;
        }
        game::ObjectsPool::PoolData entry;
        entry.objType = kind;
        entry.objTemplates.emplace_back(&t);
        entry.quantity = quantity;
        pool->poolList.push_back(entry);
    }

    engine::SceneObject& Copy(ObjectType kind, std::size_t i = 0) {
        return *pool->PoolOf(kind)->pool[i].Object();
    }
    bool Free(ObjectType kind, std::size_t i = 0) { return pool->PoolOf(kind)->pool[i].isFree; }

    void Frames(int n) { Step(n, kStep); }
};

struct LifetimeCase {
    const char* name;
    ObjectType kind;
    float duration; // of its particles; 0: none
    bool inPoint;   // asked for at a point rather than on the car
    float stays;    // seconds before it goes back
};
void PrintTo(const LifetimeCase& c, std::ostream* os) {
    *os << c.name;
}

class EffectLifetimeTest : public EffectActivityTest,
                           public ::testing::WithParamInterface<LifetimeCase> {};

// An effect plays its particles' duration and half a second more (two seconds without
// particles), then goes back, free, detached and switched off, to the pool of its own kind.
TEST_P(EffectLifetimeTest, GoesBackToItsOwnPoolWhenDone) {
    const LifetimeCase& c = GetParam();
    Stock(c.kind, c.duration);
    pool->FillPools();
    car.GetTransform().SetPosition({3, 0, 40});
    if (c.inPoint)
        pool->RequestEffectInPoint({1, 2, 3}, {}, c.kind);
    else
        pool->RequestEffect(car.GetTransform(), {0, 1, 0}, c.kind, true);
    engine::SceneObject& effect = Copy(c.kind);
    ASSERT_FALSE(Free(c.kind));
    EXPECT_EQ(effect.GetTransform().Parent(), c.inPoint ? nullptr : &car);
    const int before = static_cast<int>(c.stays / kStep) - 3;
    Frames(before);
    EXPECT_TRUE(effect.ActiveSelf());
    EXPECT_FALSE(Free(c.kind));
    Frames(6);
    EXPECT_TRUE(Free(c.kind));
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(effect.GetTransform().Parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EffectLifetimeTest,
    ::testing::Values(LifetimeCase{"CoinBurstOnTheCar", ObjectType::PickupCoins, 0.5f, false, 1.0f},
                      LifetimeCase{"FlashOnTheCar", ObjectType::SideCollision, 0.35f, false, 0.85f},
                      LifetimeCase{"SparksAtAPoint", ObjectType::Sparks, 0.4f, true, 0.9f},
                      LifetimeCase{"PlainEffectAtAPoint", ObjectType::Smoke, 0.0f, true, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Asked for on a car that is switched off, the effect cannot play: it is back in the pool
// at once, ready for the next request, rather than taken for good.
TEST_F(EffectActivityTest, AnEffectOnASwitchedOffObjectGoesBackAtOnce) {
    Stock(ObjectType::SideCollision, 0.35f);
    pool->FillPools();
    car.SetActive(false);
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::SideCollision, true);
    EXPECT_TRUE(Free(ObjectType::SideCollision));
    engine::SceneObject& effect = Copy(ObjectType::SideCollision);
    EXPECT_FALSE(effect.ActiveSelf());
    EXPECT_EQ(effect.GetTransform().Parent(), nullptr);

    // The pool has not grown: the one copy serves the next request.
    car.SetActive(true);
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::SideCollision, true);
    EXPECT_EQ(pool->PoolOf(ObjectType::SideCollision)->pool.size(), 1u);
    EXPECT_FALSE(Free(ObjectType::SideCollision));
    EXPECT_TRUE(effect.ActiveInHierarchy());
}

// The car switched off while its effect plays (a fresh car takes over): the effect's wait
// ends with it, so the pool takes it back on its next frame, off the old car.
TEST_F(EffectActivityTest, AnEffectSwitchedOffWhilePlayingGoesBackOnTheNextFrame) {
    Stock(ObjectType::PickupCoins, 0.5f);
    pool->FillPools();
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::PickupCoins, true);
    Frames(5);
    car.SetActive(false);
    Frames(1);
    EXPECT_TRUE(Free(ObjectType::PickupCoins));
    engine::SceneObject& effect = Copy(ObjectType::PickupCoins);
    EXPECT_EQ(effect.GetTransform().Parent(), nullptr);
    EXPECT_FALSE(effect.ActiveSelf());
    // Switched on again, the old car does not bring it back.
    car.SetActive(true);
    Frames(1);
    EXPECT_EQ(car.GetTransform().ChildCount(), 0u);
}

// A copy taken back by the pool and handed out again in the same frame keeps playing.
TEST_F(EffectActivityTest, ACopyHandedOutAgainIsNotTakenBackByAnEarlierSwitchOff) {
    Stock(ObjectType::Smoke, 0.0f);
    pool->FillPools();
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::Smoke, true);
    pool->NotifyDestroyingExplosion(nullptr); // every smoke back at once
    ASSERT_TRUE(Free(ObjectType::Smoke));
    pool->RequestEffectInPoint({0, 0, 5}, {}, ObjectType::Smoke);
    Frames(2);
    EXPECT_FALSE(Free(ObjectType::Smoke));
    EXPECT_TRUE(Copy(ObjectType::Smoke).ActiveSelf());
}

TEST_F(EffectActivityTest, TheEndOfARunSendsAPlayingEffectBackAtOnce) {
    Stock(ObjectType::Sparks, 0.4f);
    pool->FillPools();
    pool->RequestEffectInPoint({0, 0, 5}, {}, ObjectType::Sparks);
    Copy(ObjectType::Sparks).Send(engine::MessageId("OnGameover"));
    EXPECT_TRUE(Free(ObjectType::Sparks));
    Frames(60);
    EXPECT_TRUE(Free(ObjectType::Sparks));
    EXPECT_FALSE(Copy(ObjectType::Sparks).ActiveSelf());
}

} // namespace
