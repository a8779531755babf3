// The life-cycle contract: creation and enabling (synchronous, depth first, re-entrant),
// deferred start, the order of one frame, and disabling before destroying.

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Behaviour;
using engine::SceneObject;
using lanefire::test::EngineTest;
using lanefire::test::EventLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

EventLog* g_events = nullptr;

// Records every hook as "<object name>.<hook>", and runs optional actions from them.
class Recorder : public Behaviour {
public:
    std::function<void(Recorder&)> onCreate, onEnable, onStart, onFrame, onDisable;
    int seenValue = -1;
    int value = 0;

    std::string Who() const { return Object().Name(); }

protected:
    void OnCreate() override { Record("create", onCreate); }
    void OnEnable() override { Record("enable", onEnable); }
    void OnStart() override {
        seenValue = value;
        Record("start", onStart);
    }
    void OnPhysicsStep() override { g_events->Add(Who(), "physics"); }
    void OnFrame() override { Record("frame", onFrame); }
    void OnAfterFrame() override { g_events->Add(Who(), "after"); }
    void OnDisable() override { Record("disable", onDisable); }
    void OnDestroy() override { g_events->Add(Who(), "destroy"); }

private:
    void Record(const char* what, const std::function<void(Recorder&)>& action) {
        g_events->Add(Who(), what);
        if (action)
            action(*this);
    }
};

// Records only creation, enabling and disabling: no per-frame steps.
class Quiet : public Behaviour {
protected:
    void OnCreate() override { g_events->Add(Object().Name(), "create"); }
    void OnEnable() override { g_events->Add(Object().Name(), "enable"); }
    void OnDisable() override { g_events->Add(Object().Name(), "disable"); }
};

class LifeCycleTest : public EngineTest {
protected:
    EventLog events;
    void SetUp() override {
        g_events = &events;
        // Physics steps only where a test asks for them, so frame-by-frame expectations
        // do not depend on how 1/60 s frames fall against 0.02 s steps.
        engine.GetTime().SetFixedStep(10.0f);
    }
    void TearDown() override {
        // Tear down while the log is still alive.
        engine.ReplaceScenes("teardown");
        engine.RunFrame();
        g_events = nullptr;
    }
};

TEST_F(LifeCycleTest, AddingToActiveObjectCreatesAndEnablesAtOnceButStartWaits) {
    SceneObject& a = Make("A");
    a.AddComponent<Recorder>();
    EXPECT_THAT(events.events, ElementsAre("A.create", "A.enable"));
    Step();
    EXPECT_THAT(events.events,
                ElementsAre("A.create", "A.enable", "A.start", "A.frame", "A.after"));
}

TEST_F(LifeCycleTest, InactiveObjectDefersCreationUntilFirstActivation) {
    SceneObject& a = Make("A");
    a.SetActive(false);
    Recorder& r = a.AddComponent<Recorder>();
    Step();
    EXPECT_THAT(events.events, IsEmpty());
    EXPECT_FALSE(r.IsLive());

    a.SetActive(true);
    EXPECT_THAT(events.events, ElementsAre("A.create", "A.enable"));
    a.SetActive(false);
    a.SetActive(true);
    // Creation is once; enabling follows every activation.
    EXPECT_THAT(events.Of("A"), ElementsAre("A.create", "A.enable", "A.disable", "A.enable"));
}

TEST_F(LifeCycleTest, ActivationIsDepthFirstWithEachComponentCreatedThenEnabled) {
    SceneObject& root = Make("Root");
    root.SetActive(false);
    SceneObject& child = Make("Child", &root);
    Make("Grandchild", &child).AddComponent<Quiet>();
    Make("Sibling", &root).AddComponent<Quiet>();
    root.AddComponent<Quiet>();
    child.AddComponent<Quiet>();
    ASSERT_THAT(events.events, IsEmpty());

    root.SetActive(true);
    EXPECT_THAT(events.events, ElementsAre("Root.create", "Root.enable", "Child.create",
                                           "Child.enable", "Grandchild.create", "Grandchild.enable",
                                           "Sibling.create", "Sibling.enable"));
}

TEST_F(LifeCycleTest, EnableHandlerDeactivatingItsOwnObjectStopsTheWalk) {
    SceneObject& a = Make("A");
    a.SetActive(false);
    Recorder& first = a.AddComponent<Recorder>();
    a.AddComponent<Quiet>();
    Make("Child", &a).AddComponent<Quiet>();
    first.onEnable = [](Recorder& self) { self.Object().SetActive(false); };

    a.SetActive(true);
    // The object went inactive before the walk reached the second component and the
    // child: neither is ever created.
    EXPECT_THAT(events.events, ElementsAre("A.create", "A.enable", "A.disable"));
    EXPECT_FALSE(a.ActiveSelf());
    EXPECT_FALSE(a.GetTransform().Child(0).ActiveInHierarchy());
}

TEST_F(LifeCycleTest, EnableHandlerActivatingAnotherObjectRunsThatEnableFirst) {
    SceneObject& other = Make("Other");
    other.SetActive(false);
    other.AddComponent<Quiet>();
    SceneObject& a = Make("A");
    a.SetActive(false);
    Recorder& r = a.AddComponent<Recorder>();
    a.AddComponent<Quiet>();
    r.onEnable = [&](Recorder&) { other.SetActive(true); };

    a.SetActive(true);
    EXPECT_THAT(events.events, ElementsAre("A.create", "A.enable", "Other.create", "Other.enable",
                                           "A.create", "A.enable"));
}

TEST_F(LifeCycleTest, CopyingAnActiveTemplateCreatesAndEnablesBeforeReturning) {
    engine::Scene& assets = engine.CreateScene("templates", engine::Scene::Kind::Assets);
    SceneObject& templ = engine.CreateObject("Car", nullptr, &assets);
    engine.CreateObject("Wheel", &templ).AddComponent<Quiet>();
    templ.AddComponent<Recorder>();
    Step();
    ASSERT_THAT(events.events, IsEmpty()) << "templates never run their life cycle";

    SceneObject& copy = engine.Copy(templ);
    EXPECT_THAT(events.events,
                ElementsAre("Car.create", "Car.enable", "Wheel.create", "Wheel.enable"));
    EXPECT_TRUE(copy.ActiveInHierarchy());
    events.Clear();
    Step();
    EXPECT_THAT(events.Of("Car"), ElementsAre("Car.start", "Car.frame", "Car.after"));
}

TEST_F(LifeCycleTest, StartWaitsSoTheCreatorCanSetFieldsFirst) {
    SceneObject& spawner = Make("Spawner");
    Recorder& s = spawner.AddComponent<Recorder>();
    Recorder* spawned = nullptr;
    s.onFrame = [&](Recorder&) {
        if (spawned)
            return;
        spawned = &Make("Spawned").AddComponent<Recorder>();
        spawned->value = 42;
    };
    Step();
    ASSERT_NE(spawned, nullptr);
    // Made during the frame step: no start and no steps in the frame that made it.
    EXPECT_THAT(events.Of("Spawned"), ElementsAre("Spawned.create", "Spawned.enable"));
    Step();
    EXPECT_EQ(spawned->seenValue, 42);
    EXPECT_THAT(events.Of("Spawned"),
                ElementsAre("Spawned.create", "Spawned.enable", "Spawned.start", "Spawned.frame",
                            "Spawned.after"));
}

TEST_F(LifeCycleTest, EveryObjectOfABuiltSceneIsEnabledBeforeAnyStart) {
    for (const char* name : {"A", "B", "C"})
        Make(name).AddComponent<Recorder>();
    Step();
    EXPECT_THAT(events.events,
                ElementsAre("A.create", "A.enable", "B.create", "B.enable", "C.create", "C.enable",
                            "A.start", "B.start", "C.start", "A.frame", "B.frame", "C.frame",
                            "A.after", "B.after", "C.after"));
}

TEST_F(LifeCycleTest, StartRunsOnceAndOnlyWhenEnabled) {
    Recorder& r = Make("A").AddComponent<Recorder>();
    r.SetEnabled(false);
    Step(2);
    EXPECT_THAT(events.Of("A"), ElementsAre("A.create", "A.enable", "A.disable"));
    r.SetEnabled(true);
    Step();
    r.SetEnabled(false);
    r.SetEnabled(true);
    Step();
    EXPECT_THAT(events.Of("A"),
                ElementsAre("A.create", "A.enable", "A.disable", "A.enable", "A.start", "A.frame",
                            "A.after", "A.disable", "A.enable", "A.frame", "A.after"));
}

TEST_F(LifeCycleTest, StartComesBeforeTheFirstPhysicsStep) {
    engine.GetTime().SetFixedStep(0.02f);
    Make("A").AddComponent<Recorder>();
    // 0.05 s of real time: two physics steps of 0.02 s in the first frame.
    Step(1, 0.05);
    EXPECT_THAT(events.Of("A"), ElementsAre("A.create", "A.enable", "A.start", "A.physics",
                                            "A.physics", "A.frame", "A.after"));
}

// Records the phases an engine module sees.
class PhaseProbe : public engine::EngineSystem {
public:
    void FixedStep(float) override { g_events->Add("System", "fixed"); }
    void Render() override { g_events->Add("System", "render"); }
};

class RoutineProbe : public Behaviour {
public:
    engine::Routine Run() {
        for (;;) {
            co_await engine::NextFrame{};
            g_events->Add("Routine", "next-frame");
            co_await engine::EndOfFrame{};
            g_events->Add("Routine", "end-of-frame");
        }
    }
};

TEST_F(LifeCycleTest, FramePhasesRunInTheirContractOrder) {
    PhaseProbe probe;
    engine.AddSystem(probe);
    Make("A").AddComponent<Recorder>();
    RoutineProbe& routine = Make("R").AddComponent<RoutineProbe>();
    Step(); // starts everything
    routine.StartRoutine(routine.Run());
    events.Clear();

    engine.GetTime().SetFixedStep(0.02f);
    Step(1, 0.02);
    EXPECT_THAT(events.events,
                ElementsAre("A.physics", "System.fixed", "A.frame", "Routine.next-frame", "A.after",
                            "System.render", "Routine.end-of-frame"));
    engine.RemoveSystem(probe);
}

TEST_F(LifeCycleTest, BehaviourDestroyedDuringAStepIsSkippedAndOneCreatedWaits) {
    Recorder& killer = Make("Killer").AddComponent<Recorder>();
    SceneObject& victim = Make("Victim");
    victim.AddComponent<Recorder>();
    Step();
    events.Clear();
    bool done = false;
    killer.onFrame = [&](Recorder&) {
        if (done)
            return;
        done = true;
        engine.Destroy(victim);
        Make("Newcomer").AddComponent<Recorder>();
    };
    Step();
    EXPECT_THAT(events.events, ElementsAre("Killer.frame", "Victim.disable", "Victim.destroy",
                                           "Newcomer.create", "Newcomer.enable", "Killer.after"));
}

TEST_F(LifeCycleTest, DestroyDisablesTheWholeTreeBeforeAnyDestroy) {
    SceneObject& root = Make("Root");
    root.AddComponent<Recorder>();
    Make("Child", &root).AddComponent<Recorder>();
    Step();
    events.Clear();
    engine.Destroy(root);
    EXPECT_THAT(events.events,
                ElementsAre("Root.disable", "Child.disable", "Root.destroy", "Child.destroy"));
}

TEST_F(LifeCycleTest, SceneTeardownDisablesEverythingBeforeAnyDestroy) {
    Make("A").AddComponent<Recorder>();
    Make("B").AddComponent<Recorder>();
    Step();
    events.Clear();
    engine.ReplaceScenes("Next");
    EXPECT_THAT(events.events, ElementsAre("A.disable", "B.disable", "B.destroy", "A.destroy"));
}

TEST_F(LifeCycleTest, NeverCreatedComponentsGetNoDestroy) {
    SceneObject& a = Make("A");
    a.SetActive(false);
    a.AddComponent<Recorder>();
    engine.Destroy(a);
    EXPECT_THAT(events.events, IsEmpty());
}

// Application events.
class AppListener : public Behaviour {
public:
    std::vector<std::string>* out = nullptr;

protected:
    void OnAppPause(bool paused) override { out->push_back(paused ? "pause" : "resume"); }
    void OnAppFocus(bool focused) override { out->push_back(focused ? "focus" : "blur"); }
    void OnAppQuit() override { out->push_back("quit"); }
    void OnDisable() override { out->push_back("disable"); }
};

TEST_F(LifeCycleTest, EndingTheGameDeliversPauseThenQuitThenTearsDown) {
    std::vector<std::string> seen;
    Make("A").AddComponent<AppListener>().out = &seen;
    Step();
    engine.NotifyAppFocus(false);
    engine.NotifyAppFocus(true);
    engine.NotifyAppPause(false); // not paused: nothing to resume
    engine.Shutdown();
    engine.Shutdown();
    EXPECT_THAT(seen, ElementsAre("blur", "focus", "pause", "quit", "disable"));
}

// A store that saves on pause must see what behaviours wrote in their own pause hooks.
class AppSystemProbe : public engine::EngineSystem {
public:
    std::vector<std::string>* out = nullptr;
    void AppPause(bool paused) override {
        out->push_back(paused ? "system pause" : "system resume");
    }
    void AppQuit() override { out->push_back("system quit"); }
};

TEST_F(LifeCycleTest, SystemsHearAppEventsAfterBehaviours) {
    std::vector<std::string> seen;
    AppSystemProbe probe;
    probe.out = &seen;
    engine.AddSystem(probe);
    Make("A").AddComponent<AppListener>().out = &seen;
    Step();
    engine.NotifyAppPause(true);
    engine.NotifyAppPause(false);
    engine.Shutdown();
    engine.RemoveSystem(probe);
    EXPECT_THAT(seen, ElementsAre("pause", "system pause", "resume", "system resume", "pause",
                                  "system pause", "quit", "system quit", "disable"));
}

TEST_F(LifeCycleTest, ShutdownWhilePausedDoesNotPauseTwice) {
    std::vector<std::string> seen;
    Make("A").AddComponent<AppListener>().out = &seen;
    Step();
    engine.NotifyAppPause(true);
    engine.NotifyAppPause(true);
    engine.Shutdown();
    EXPECT_THAT(seen, ElementsAre("pause", "quit", "disable"));
}

TEST_F(LifeCycleTest, AppEventsSkipInactiveObjects) {
    std::vector<std::string> seen;
    SceneObject& a = Make("A");
    a.AddComponent<AppListener>().out = &seen;
    Step();
    a.SetActive(false);
    seen.clear();
    engine.NotifyAppPause(true);
    EXPECT_THAT(seen, IsEmpty());
}

// Services: one instance per type, replaced or removed by setting it again.
struct StoreService {
    int id = 0;
};
struct OtherService {};

TEST_F(LifeCycleTest, ServicesAreFoundByTypeAndCanBeReplacedOrRemoved) {
    StoreService first{1}, second{2};
    OtherService other;
    EXPECT_EQ(engine.GetService<StoreService>(), nullptr);
    engine.SetService(&first);
    engine.SetService(&other);
    EXPECT_EQ(engine.GetService<StoreService>(), &first);
    engine.SetService(&second);
    EXPECT_EQ(engine.GetService<StoreService>()->id, 2);
    engine.SetService<StoreService>(nullptr);
    EXPECT_EQ(engine.GetService<StoreService>(), nullptr);
    EXPECT_EQ(engine.GetService<OtherService>(), &other);
}

// A system's hook may add or remove systems, itself included, during the pass.
class SystemJuggler : public engine::EngineSystem {
public:
    engine::Engine* engine = nullptr;
    std::vector<std::string>* out = nullptr;
    std::string name;
    SystemJuggler* removes = nullptr;
    SystemJuggler* adds = nullptr;
    void Render() override {
        out->push_back(name);
        if (removes)
            engine->RemoveSystem(*std::exchange(removes, nullptr));
        if (adds)
            engine->AddSystem(*std::exchange(adds, nullptr));
    }
};

TEST_F(LifeCycleTest, SystemsAddedOrRemovedDuringAPassTakeEffectSafely) {
    std::vector<std::string> seen;
    SystemJuggler a, b, c, late;
    for (auto [s, n] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}, {&late, "late"}}) {
        s->engine = &engine;
        s->out = &seen;
        s->name = n;
    }
    a.removes = &b; // b is skipped in this very pass
    c.adds = &late; // late joins from the next frame
    engine.AddSystem(a);
    engine.AddSystem(b);
    engine.AddSystem(c);
    Step();
    Step();
    EXPECT_THAT(seen, ElementsAre("a", "c", "a", "c", "late"));
    engine.RemoveSystem(a);
    engine.RemoveSystem(c);
    engine.RemoveSystem(late);
}

} // namespace
