// The scene manager: loading by name at the end of the frame, teardown order, objects kept
// across scenes, reloading, bad names and files, the time since a load, and background
// loads with held-back activation. Small scene files live in tests/data/scenes.

#include "engine/scene/scene_manager.hpp"

#include "engine/core/component_type.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/scene/resources.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/source_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Behaviour;
using engine::SceneLoadOperation;
using engine::SceneManager;
using lanefire::test::EventLog;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::Pointwise;

// These tests step an engine frame by frame and judge a scene manager by the active scene's name,
// the objects that can be found and the order of life cycle entries in one log. Probe components
// named in the scene files write to that log through this pointer, which the fixture sets before
// each test and clears after it. LoadSceneNow takes effect inside the call, while LoadScene and
// LoadSceneAsync need later steps, so the tests step before they check the result. Frames last a
// sixtieth of a second, which turns step counts into expected times.
EventLog* g_events = nullptr;

/// Records its life cycle under its label; counts its frames.
class SceneProbe : public Behaviour {
public:
    // Scene files set this through Describe. A probe added in code is enabled with the default
    // still in place, so its first entry is "probe.enable" even if the test renames it on the next
    // line.
    std::string label = "probe";
    // Not described to the type builder, so a load never fills it in: a rebuilt probe starts again
    // at 0, which is how the reload test tells new from old.
    int frames = 0;
    static void Describe(engine::TypeBuilder& b) {
        b.Name("SceneProbe");
        b.Field<&SceneProbe::label>("label");
    }

protected:
    void OnEnable() override { Record("enable"); }
    void OnStart() override { Record("start"); }
    void OnDisable() override { Record("disable"); }
    void OnDestroy() override { Record("destroy"); }
    void OnFrame() override { ++frames; }

private:
    // Entries take the form "A.enable". The pointer is tested because the engine is inherited and
    // so outlives the fixture's log: hooks that run during its teardown must find null, not a
    // destroyed log.
    void Record(const char* what) {
        if (g_events)
            g_events->Add(label, what);
    }
};

/// Asks for a scene in OnFrame and notes, after the frame's other steps, which scene it
/// still saw.
class Requester : public Behaviour {
public:
    // Must be set before the next step, since OnFrame uses it unchecked.
    SceneManager* manager = nullptr;
    std::string scene;
    std::string* seenAfterFrame = nullptr; // the test's: this behaviour goes with its scene
    // Becomes true only when the manager accepts the name; a refused request would be made again
    // in the next frame.
    bool requested = false;

protected:
    void OnFrame() override {
        if (!requested)
            requested = manager->LoadScene(scene);
    }
    void OnAfterFrame() override {
        // An empty string means nothing noted yet, so only the first frame after the request
        // counts and a later one can't overwrite it.
        if (requested && seenAfterFrame->empty())
            *seenAfterFrame = manager->ActiveSceneName();
    }
};

using lanefire::test::SourceDir;

class SceneManagerTest : public lanefire::test::EngineTest {
protected:
    EventLog events;
    // Built before SetUp registers the probe, which is fine for the list but not for a load.
    SceneManager manager{engine, SourceDir() / "tests/data/scenes/scenes.json"};

    void SetUp() override {
        // Scene files name their components by type, so this has to come before the first load.
        engine::ComponentRegistry::Register<SceneProbe>();
        g_events = &events;
    }
    void TearDown() override { g_events = nullptr; }

    /// Index of `event` in the log (the end when missing).
    std::size_t At(const std::string& event) const {
        // A missing event gives the log's size, larger than any real index. With three entries it
        // gives 3, so At(x) < At(y) fails when x is missing but passes when only y is; a test must
        // check y's presence separately.
        return static_cast<std::size_t>(
            std::find(events.events.begin(), events.events.end(), event) - events.events.begin());
    }
    // Null means either no such object or no probe on it, so tests assert on the result before
    // they read its fields.
    SceneProbe* Probe(const char* object) {
        engine::SceneObject* o = engine.Find(object);
        return o ? o->FindComponent<SceneProbe>() : nullptr;
    }
};

TEST_F(SceneManagerTest, LoadSceneSwapsAtTheEndOfTheFrameAfterDisablingThenDestroyingTheOld) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    ASSERT_NE(Probe("A"), nullptr);
    // Lets A and B start, so that the old scene is fully running before the swap.
    Step(1);
    auto& requester = engine.Find("A")->AddComponent<Requester>();
    requester.manager = &manager;
    requester.scene = "Second";
    std::string seenAfterFrame;
    requester.seenAfterFrame = &seenAfterFrame;
    // Drops the enable and start entries of the first load, leaving only what the swap itself
    // causes.
    events.Clear();

    Step(1); // the request and its load happen in this frame
    EXPECT_EQ(seenAfterFrame, "First") << "the caller's frame ends on its scene";
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
    EXPECT_EQ(engine.Find("A"), nullptr);
    ASSERT_NE(Probe("C"), nullptr);
    // Every hook of the old scene's teardown ran, disabling first, before the new one woke.
    for (const char* old : {"A", "B"}) {
        // Comparing each disable with both destroys rules out a teardown that finishes A before it
        // disables B.
        EXPECT_LT(At(std::string(old) + ".disable"), At("A.destroy"));
        EXPECT_LT(At(std::string(old) + ".disable"), At("B.destroy"));
        EXPECT_LT(At(std::string(old) + ".destroy"), At("C.enable"));
    }
    // Equal to the size means absent, by the rule of At.
    EXPECT_EQ(At("C.start"), events.events.size()) << "Start waits for the next frame";
    Step(1);
    EXPECT_EQ(events.Of("C"), (std::vector<std::string>{"C.enable", "C.start"}));
    // C woke after the last frame's updates, so this step is its first.
    EXPECT_EQ(Probe("C")->frames, 1);
    ExpectNoErrors();
}

TEST_F(SceneManagerTest, AnObjectKeptAcrossScenesSurvivesWithItsState) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    auto& keeper = Make("Keeper").AddComponent<SceneProbe>();
    keeper.label = "Keeper";
    // Without this the keeper would be torn down with First at the next swap.
    engine.KeepAcrossScenes(keeper.Object());
    Step(5);
    ASSERT_EQ(keeper.frames, 5);

    manager.LoadScene("Second");
    Step(1);
    manager.LoadScene("First");
    Step(3);
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    EXPECT_EQ(Probe("Keeper"), &keeper);
    // 5 frames before the loads, 1 for the step that ends in Second and 3 more, the first of which
    // ends in First: 5 + 1 + 3 = 9.
    EXPECT_EQ(keeper.frames, 9) << "stepped through both loads";
    EXPECT_EQ(events.Of("Keeper"), (std::vector<std::string>{"Keeper.start"}))
        << "neither disabled nor destroyed (it was enabled before it had its label)";
    ExpectNoErrors();
}

TEST_F(SceneManagerTest, ReloadBuildsTheActiveSceneAfresh) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    Step(2);
    // A Ref turns false once its object is destroyed, where a plain pointer would dangle.
    const engine::Ref<SceneProbe> before(Probe("A"));
    ASSERT_TRUE(manager.ReloadScene());
    Step(1);
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    EXPECT_FALSE(before) << "the old object is gone";
    ASSERT_NE(Probe("A"), nullptr);
    // The new A was built at the end of the frame, after the updates, so it hasn't had a frame
    // yet. For the same reason the log below ends with an enable and no start.
    EXPECT_EQ(Probe("A")->frames, 0);
    EXPECT_EQ(events.Of("A"), (std::vector<std::string>{"A.enable", "A.start", "A.disable",
                                                        "A.destroy", "A.enable"}));
}

struct BadLoad {
    // Also the name of the generated test, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    std::function<void(SceneManager&)> load;
    // Text the single error must contain: the quoted scene name when the list doesn't have it, the
    // file's name when it is listed but can't be loaded.
    const char* error;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const BadLoad& c, std::ostream* os) {
    *os << c.what;
}

class SceneManagerBadLoadTest : public SceneManagerTest,
                                public ::testing::WithParamInterface<BadLoad> {};

TEST_P(SceneManagerBadLoadTest, LogsOneErrorAndTheCurrentSceneKeepsRunning) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    Step(1);
    // Only errors caused by the bad load may count below.
    log.Clear();
    GetParam().load(manager);
    // Cases that are accepted at the call fail only when their file is read, so they need frames
    // to get there.
    Step(3);
    ASSERT_EQ(log.Errors().size(), 1u) << GetParam().what;
    EXPECT_THAT(log.Errors()[0], HasSubstr(GetParam().error));
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    ASSERT_NE(Probe("A"), nullptr);
    // 1 frame before the bad load and 3 after it: none was lost.
    EXPECT_EQ(Probe("A")->frames, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneManagerBadLoadTest,
    ::testing::Values(
        BadLoad{"unknown", [](SceneManager& m) { EXPECT_FALSE(m.LoadScene("Nowhere")); },
                "\"Nowhere\""},
        BadLoad{"unknown_now", [](SceneManager& m) { EXPECT_FALSE(m.LoadSceneNow("Nowhere")); },
                "\"Nowhere\""},
        BadLoad{"unknown_in_background",
                [](SceneManager& m) {
                    // A refused background load still returns an operation, already done and
                    // failed, so callers can use it without a null check.
                    auto op = m.LoadSceneAsync("Nowhere");
                    EXPECT_TRUE(op->IsDone());
                    EXPECT_TRUE(op->Failed());
                },
                "\"Nowhere\""},
        BadLoad{"listed_but_missing", [](SceneManager& m) { m.LoadScene("Missing"); },
                "missing.json"},
        BadLoad{"malformed", [](SceneManager& m) { m.LoadScene("Broken"); }, "broken.json"},
        BadLoad{"malformed_in_background",
                [](SceneManager& m) { (void)m.LoadSceneAsync("Broken"); }, "broken.json"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SceneManagerTest, TimeSinceTheSceneLoadedStartsAgainAtEachLoad) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    Step(30);
    // 30 frames at 60 per second are 0.5 s.
    EXPECT_NEAR(manager.TimeSinceSceneLoad(), 0.5f, 1e-4f);
    manager.LoadScene("Second");
    Step(1);
    EXPECT_FLOAT_EQ(manager.TimeSinceSceneLoad(), 0.0f) << "it loaded at this frame's end";
    Step(6);
    EXPECT_NEAR(manager.TimeSinceSceneLoad(), 0.1f, 1e-4f);
    // The engine's own clock runs on through loads: 30 + 1 + 6 = 37 frames.
    EXPECT_NEAR(engine.GetTime().SinceStart(), 37.0f / 60.0f, 1e-4f);

    auto op = manager.LoadSceneAsync("First");
    // Stops right after the frame that swapped, while the time is still 0; the limit turns a stuck
    // load into a failed assertion instead of an endless loop.
    for (int frame = 0; frame < 5 && !op->IsDone(); ++frame)
        Step(1);
    ASSERT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(manager.TimeSinceSceneLoad(), 0.0f) << "a background load resets it too";
}

TEST_F(SceneManagerTest, ABackgroundLoadHeldBackLeavesTheOldSceneRunningUntilReleased) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    // Big has ten objects, so building them takes five frames.
    manager.SetObjectsPerFrame(2);
    std::shared_ptr<SceneLoadOperation> op = manager.LoadSceneAsync("Big");
    // Set before the first step, so the load has no chance to activate.
    op->allowSceneActivation = false;

    std::vector<float> progress;
    for (int frame = 0; frame < 100; ++frame) {
        Step(1);
        // Building fills the range up to 0.9 and activation the rest: two of ten objects give 0.9
        // * 2 / 10 = 0.18. The seventh value repeats 0.9 because everything is built and the load
        // is waiting.
        progress.push_back(op->Progress());
    }
    // Read in the first frame, then two objects of ten per frame.
    EXPECT_THAT(std::vector<float>(progress.begin(), progress.begin() + 7),
                Pointwise(FloatEq(), {0.0f, 0.18f, 0.36f, 0.54f, 0.72f, 0.9f, 0.9f}));
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    EXPECT_EQ(Probe("A")->frames, 100) << "the old scene ran all along";
    EXPECT_EQ(engine.Find("Big0"), nullptr) << "built objects stay out of sight";
    EXPECT_TRUE(events.Of("Big0").empty()) << "and none of their hooks ran";

    op->allowSceneActivation = true;
    // One frame is enough, since only the swap is left to do.
    Step(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(manager.ActiveSceneName(), "Big");
    EXPECT_EQ(engine.Find("A"), nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(Probe(("Big" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_LT(At("A.destroy"), At("Big0.enable"));
    ExpectNoErrors();
}

/// Kept across scenes; starts a background load and waits for it in a routine.
class Waiter : public Behaviour {
public:
    SceneManager* manager = nullptr;
    // Shared with the test's routine so that the operation stays alive while it is awaited.
    std::shared_ptr<SceneLoadOperation> load;
    // Empty until the routine resumes; the test's loop uses that as its stop condition.
    std::string sceneWhenResumed;
    std::uint64_t frameWhenResumed = 0;

    // Takes the name by value because a coroutine copies its parameters into its own frame; a
    // reference to the caller's temporary would dangle after the first suspension.
    engine::Routine LoadAndWait(std::string name) {
        load = manager->LoadSceneAsync(name);
        co_await *load;
        sceneWhenResumed = manager->ActiveSceneName();
        frameWhenResumed = GetEngine().GetTime().FrameCount();
    }
};

TEST_F(SceneManagerTest, ARoutineAwaitingABackgroundLoadResumesAfterTheSwap) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    auto& waiter = Make("Waiter").AddComponent<Waiter>();
    // The swap would otherwise destroy the waiter along with First while its routine is still
    // waiting.
    engine.KeepAcrossScenes(waiter.Object());
    waiter.manager = &manager;
    waiter.StartRoutine(waiter.LoadAndWait("Second"));
    std::uint64_t swapFrame = 0;
    for (int frame = 0; frame < 10 && waiter.sceneWhenResumed.empty(); ++frame) {
        Step(1);
        // Read after each step and kept from the first match, so this is the number of the frame
        // at whose end the swap took place. Zero means not seen yet.
        if (!swapFrame && manager.ActiveSceneName() == "Second")
            swapFrame = engine.GetTime().FrameCount();
    }
    ASSERT_NE(swapFrame, 0u);
    EXPECT_EQ(waiter.sceneWhenResumed, "Second");
    EXPECT_EQ(waiter.frameWhenResumed, swapFrame + 1) << "resumes in the frame after the swap";
    ExpectNoErrors();
}

TEST_F(SceneManagerTest, LoadingByNameCancelsABackgroundLoadStillUnderWay) {
    ASSERT_TRUE(manager.LoadSceneNow("First"));
    // At one object per frame Big is far from built after three steps, so there is a load to
    // cancel.
    manager.SetObjectsPerFrame(1);
    auto op = manager.LoadSceneAsync("Big");
    Step(3);
    ASSERT_FALSE(op->IsDone());
    manager.LoadScene("Second");
    // More frames than Big would need for reading and ten objects, so a load that had not been
    // cancelled would show up here.
    Step(20);
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_EQ(manager.ActiveSceneName(), "Second");
    EXPECT_EQ(engine.Find("Big0"), nullptr);
    EXPECT_TRUE(events.Of("Big0").empty());
    // A count of all objects also catches hidden, half-built ones that Find would miss.
    EXPECT_EQ(engine.ObjectCount(), 1u) << "only C; nothing of Big left behind";

    // Loads queue: the second starts once the first has taken over.
    auto first = manager.LoadSceneAsync("First");
    auto big = manager.LoadSceneAsync("Big");
    // Enough to build either scene in a single frame, so each load takes two: one to read, one to
    // build and swap. First is done after two steps and Big after four.
    manager.SetObjectsPerFrame(100);
    Step(2);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(big->IsDone());
    EXPECT_EQ(manager.ActiveSceneName(), "First");
    Step(2);
    EXPECT_TRUE(big->IsDone());
    EXPECT_EQ(manager.ActiveSceneName(), "Big");
    ExpectNoErrors();
}

TEST_F(SceneManagerTest, TheSceneListNamesTheirFilesAndReportsBadEntries) {
    EXPECT_TRUE(manager.HasScene("Second"));
    // Names are matched with their case.
    EXPECT_FALSE(manager.HasScene("second"));
    EXPECT_EQ(manager.SceneFile("Second").filename(), "second.json");
    // The names come sorted, and an entry counts as listed even if its file is missing or
    // malformed.
    EXPECT_THAT(manager.SceneNames(), ElementsAre("Big", "Broken", "First", "Missing", "Second"));

    const fs::path list = fs::path(::testing::TempDir()) / "scene_manager_list.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // manager reads it. Only "Good" is acceptable: 3 is not a string and "../x.json" climbs out of
    // the list's folder.
    std::ofstream(list) << R"({"scenes": {"Good": "good.json", "Number": 3, "Up": "../x.json"}})";
    log.Clear();
    SceneManager other(engine, list);
    EXPECT_THAT(other.SceneNames(), ElementsAre("Good"));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("/scenes/Number"));
    EXPECT_THAT(log.Errors()[1], HasSubstr("/scenes/Up"));
    fs::remove(list);
}

// The game's own list names its start-up scenes and the 49 stunt levels.
TEST_F(SceneManagerTest, TheGamesListNamesTheStartUpScenesAndTheStuntLevels) {
    const fs::path assets = engine::FindAssetsFolder("lanefire");
    // Declared before the manager that holds its address, so it is destroyed after it.
    engine::Resources resources(assets);
    SceneManager game(engine, assets / "scenes/scenes.json", &resources);
    for (const char* name :
         {"Loading", "CarSelection", "CarSelection2", "Racer", "Stunt 0", "Stunt 48"})
        EXPECT_TRUE(game.HasScene(name)) << name;
    EXPECT_FALSE(game.HasScene("Stunt 49"));
    // Exactly the 49 stunt levels; other scenes join the list as the game grows.
    std::size_t stuntLevels = 0;
    // rfind with position 0 matches only at the start, making this a prefix test: "Stunt 7"
    // counts, "CarSelection" doesn't. Levels run from 0 to 48, hence 49.
    for (const std::string& name : game.SceneNames())
        stuntLevels += name.rfind("Stunt ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(stuntLevels, 49u);

    // The start itself (the splash holding "CarSelection" back until its bar is full)
    // needs the game's components: tests/game/stunt/stunt_front_test.cpp.
    ExpectNoErrors();
}

} // namespace
