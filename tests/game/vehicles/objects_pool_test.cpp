// The object pool: copies made per world, handed out at random places, grown when dry,
// returned detached and inactive, and the faults of a missing or doubled set-up.

#include "engine/core/scene_object.hpp"
#include "game/game.hpp"
#include "game/vehicles/effect_activity.hpp"
#include "game/vehicles/objects_pool.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gmock/gmock.h>

#include <set>
#include <string>

namespace {

using game::ObjectsPool;
using game::ObjectType;
using ::testing::ElementsAre;

// Builds a pool on the engine fixture and drives it from outside: each test lists kinds with
// Configure, fills the pool, then requests and returns copies and checks the entries behind
// PoolOf. Configure only appends to poolList, so it has to run before FillPools or AddNewItems for
// its kind to get copies. An entry's isFree flag, its object's active state, parent and scene are
// expected to change together, and the tests read them side by side. Randomness comes from the
// engine's generator, which a test can seed.
class ObjectsPoolTest : public lanefire::test::EngineTest {
protected:
    ObjectsPoolTest() {
        game::Setup(engine);
        pool = &Make("ObjectsPool").AddComponent<ObjectsPool>();
    }

    /// An inactive object standing in for a template.
    engine::SceneObject& Template(const char* name) {
        engine::SceneObject& t = Make(name);
        t.SetActive(false);
        return t;
    }

    // The quantity counts copies per template, not per kind: two templates with a quantity of 2
    // give four copies. Calling this twice for one kind adds a second entry, which the fill
    // refuses.
    void Configure(ObjectType type, std::vector<engine::SceneObject*> templates,
                   std::int32_t quantity) {
        ObjectsPool::PoolData entry;
        entry.objType = type;
        for (engine::SceneObject* t : templates)
            entry.objTemplates.emplace_back(t);
        entry.quantity = quantity;
        pool->poolList.push_back(entry);
    }

    // Lists names in entry order, which is the order of creation. The kind must have a pool, since
    // the result of PoolOf is used without a null check.
    std::vector<std::string> Names(ObjectType type) {
        std::vector<std::string> names;
        for (const auto& entry : pool->PoolOf(type)->pool)
            names.push_back(entry.Object()->Name());
        return names;
    }

    ObjectsPool* pool = nullptr;
};

TEST_F(ObjectsPoolTest, CopiesAreNamedByKindCounterAndTemplateAndWaitInactiveAcrossScenes) {
    Configure(ObjectType::TrafficVehicle, {&Template("Van"), &Template("Bus")}, 2);
    pool->AddNewItems();
    // The middle number runs on across templates while the last is the template's index: Van (0)
    // takes 0 and 1, Bus (1) takes 2 and 3.
    EXPECT_THAT(Names(ObjectType::TrafficVehicle),
                ElementsAre("TrafficVehicle_0_0", "TrafficVehicle_1_0", "TrafficVehicle_2_1",
                            "TrafficVehicle_3_1"));
    for (const auto& entry : pool->PoolOf(ObjectType::TrafficVehicle)->pool) {
        EXPECT_TRUE(entry.isFree);
        EXPECT_FALSE(entry.Object()->ActiveSelf());
        EXPECT_EQ(&entry.Object()->GetScene(), &engine.PersistentScene());
    }
    // The counter holds the next number to give out, so it stands at 4 after the names 0 to 3.
    EXPECT_EQ(pool->instancesCountersByType[static_cast<int>(ObjectType::TrafficVehicle)], 4);
    ExpectNoErrors();
}

TEST_F(ObjectsPoolTest, ADryPoolGrowsByOneCopyAndSaysSo) {
    Configure(ObjectType::TrafficVehicle, {&Template("Car")}, 5);
    pool->FillPools();
    std::set<engine::SceneObject*> handed;
    for (int i = 0; i < 5; ++i)
        handed.insert(pool->RequestObject(ObjectType::TrafficVehicle));
    // A set drops repeats, so a size of 5 means that no copy was handed out twice.
    EXPECT_EQ(handed.size(), 5u);
    // Taking the last free copy must not count as running dry; only the sixth request does.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Pool limit exceeded"), 0u);

    engine::SceneObject* sixth = pool->RequestObject(ObjectType::TrafficVehicle);
    ASSERT_NE(sixth, nullptr);
    // The new copy carries on the kind's numbering: 0 to 4 are taken, so it gets 5, from template
    // 0.
    EXPECT_EQ(sixth->Name(), "TrafficVehicle_5_0");
    EXPECT_TRUE(sixth->ActiveSelf());
    EXPECT_EQ(log.Count(engine::LogLevel::Info,
                        "Pool limit exceeded for TrafficVehicle Increasing size of pool now!"),
              1u);
    const auto& entries = pool->PoolOf(ObjectType::TrafficVehicle)->pool;
    ASSERT_EQ(entries.size(), 6u);
    // The added entry goes to the back and is already in use, because the same request hands it
    // out.
    EXPECT_FALSE(entries.back().isFree);
}

TEST_F(ObjectsPoolTest, TheOneFreeCopyIsFoundWhereverTheSearchStarts) {
    Configure(ObjectType::BonusCoin, {&Template("Coin")}, 8);
    pool->FillPools();
    game::Pool& coins = *pool->PoolOf(ObjectType::BonusCoin);
    // Marking the entries by hand leaves exactly one candidate, whichever copies earlier requests
    // would have picked.
    for (auto& entry : coins.pool)
        entry.isFree = false;
    // Many seeds vary the random starting place. A search that began beyond entry 5 and did not
    // come round the end would miss it.
    for (int seed = 0; seed < 40; ++seed) {
        engine.Rng().Seed(static_cast<std::uint64_t>(seed));
        // Freed again in every round, since GetFreeObject marks the copy it returns as used.
        coins.pool[5].isFree = true;
        EXPECT_EQ(coins.GetFreeObject(), coins.pool[5].Object()) << "seed " << seed;
        EXPECT_FALSE(coins.pool[5].isFree);
    }
    // With no entries there is no valid starting index, so the search has to give null instead of
    // picking one.
    game::Pool empty(0);
    EXPECT_EQ(empty.GetFreeObject(), nullptr);
}

TEST_F(ObjectsPoolTest, ReturnedObjectsAreDetachedInactiveAndFreeOnce) {
    Configure(ObjectType::BonusCoin, {&Template("Coin")}, 2);
    pool->FillPools();
    engine::SceneObject& car = Make("Car");
    engine::SceneObject* coin = pool->RequestObject(ObjectType::BonusCoin);
    ASSERT_NE(coin, nullptr);
    coin->GetTransform().SetParent(&car);

    pool->NotifyDestroyingParent(*coin, ObjectType::BonusCoin);
    // The second return must change nothing: the copy is already free and has no parent.
    pool->NotifyDestroyingParent(*coin, ObjectType::BonusCoin);
    EXPECT_EQ(coin->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(coin->ActiveSelf());
    int free = 0;
    for (const auto& entry : pool->PoolOf(ObjectType::BonusCoin)->pool)
        free += entry.isFree ? 1 : 0;
    // Both copies count here: the one just returned and the one never handed out.
    EXPECT_EQ(free, 2);

    // Not one of the pool's copies: it is only detached and switched off.
    engine::SceneObject& stray = Make("Stray", &car);
    pool->NotifyDestroyingParent(stray, ObjectType::BonusCoin);
    EXPECT_EQ(stray.GetTransform().Parent(), nullptr);
    EXPECT_FALSE(stray.ActiveSelf());
    // The stray must not be taken into the pool as a third entry.
    EXPECT_EQ(pool->PoolOf(ObjectType::BonusCoin)->pool.size(), 2u);
    ExpectNoErrors();
}

// Objects of different scenes never touch: a copy in use plays in the level's (active)
// scene, and a free one waits in the persistent scene again.
TEST_F(ObjectsPoolTest, ACopyInUseIsInTheActiveSceneAndAFreeOneWaitsAcrossScenes) {
    Configure(ObjectType::TrafficVehicle, {&Template("Car")}, 1);
    pool->FillPools();
    engine::SceneObject* car = pool->RequestObject(ObjectType::TrafficVehicle);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(&car->GetScene(), &ActiveScene());
    pool->NotifyDestroyingParent(*car, ObjectType::TrafficVehicle);
    EXPECT_EQ(&car->GetScene(), &engine.PersistentScene());
    EXPECT_FALSE(car->ActiveSelf());
    // After a scene change (the pool kept too), the copy is handed out into the new scene.
    engine.KeepAcrossScenes(pool->Object());
    engine::Scene& next = engine.ReplaceScenes("NextLevel");
    Step();
    // With a single copy in the pool, getting the same pointer back shows that it outlived the
    // scene change and was not replaced by a grown one.
    ASSERT_EQ(pool->RequestObject(ObjectType::TrafficVehicle), car);
    EXPECT_EQ(&car->GetScene(), &next);
    ExpectNoErrors();
}

TEST_F(ObjectsPoolTest, SmokePlaysAMetreHigherAndGoesBackWhenDone) {
    Configure(ObjectType::Smoke, {&Template("Puff")}, 1);
    pool->FillPools();
    engine::SceneObject& car = Make("Car");
    car.GetTransform().SetPosition({2, 0, 50});
    pool->RequestEffect(car.GetTransform(), {0, 0.5f, 0}, ObjectType::Smoke, true);

    engine::SceneObject* smoke = pool->PoolOf(ObjectType::Smoke)->pool[0].Object();
    ASSERT_NE(smoke->FindComponent<game::EffectActivity>(), nullptr);
    EXPECT_TRUE(smoke->ActiveSelf());
    EXPECT_EQ(smoke->GetTransform().Parent(), &car);
    const engine::Vector3 at = smoke->GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    // The car's height 0 plus the offset 0.5 plus the extra metre for smoke gives 1.5.
    EXPECT_FLOAT_EQ(at.y, 1.5f);
    EXPECT_FLOAT_EQ(at.z, 50.0f);

    // Without particles an effect stays two seconds of game time.
    Step(110);
    EXPECT_TRUE(smoke->ActiveSelf());
    // The end must fall between 110 and 130 steps, which leaves a margin on both sides of the two
    // seconds.
    Step(20);
    EXPECT_FALSE(smoke->ActiveSelf());
    EXPECT_EQ(smoke->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(pool->PoolOf(ObjectType::Smoke)->pool[0].isFree);
}

TEST_F(ObjectsPoolTest, SmokeOnACarGoesBackWithIt) {
    Configure(ObjectType::Smoke, {&Template("Puff")}, 2);
    Configure(ObjectType::Sparks, {&Template("Spark")}, 1);
    pool->FillPools();
    engine::SceneObject& car = Make("Car");
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::Smoke, true);
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::Smoke, true);
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::Sparks, true);
    ASSERT_EQ(car.GetTransform().ChildCount(), 3u);

    // Given the car, only its two Smoke copies go back; the Sparks copy stays attached and moves
    // up to child index 0.
    pool->NotifyDestroyingExplosion(&car);
    ASSERT_EQ(car.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(car.GetTransform().Child(0).Name(), "Sparks_0_0");
    // With null, the Sparks copy left on the car goes back as well.
    pool->NotifyDestroyingExplosion(nullptr);
    EXPECT_EQ(car.GetTransform().ChildCount(), 0u);
    for (ObjectType type : {ObjectType::Smoke, ObjectType::Sparks})
        for (const auto& entry : pool->PoolOf(type)->pool)
            EXPECT_TRUE(entry.isFree && !entry.Object()->ActiveSelf());
}

TEST_F(ObjectsPoolTest, EmptyingAndRefillingStartsTheCountersAgain) {
    Configure(ObjectType::Checkpoint, {&Template("Gate")}, 3);
    pool->FillPools();
    // Held through a Ref because it reads as null once the object is destroyed, where a raw
    // pointer would dangle.
    engine::Ref<engine::SceneObject> first(pool->PoolOf(ObjectType::Checkpoint)->pool[0].Object());
    pool->DestroyPoolElements();
    // The pool itself stays, only without entries, so PoolOf still returns it.
    EXPECT_TRUE(pool->PoolOf(ObjectType::Checkpoint)->pool.empty());
    EXPECT_EQ(first.Get(), nullptr);
    pool->FillPools();
    // Without the counter reset these names would go on from Checkpoint_3_0.
    EXPECT_THAT(Names(ObjectType::Checkpoint),
                ElementsAre("Checkpoint_0_0", "Checkpoint_1_0", "Checkpoint_2_0"));
}

TEST_F(ObjectsPoolTest, AMissingOrDoubledSetUpIsReportedAndSkipped) {
    engine::SceneObject& gate = Template("Gate");
    Configure(ObjectType::Checkpoint, {&gate}, 1);
    Configure(ObjectType::Checkpoint, {&gate, &gate}, 4);   // a second entry: refused
    Configure(ObjectType::Sparks, {&Template("Spark")}, 0); // no copies: a pool of none
    pool->FillPools();
    // The second entry alone would have made eight copies, so a size of 1 shows that it neither
    // replaced nor extended the first.
    EXPECT_EQ(pool->PoolOf(ObjectType::Checkpoint)->pool.size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Checkpoint is listed twice"), 1u);
    // A quantity of 0 gives null from PoolOf, not an empty pool as after DestroyPoolElements.
    EXPECT_EQ(pool->PoolOf(ObjectType::Sparks), nullptr);

    // Drops the error about the doubled entry, so that the counts below cover only the requests.
    log.Clear();
    EXPECT_EQ(pool->RequestObject(ObjectType::TrafficVehicle), nullptr);
    EXPECT_EQ(pool->RequestObject(ObjectType::Sparks), nullptr);
    // One error for each failed request, whether the kind was never listed or was listed with no
    // copies.
    EXPECT_EQ(log.Errors().size(), 2u);
    // Effects of a kind without copies do nothing.
    engine::SceneObject& car = Make("Car");
    pool->RequestEffect(car.GetTransform(), {}, ObjectType::Sparks, true);
    pool->RequestEffectInPoint({}, {}, ObjectType::Smoke);
    // Still 2: unlike RequestObject, the effect calls stay silent when the kind has no copies.
    EXPECT_EQ(log.Errors().size(), 2u);

    // Returning an object of a kind without a pool leaves it as it is.
    engine::SceneObject& stray = Make("Stray", &car);
    // Unlike a stray returned to a kind that has a pool, this one keeps its parent and stays
    // active; the error names the object, not the kind.
    pool->NotifyDestroyingParent(stray, ObjectType::SideCollision);
    EXPECT_EQ(
        log.Count(engine::LogLevel::Error, "ERROR - NO OBJECTS FOUND IN POOL Of Name>>> Stray"),
        1u);
    EXPECT_EQ(stray.GetTransform().Parent(), &car);
    EXPECT_TRUE(stray.ActiveSelf());
}

} // namespace
