#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::HandleTable;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using lanefire::test::EventLog;

EventLog* g_events = nullptr;

// Records its disable and destroy, and what its object looked like while being destroyed.
class DestroyWitness : public engine::Behaviour {
public:
    std::string label;
    std::string nameSeenAtDestroy;
    bool objectMarkedDestroyed = false;
    std::size_t childrenSeenAtDestroy = 0;

protected:
    void OnDisable() override { Record("disable"); }
    void OnDestroy() override {
        // The object is still in memory here: its name and children are readable.
        nameSeenAtDestroy = Object().Name();
        objectMarkedDestroyed = Object().IsDestroyed();
        childrenSeenAtDestroy = Object().GetTransform().ChildCount();
        Record("destroy");
    }

private:
    void Record(const char* what) {
        if (g_events)
            g_events->Add(label.empty() ? Object().Name() : label, what);
    }
};

class ObjectDestroyTest : public lanefire::test::EngineTest {
protected:
    void SetUp() override { g_events = &events; }
    void TearDown() override { g_events = nullptr; }

    DestroyWitness& Witness(SceneObject& o, std::string label = {}) {
        DestroyWitness& w = o.AddComponent<DestroyWitness>();
        w.label = std::move(label);
        return w;
    }
    EventLog events;
};

TEST_F(ObjectDestroyTest, ADestroyedTreeIsAbsentAtOnceButReadableUntilTheFrameEnds) {
    //   Root
    //     Mid      (witness)
    //       Leaf   (witness)
    //     Other    (witness)
    SceneObject& root = Make("Root");
    SceneObject& mid = Make("Mid", &root);
    SceneObject& leaf = Make("Leaf", &mid);
    SceneObject& other = Make("Other", &root);
    DestroyWitness& midWitness = Witness(mid);
    DestroyWitness& leafWitness = Witness(leaf);
    Witness(other);
    Step(1);
    const Ref<SceneObject> midRef(&mid), leafRef(&leaf), otherRef(&other);
    const Ref<DestroyWitness> midWitnessRef(&midWitness), leafWitnessRef(&leafWitness);
    const Ref<Component> leafAsComponent(&leafWitness);
    const std::size_t objectsBefore = engine.ObjectCount();
    events.Clear();

    engine.Destroy(mid);

    // Absent at once, before any frame has run.
    EXPECT_EQ(midRef.Get(), nullptr);
    EXPECT_EQ(leafRef.Get(), nullptr);
    EXPECT_EQ(midWitnessRef.Get(), nullptr);
    EXPECT_EQ(leafWitnessRef.Get(), nullptr);
    EXPECT_EQ(leafAsComponent.Get(), nullptr);
    EXPECT_FALSE(midRef);
    EXPECT_TRUE(midRef == nullptr);
    EXPECT_TRUE(midRef.WasSet());
    EXPECT_EQ(engine.Find("Mid"), nullptr);
    EXPECT_EQ(engine.Find("Leaf"), nullptr);
    EXPECT_EQ(engine.Find("/Root/Mid/Leaf"), nullptr);
    EXPECT_EQ(root.GetTransform().Find("Mid"), nullptr);
    ASSERT_EQ(root.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(&root.GetTransform().Child(0), &other);
    EXPECT_EQ(other.GetTransform().SiblingIndex(), 0u);
    EXPECT_EQ(engine.ObjectCount(), objectsBefore - 2);
    std::vector<DestroyWitness*> below;
    root.FindComponentsBelow(below, true);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->Object().Name(), "Other");
    EXPECT_EQ(engine.FindComponent<DestroyWitness>(true)->Object().Name(), "Other");

    // Disabling comes before destroying, for the whole tree.
    EXPECT_EQ(events.events, (std::vector<std::string>{"Mid.disable", "Leaf.disable", "Mid.destroy",
                                                       "Leaf.destroy"}));
    EXPECT_EQ(midWitness.nameSeenAtDestroy, "Mid");
    EXPECT_EQ(leafWitness.nameSeenAtDestroy, "Leaf");
    EXPECT_TRUE(midWitness.objectMarkedDestroyed);
    EXPECT_EQ(midWitness.childrenSeenAtDestroy, 1u);

    // Raw pointers held during this frame still reach valid memory (a sanitizer build
    // catches an early free here).
    EXPECT_TRUE(mid.IsDestroyed());
    EXPECT_TRUE(leaf.IsDestroyed());
    EXPECT_EQ(mid.Name(), "Mid");
    EXPECT_EQ(leaf.Name(), "Leaf");
    EXPECT_TRUE(midWitness.IsDestroyed());
    EXPECT_FALSE(midWitness.IsLive());
    EXPECT_FALSE(mid.ActiveInHierarchy());

    // Destroying again is harmless and runs no hook twice.
    engine.Destroy(mid);
    engine.Destroy(leafWitness);
    EXPECT_EQ(events.events.size(), 4u);

    Step(1);
    EXPECT_NE(otherRef.Get(), nullptr);
    EXPECT_EQ(engine.ObjectCount(), objectsBefore - 2);
    EXPECT_EQ(events.events.size(), 4u);
    ExpectNoErrors();
}

TEST_F(ObjectDestroyTest, ObjectsThatNeverRanTheirLifeCycleGetNoDestroyHook) {
    SceneObject& hidden = Make("Hidden");
    hidden.SetActive(false);
    DestroyWitness& never = Witness(hidden);
    Scene& assets = engine.CreateScene("Templates", Scene::Kind::Assets);
    SceneObject& tmpl = engine.CreateObject("Template", nullptr, &assets);
    DestroyWitness& templateWitness = Witness(tmpl);
    const Ref<SceneObject> hiddenRef(&hidden), tmplRef(&tmpl);

    engine.Destroy(hidden);
    engine.Destroy(tmpl);

    EXPECT_TRUE(events.events.empty()) << events.events.front();
    EXPECT_EQ(never.nameSeenAtDestroy, "");
    EXPECT_EQ(templateWitness.nameSeenAtDestroy, "");
    EXPECT_EQ(hiddenRef.Get(), nullptr);
    EXPECT_EQ(tmplRef.Get(), nullptr);
    EXPECT_EQ(assets.RootCount(), 0u);
    Step(1);
}

TEST_F(ObjectDestroyTest, DelayedDestroyWaitsForScaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        int framesStillAlive; // after the call, with 0.1 s frames
        int framesUntilGone;
    };
    // Destroy(object, 0.45) after 0.3 s of play is due at 0.75 s of scaled time.
    const std::vector<Case> cases = {
        {"normal speed", 1.0f, 4, 5},
        {"double speed", 2.0f, 2, 3},
        {"half speed", 0.5f, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.GetTime().SetTimeScale(1);
        SceneObject& crate = Make("Crate");
        Witness(crate);
        const Ref<SceneObject> ref(&crate);
        Step(3, 0.1);
        engine.GetTime().SetTimeScale(c.timeScale);
        events.Clear();

        engine.Destroy(crate, 0.45f);
        EXPECT_NE(ref.Get(), nullptr) << "gone before any time passed";
        Step(c.framesStillAlive, 0.1);
        EXPECT_NE(ref.Get(), nullptr) << "gone early";
        EXPECT_EQ(engine.Find("Crate"), &crate);
        EXPECT_TRUE(events.events.empty()) << events.events.front();
        Step(c.framesUntilGone - c.framesStillAlive, 0.1);
        EXPECT_EQ(ref.Get(), nullptr) << "still there after its delay";
        EXPECT_EQ(engine.Find("Crate"), nullptr);
        EXPECT_EQ(events.events, (std::vector<std::string>{"Crate.disable", "Crate.destroy"}));
    }
}

TEST_F(ObjectDestroyTest, DelayedDestroyDoesNotAdvanceWhileTimeIsFrozen) {
    SceneObject& crate = Make("Crate");
    DestroyWitness& w = Witness(crate);
    const Ref<SceneObject> ref(&crate);
    engine.GetTime().SetTimeScale(0);
    engine.Destroy(crate, 0.45f);
    Step(120, 0.1); // twelve seconds of real time
    EXPECT_NE(ref.Get(), nullptr);
    EXPECT_TRUE(events.events.empty()) << events.events.front();

    engine.GetTime().SetTimeScale(1);
    Step(4, 0.1);
    EXPECT_NE(ref.Get(), nullptr);
    Step(1, 0.1);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(events.events, (std::vector<std::string>{"Crate.disable", "Crate.destroy"}));
    (void)w;
}

TEST_F(ObjectDestroyTest, DelayedDestroyOfAnObjectAlreadyGoneDoesNothing) {
    SceneObject& crate = Make("Crate");
    engine.Destroy(crate, 0.2f);
    engine.Destroy(crate);
    Step(1);
    // The slot is recycled by a new object; the pending destroy must not hit it.
    SceneObject& newcomer = Make("Newcomer");
    const Ref<SceneObject> ref(&newcomer);
    Step(30);
    EXPECT_EQ(ref.Get(), &newcomer);
    ExpectNoErrors();
}

TEST_F(ObjectDestroyTest, DestroyingOneComponentLeavesTheObjectAndTheOthers) {
    SceneObject& car = Make("Car");
    DestroyWitness& engineSound = Witness(car, "engine");
    DestroyWitness& horn = Witness(car, "horn");
    SceneObject& wheel = Make("Wheel", &car);
    Step(1);
    const Ref<DestroyWitness> engineRef(&engineSound), hornRef(&horn);
    const Ref<SceneObject> carRef(&car), wheelRef(&wheel);

    engine.Destroy(engineSound);

    EXPECT_EQ(engineRef.Get(), nullptr);
    EXPECT_EQ(events.events, (std::vector<std::string>{"engine.disable", "engine.destroy"}));
    EXPECT_EQ(engineSound.nameSeenAtDestroy, "Car");
    EXPECT_FALSE(engineSound.objectMarkedDestroyed);
    EXPECT_EQ(car.FindComponent<DestroyWitness>(), &horn);
    std::vector<DestroyWitness*> left;
    car.FindComponents(left);
    EXPECT_EQ(left, std::vector<DestroyWitness*>{&horn});
    EXPECT_EQ(hornRef.Get(), &horn);
    EXPECT_TRUE(horn.IsLive());
    EXPECT_EQ(carRef.Get(), &car);
    EXPECT_EQ(wheelRef.Get(), &wheel);
    EXPECT_TRUE(car.ActiveInHierarchy());
    EXPECT_EQ(engine.Find("Car"), &car);

    Step(1);
    ASSERT_EQ(car.ComponentCount(), 1u);
    EXPECT_EQ(&car.ComponentAt(0), &horn);
    EXPECT_EQ(events.events.size(), 2u);
    // Destroying the object later does not run the removed component's hooks again.
    engine.Destroy(car);
    EXPECT_EQ(events.events, (std::vector<std::string>{"engine.disable", "engine.destroy",
                                                       "horn.disable", "horn.destroy"}));
    ExpectNoErrors();
}

// Code that walks ComponentCount()/ComponentAt() in the frame of a removal must not be
// handed a component whose handles are already absent.
TEST_F(ObjectDestroyTest, ComponentCountAndIndexSkipADestroyedComponentAtOnce) {
    SceneObject& car = Make("Car");
    DestroyWitness& engineSound = Witness(car, "engine");
    DestroyWitness& horn = Witness(car, "horn");
    engine.Destroy(engineSound);
    EXPECT_EQ(car.ComponentCount(), 1u);
    for (std::size_t i = 0; i < car.ComponentCount(); ++i)
        EXPECT_FALSE(car.ComponentAt(i).IsDestroyed()) << "index " << i;
    EXPECT_EQ(&car.ComponentAt(0), &horn);
}

// --- the handle table ---------------------------------------------------------------------

class HandleSlotTest : public lanefire::test::EngineTest {
protected:
    // A bike with wheels, a rider and components on several levels, plus a copy of it.
    SceneObject& BuildBike(const char* name) {
        SceneObject& bike = Make(name);
        bike.AddComponent<DestroyWitness>();
        SceneObject& front = Make("Front", &bike);
        front.AddComponent<DestroyWitness>();
        front.AddComponent<DestroyWitness>();
        Make("Back", &bike).AddComponent<DestroyWitness>();
        Make("Helmet", &Make("Rider", &bike));
        engine.Copy(bike);
        return bike;
    }
};

TEST_F(HandleSlotTest, EveryWayOfRemovingObjectsGivesBackItsSlots) {
    struct Case {
        const char* name;
        std::function<void()> remove;
        int frames;
    };
    const std::vector<Case> cases = {
        {"destroy each root",
         [this] {
             Scene& s = engine.ActiveScene();
             while (s.RootCount() > 0)
                 engine.Destroy(s.RootAt(0));
         },
         1},
        {"destroy components, then objects",
         [this] {
             Scene& s = engine.ActiveScene();
             std::vector<DestroyWitness*> all;
             engine.FindComponents(all, true);
             for (DestroyWitness* w : all)
                 engine.Destroy(*w);
             while (s.RootCount() > 0)
                 engine.Destroy(s.RootAt(0));
         },
         1},
        {"destroy with a delay",
         [this] {
             Scene& s = engine.ActiveScene();
             for (std::size_t i = 0; i < s.RootCount(); ++i)
                 engine.Destroy(s.RootAt(i), 0.1f);
         },
         10},
        {"replace the scenes", [this] { engine.ReplaceScenes("Next"); }, 1},
        {"unload the scene", [this] { engine.UnloadScene(engine.ActiveScene()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Step(1);
        const std::size_t before = HandleTable::LiveCount();
        BuildBike("Bike");
        SceneObject& hidden = BuildBike("HiddenBike");
        hidden.SetActive(false);
        // 2 bikes x 2 (source and copy) x (5 objects + 4 components).
        ASSERT_EQ(HandleTable::LiveCount(), before + 36);

        c.remove();
        Step(c.frames);

        EXPECT_EQ(HandleTable::LiveCount(), before);
        EXPECT_EQ(engine.ObjectCount(), 0u);
    }
    ExpectNoErrors();
}

TEST_F(HandleSlotTest, AStaleHandleToARecycledSlotStaysAbsent) {
    SceneObject& old = Make("Old");
    DestroyWitness& oldWitness = old.AddComponent<DestroyWitness>();
    const Ref<SceneObject> oldRef(&old);
    const Ref<DestroyWitness> oldWitnessRef(&oldWitness);
    const Ref<Component> oldComponentRef(&oldWitness);
    engine.Destroy(old);
    Step(1);

    // Freed slots are reused; make enough objects that both old slots come back.
    std::vector<SceneObject*> fresh;
    SceneObject* inObjectSlot = nullptr;
    SceneObject* inComponentSlot = nullptr;
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = Make("Fresh" + std::to_string(i));
        fresh.push_back(&o);
        if (o.Handle().index == oldRef.Id().index)
            inObjectSlot = &o;
        if (o.Handle().index == oldWitnessRef.Id().index)
            inComponentSlot = &o;
    }
    ASSERT_NE(inObjectSlot, nullptr) << "the object's slot was not recycled";
    ASSERT_NE(inComponentSlot, nullptr) << "the component's slot was not recycled";
    EXPECT_NE(inObjectSlot->Handle().generation, oldRef.Id().generation);

    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_EQ(oldWitnessRef.Get(), nullptr); // its slot now holds a SceneObject
    EXPECT_EQ(oldComponentRef.Get(), nullptr);
    EXPECT_TRUE(oldRef.WasSet());
    EXPECT_FALSE(oldRef == Ref<SceneObject>(inObjectSlot));
    EXPECT_EQ(Ref<SceneObject>(inObjectSlot).Get(), inObjectSlot);
    EXPECT_EQ(engine::RefCast<DestroyWitness>(oldComponentRef).Get(), nullptr);

    // The newcomers stay reachable after the stale ones are looked at, and the old ones stay
    // absent after the newcomers go too.
    for (SceneObject* o : fresh)
        EXPECT_EQ(Ref<SceneObject>(o).Get(), o);
    for (SceneObject* o : fresh)
        engine.Destroy(*o);
    Step(1);
    Make("Again");
    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_EQ(oldWitnessRef.Get(), nullptr);
}

TEST(HandleTableTest, RevokeBumpsTheGenerationAndIsIdempotent) {
    int a = 0, b = 0;
    const std::size_t before = HandleTable::LiveCount();
    const engine::HandleId first = HandleTable::Issue(&a);
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(HandleTable::Resolve(first), &a);
    EXPECT_EQ(HandleTable::LiveCount(), before + 1);

    HandleTable::Revoke(first);
    EXPECT_EQ(HandleTable::Resolve(first), nullptr);
    EXPECT_EQ(HandleTable::LiveCount(), before);
    HandleTable::Revoke(first); // a second revoke of the same id changes nothing
    EXPECT_EQ(HandleTable::LiveCount(), before);

    const engine::HandleId second = HandleTable::Issue(&b);
    EXPECT_EQ(second.index, first.index); // the freed slot comes back first
    EXPECT_NE(second.generation, first.generation);
    EXPECT_EQ(HandleTable::Resolve(second), &b);
    EXPECT_EQ(HandleTable::Resolve(first), nullptr);
    HandleTable::Revoke(first); // stale: must not revoke the new owner
    EXPECT_EQ(HandleTable::Resolve(second), &b);
    HandleTable::Revoke(second);
    EXPECT_EQ(HandleTable::LiveCount(), before);

    EXPECT_EQ(HandleTable::Resolve(engine::HandleId{}), nullptr);
    EXPECT_EQ(HandleTable::Resolve(engine::HandleId{0xfffffff0u, 1}), nullptr);
}

} // namespace
