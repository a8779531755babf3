// Routines: where in the frame each kind of wait resumes, child routines, stopping, and
// what the owner's life cycle does to the routines it owns.

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/event_log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::AsyncOperation;
using engine::Behaviour;
using engine::EndOfFrame;
using engine::LogLevel;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::SceneObject;
using engine::Time;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;
using lanefire::test::EngineTest;
using lanefire::test::EventLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts the instances alive, so a test sees whether a stopped routine's locals went.
struct Alive {
    static inline int count = 0;
    Alive() { ++count; }
    ~Alive() { --count; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
};

// Owns the routines under test; records its frame hooks when given a log.
class Host : public Behaviour {
public:
    EventLog* events = nullptr;
    std::function<void(Host&)> onFrame;

protected:
    void OnFrame() override {
        if (events)
            events->Add(Object().Name(), "frame");
        if (onFrame)
            onFrame(*this);
    }
    void OnAfterFrame() override {
        if (events)
            events->Add(Object().Name(), "after");
    }
};

// Stands in for the renderer, to place end-of-frame routines after rendering.
class RenderProbe final : public engine::EngineSystem {
public:
    explicit RenderProbe(EventLog& events)
        : events_(events) {}
    void Render() override { events_.Add("system", "render"); }

private:
    EventLog& events_;
};

// An engine operation the test finishes by hand.
class ManualOperation final : public AsyncOperation {
public:
    bool done = false;
    bool IsDone() const override { return done; }
};

// --- routines the tests start ---

Routine MarkTwice(std::vector<std::string>& out) {
    out.push_back("first");
    co_await NextFrame{};
    out.push_back("second");
}

Routine Ticker(int& ticks) {
    Alive alive;
    for (;;) {
        co_await NextFrame{};
        ++ticks;
    }
}

Routine Nothing() {
    co_return;
}

Routine SecondsThenMark(const Time& time, float seconds, bool real,
                        std::vector<std::uint64_t>& resumedAt) {
    Alive alive;
    if (real)
        co_await WaitRealSeconds{seconds};
    else
        co_await WaitSeconds{seconds};
    resumedAt.push_back(time.FrameCount());
}

Routine PhaseMarks(EventLog& events, int times, bool endOfFrame) {
    for (int i = 0; i < times; ++i) {
        if (endOfFrame) {
            co_await EndOfFrame{};
            events.Add("routine", "end-of-frame");
        } else {
            co_await NextFrame{};
            events.Add("routine", "next-frame");
        }
    }
}

Routine NextFrameThenEndOfFrame(const Time& time, std::vector<std::string>& out) {
    co_await NextFrame{};
    out.push_back("next@" + std::to_string(time.FrameCount()));
    co_await EndOfFrame{};
    out.push_back("end@" + std::to_string(time.FrameCount()));
}

Routine OneWait(const Time& time, bool endOfFrame, std::vector<std::uint64_t>& resumedAt) {
    if (endOfFrame)
        co_await EndOfFrame{};
    else
        co_await NextFrame{};
    resumedAt.push_back(time.FrameCount());
}

Routine AwaitOperation(const Time& time, const ManualOperation& op,
                       std::vector<std::uint64_t>& resumedAt) {
    co_await op;
    resumedAt.push_back(time.FrameCount());
}

Routine AwaitCondition(const Time& time, std::function<bool()> condition,
                       std::vector<std::uint64_t>& resumedAt) {
    co_await WaitUntil(std::move(condition));
    resumedAt.push_back(time.FrameCount());
}

Routine Child(const Time& time, EventLog& events, int frames) {
    Alive alive;
    events.Add("child", "begin@" + std::to_string(time.FrameCount()));
    for (int i = 0; i < frames; ++i)
        co_await NextFrame{};
    events.Add("child", "end@" + std::to_string(time.FrameCount()));
}

Routine Parent(const Time& time, EventLog& events, int childFrames) {
    Alive alive;
    events.Add("parent", "begin@" + std::to_string(time.FrameCount()));
    co_await Child(time, events, childFrames);
    events.Add("parent", "resumed@" + std::to_string(time.FrameCount()));
}

Routine ThrowsEachResume(int& resumes) {
    Alive alive;
    for (;;) {
        co_await NextFrame{};
        ++resumes;
        throw std::runtime_error("routine failed");
    }
}

class RoutineTest : public EngineTest {
protected:
    EventLog events;

    void SetUp() override {
        Alive::count = 0;
        // No physics steps: these tests are about frames, not fixed steps.
        engine.GetTime().SetFixedStep(10.0f);
    }

    const Time& GetTime() { return engine.GetTime(); }
    Host& MakeHost(std::string_view name, SceneObject* parent = nullptr) {
        return Make(name, parent).AddComponent<Host>();
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenResumesInAFrame) {
    Host& host = MakeHost("Host");
    std::vector<std::string> out;
    const RoutineHandle handle = host.StartRoutine(MarkTwice(out));
    EXPECT_THAT(out, ElementsAre("first"));
    EXPECT_TRUE(host.IsRoutineRunning(handle));

    Step();
    EXPECT_THAT(out, ElementsAre("first", "second"));
    EXPECT_FALSE(host.IsRoutineRunning(handle));
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineThatEndsBeforeItsFirstWaitIsNotRunning) {
    Host& host = MakeHost("Host");
    const RoutineHandle handle = host.StartRoutine(Nothing());
    EXPECT_FALSE(handle.IsNull());
    EXPECT_FALSE(host.IsRoutineRunning(handle));
    EXPECT_FALSE(host.IsRoutineRunning(RoutineHandle{}));
}

TEST_F(RoutineTest, StaleHandleNeitherReportsNorStopsTheRoutineInItsSlot) {
    Host& host = MakeHost("Host");
    const RoutineHandle finished = host.StartRoutine(Nothing());
    int ticks = 0;
    const RoutineHandle live = host.StartRoutine(Ticker(ticks));
    ASSERT_TRUE(host.IsRoutineRunning(live));

    host.StopRoutine(finished);
    host.StopRoutine(RoutineHandle{});
    EXPECT_FALSE(host.IsRoutineRunning(finished));
    EXPECT_TRUE(host.IsRoutineRunning(live));
    Step(2);
    EXPECT_EQ(ticks, 2);
}

struct SecondsCase {
    const char* name;
    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const SecondsCase& c, std::ostream* os) { *os << c.name; }
    bool real;
    float timeScale;
    float seconds;
    std::uint64_t resumeFrame; // 0: never within the run
};

class WaitSecondsTest : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitSecondsTest, ResumesOnTheFrameTheWaitRunsOut) {
    const SecondsCase& c = GetParam();
    engine.GetTime().SetTimeScale(c.timeScale);
    Host& host = MakeHost("Host");
    std::vector<std::uint64_t> resumedAt;
    const RoutineHandle handle =
        host.StartRoutine(SecondsThenMark(GetTime(), c.seconds, c.real, resumedAt));

    Step(600); // ten seconds at 60 frames per second
    ASSERT_EQ(GetTime().FrameCount(), 600u);
    if (c.resumeFrame == 0) {
        EXPECT_THAT(resumedAt, IsEmpty());
        EXPECT_TRUE(host.IsRoutineRunning(handle));
        EXPECT_EQ(Alive::count, 1);
    } else {
        EXPECT_THAT(resumedAt, ElementsAre(c.resumeFrame));
        EXPECT_EQ(Alive::count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routine, WaitSecondsTest,
    ::testing::Values(SecondsCase{"ScaledAtNormalSpeed", false, 1.0f, 1.5f, 90},
                      SecondsCase{"ScaledAtHalfSpeedTakesTwiceAsLong", false, 0.5f, 1.5f, 180},
                      SecondsCase{"ScaledAtDoubleSpeed", false, 2.0f, 1.5f, 45},
                      SecondsCase{"ScaledNeverEndsAtTimeScaleZero", false, 0.0f, 1.5f, 0},
                      SecondsCase{"RealIgnoresTimeScaleZero", true, 0.0f, 1.5f, 90},
                      SecondsCase{"RealIgnoresHalfSpeed", true, 0.5f, 1.5f, 90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, NextFrameResumesBetweenFrameStepsAndAfterFrameStepsEndOfFrameAfterRender) {
    Host& a = MakeHost("A");
    Host& b = MakeHost("B");
    a.events = &events;
    b.events = &events;
    RenderProbe render(events);
    engine.AddSystem(render);
    a.StartRoutine(PhaseMarks(events, 2, false));
    a.StartRoutine(PhaseMarks(events, 2, true));

    Step(2);
    engine.RemoveSystem(render);
    // The second end-of-frame wait is asked during the end-of-frame phase itself, so it
    // belongs to the next frame: exactly one end-of-frame resume per frame.
    const std::vector<std::string> frame = {
        "A.frame", "B.frame",       "routine.next-frame",  "A.after",
        "B.after", "system.render", "routine.end-of-frame"};
    std::vector<std::string> twoFrames = frame;
    twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
    EXPECT_EQ(events.events, twoFrames);
}

TEST_F(RoutineTest, EndOfFrameAskedInTheRoutinesPhaseResumesThatSameFrame) {
    Host& host = MakeHost("Host");
    std::vector<std::string> out;
    host.StartRoutine(NextFrameThenEndOfFrame(GetTime(), out));
    Step(3);
    EXPECT_THAT(out, ElementsAre("next@1", "end@1"));
}

TEST_F(RoutineTest, WaitsAskedDuringAFrameStep) {
    Host& host = MakeHost("Host");
    std::vector<std::uint64_t> nextFrame, endOfFrame;
    host.onFrame = [&](Host& self) {
        if (GetTime().FrameCount() != 2)
            return;
        self.StartRoutine(OneWait(GetTime(), false, nextFrame));
        self.StartRoutine(OneWait(GetTime(), true, endOfFrame));
    };
    Step(4);
    // The routines phase of frame 2 comes after its frame steps, but "next frame" means 3.
    EXPECT_THAT(nextFrame, ElementsAre(3u));
    EXPECT_THAT(endOfFrame, ElementsAre(2u));
}

TEST_F(RoutineTest, WaitOnAnOperationResumesOnceItIsDone) {
    Host& host = MakeHost("Host");
    ManualOperation op;
    std::vector<std::uint64_t> resumedAt;
    host.onFrame = [&](Host&) {
        if (GetTime().FrameCount() == 3)
            op.done = true;
    };
    host.StartRoutine(AwaitOperation(GetTime(), op, resumedAt));
    Step(2);
    EXPECT_THAT(resumedAt, IsEmpty());
    EXPECT_FLOAT_EQ(op.Progress(), 0.0f);
    Step(3);
    // Finished during frame 3's frame steps, seen by frame 3's routines phase.
    EXPECT_THAT(resumedAt, ElementsAre(3u));
    EXPECT_FLOAT_EQ(op.Progress(), 1.0f);
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameAndResumesWhenTheConditionHolds) {
    Host& host = MakeHost("Host");
    bool ready = false;
    int checks = 0;
    std::vector<std::uint64_t> resumedAt;
    host.onFrame = [&](Host&) {
        if (GetTime().FrameCount() == 4)
            ready = true;
    };
    host.StartRoutine(AwaitCondition(
        GetTime(),
        [&] {
            ++checks;
            return ready;
        },
        resumedAt));
    for (int frame = 1; frame <= 3; ++frame) {
        const int before = checks;
        Step();
        EXPECT_EQ(checks - before, 1) << "frame " << frame;
    }
    Step(3);
    EXPECT_THAT(resumedAt, ElementsAre(4u));
}

TEST_F(RoutineTest, WaitUntilAConditionThatAlreadyHoldsDoesNotWait) {
    Host& host = MakeHost("Host");
    std::vector<std::uint64_t> resumedAt;
    host.StartRoutine(AwaitCondition(
        GetTime(), [] { return true; }, resumedAt));
    EXPECT_THAT(resumedAt, ElementsAre(0u));
}

struct ChildCase {
    const char* name;
    friend void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }
    int childFrames;
    std::vector<std::string> afterStart;
    std::vector<std::string> afterFrames;
};

class ChildRoutineTest : public RoutineTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildRoutineTest, ChildRunsAtOnceAndParentResumesWhenItEnds) {
    const ChildCase& c = GetParam();
    Host& host = MakeHost("Host");
    host.StartRoutine(Parent(GetTime(), events, c.childFrames));
    EXPECT_EQ(events.events, c.afterStart);
    Step(4);
    EXPECT_EQ(events.events, c.afterFrames);
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Routine, ChildRoutineTest,
    ::testing::Values(
        ChildCase{"ChildThatWaits",
                  2,
                  {"parent.begin@0", "child.begin@0"},
                  {"parent.begin@0", "child.begin@0", "child.end@2", "parent.resumed@2"}},
        ChildCase{"ChildThatNeverWaits",
                  0,
                  {"parent.begin@0", "child.begin@0", "child.end@0", "parent.resumed@0"},
                  {"parent.begin@0", "child.begin@0", "child.end@0", "parent.resumed@0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StoppingAParentStopsTheChildItWaitsOn) {
    Host& host = MakeHost("Host");
    const RoutineHandle parent = host.StartRoutine(Parent(GetTime(), events, 5));
    ASSERT_EQ(Alive::count, 2);
    Step();
    host.StopRoutine(parent);
    EXPECT_FALSE(host.IsRoutineRunning(parent));
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(engine.Routines().Count(), 0u);
    Step(6);
    EXPECT_THAT(events.events, ElementsAre("parent.begin@0", "child.begin@0"));
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatRoutineAndDestroysItsLocals) {
    Host& host = MakeHost("Host");
    int ticksA = 0, ticksB = 0;
    const RoutineHandle a = host.StartRoutine(Ticker(ticksA));
    const RoutineHandle b = host.StartRoutine(Ticker(ticksB));
    Step(2);
    host.StopRoutine(a);
    EXPECT_FALSE(host.IsRoutineRunning(a));
    EXPECT_TRUE(host.IsRoutineRunning(b));
    EXPECT_EQ(Alive::count, 1);
    Step(3);
    EXPECT_EQ(ticksA, 2);
    EXPECT_EQ(ticksB, 5);
}

TEST_F(RoutineTest, StopAllRoutinesStopsEveryRoutineOfThatBehaviourOnly) {
    Host& host = MakeHost("Host");
    Host& other = MakeHost("Other");
    int ticksA = 0, ticksB = 0, ticksOther = 0;
    const RoutineHandle a = host.StartRoutine(Ticker(ticksA));
    const RoutineHandle b = host.StartRoutine(Ticker(ticksB));
    const RoutineHandle o = other.StartRoutine(Ticker(ticksOther));
    Step();
    host.StopAllRoutines();
    EXPECT_FALSE(host.IsRoutineRunning(a));
    EXPECT_FALSE(host.IsRoutineRunning(b));
    EXPECT_TRUE(other.IsRoutineRunning(o));
    EXPECT_EQ(Alive::count, 1);
    Step(2);
    EXPECT_EQ(ticksA, 1);
    EXPECT_EQ(ticksB, 1);
    EXPECT_EQ(ticksOther, 3);
}

// What a routine does to itself from inside.
enum class SelfAction {
    StopRoutine,
    StopAllRoutines,
    DestroyObject,
    DeactivateObject,
    DestroyBehaviour
};

Routine EndsItself(Host& host, SelfAction action, const RoutineHandle& self,
                   std::vector<std::string>& out) {
    Alive alive;
    co_await NextFrame{};
    out.push_back("acting");
    switch (action) {
    case SelfAction::StopRoutine:
        host.StopRoutine(self);
        break;
    case SelfAction::StopAllRoutines:
        host.StopAllRoutines();
        break;
    case SelfAction::DestroyObject:
        host.GetEngine().Destroy(host.Object());
        break;
    case SelfAction::DeactivateObject:
        host.Object().SetActive(false);
        break;
    case SelfAction::DestroyBehaviour:
        host.GetEngine().Destroy(host);
        break;
    }
    // The stop takes effect at the next wait; until then the routine carries on.
    out.push_back("after acting");
    co_await NextFrame{};
    out.push_back("resumed");
}

struct SelfCase {
    const char* name;
    friend void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }
    SelfAction action;
};

class SelfEndingTest : public RoutineTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(SelfEndingTest, EndsSafelyAtItsNextWait) {
    Host& host = MakeHost("Host");
    std::vector<std::string> out;
    RoutineHandle self;
    self = host.StartRoutine(EndsItself(host, GetParam().action, self, out));
    Step();
    ASSERT_THAT(out, ElementsAre("acting", "after acting"));
    // `host` may be gone now: ask the scheduler, not the behaviour.
    EXPECT_FALSE(engine.Routines().IsRunning(self));
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(engine.Routines().Count(), 0u);
    Step(3);
    EXPECT_THAT(out, ElementsAre("acting", "after acting"));
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Routine, SelfEndingTest,
    ::testing::Values(SelfCase{"StopsItself", SelfAction::StopRoutine},
                      SelfCase{"StopsAllOfItsOwner", SelfAction::StopAllRoutines},
                      SelfCase{"DestroysItsObject", SelfAction::DestroyObject},
                      SelfCase{"DeactivatesItsObject", SelfAction::DeactivateObject},
                      SelfCase{"DestroysItsBehaviour", SelfAction::DestroyBehaviour}),
    [](const auto& info) { return std::string(info.param.name); });

Routine DeactivatesAfterAFrame(Host& host, EventLog& events) {
    Alive alive;
    co_await NextFrame{};
    host.Object().SetActive(false);
    events.Add("child", "deactivated");
    co_await NextFrame{};
    events.Add("child", "resumed");
}

Routine WaitsOnADeactivatingChild(Host& host, EventLog& events) {
    Alive alive;
    co_await DeactivatesAfterAFrame(host, events);
    events.Add("parent", "resumed");
}

TEST_F(RoutineTest, ChildDeactivatingItsObjectEndsItselfAndItsParent) {
    Host& host = MakeHost("Host");
    const RoutineHandle parent = host.StartRoutine(WaitsOnADeactivatingChild(host, events));
    ASSERT_EQ(Alive::count, 2);
    Step(3);
    EXPECT_THAT(events.events, ElementsAre("child.deactivated"));
    EXPECT_FALSE(engine.Routines().IsRunning(parent));
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

// What happens to the owner from outside while its routine waits.
enum class OwnerAction {
    DisableBehaviour,
    DeactivateObject,
    DeactivateParent,
    DestroyObject,
    DestroyParent,
    DestroyBehaviour,
    DisableThenDeactivateObject,
    DisableThenDeactivateParent,
};

struct OwnerCase {
    const char* name;
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
    OwnerAction action;
    bool keepsRunning;
};

class OwnerLifeCycleTest : public RoutineTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerLifeCycleTest, RoutinesStopWithTheObjectButNotWithTheBehavioursSwitch) {
    const OwnerCase& c = GetParam();
    SceneObject& parent = Make("Parent");
    Host& host = MakeHost("Host", &parent);
    int ticks = 0;
    const RoutineHandle handle = host.StartRoutine(Ticker(ticks));
    Step(2);
    ASSERT_EQ(ticks, 2);

    switch (c.action) {
    case OwnerAction::DisableBehaviour:
        host.SetEnabled(false);
        break;
    case OwnerAction::DeactivateObject:
        host.Object().SetActive(false);
        break;
    case OwnerAction::DeactivateParent:
        parent.SetActive(false);
        break;
    case OwnerAction::DestroyObject:
        engine.Destroy(host.Object());
        break;
    case OwnerAction::DestroyParent:
        engine.Destroy(parent);
        break;
    case OwnerAction::DestroyBehaviour:
        engine.Destroy(host);
        break;
    case OwnerAction::DisableThenDeactivateObject:
        host.SetEnabled(false);
        host.Object().SetActive(false);
        break;
    case OwnerAction::DisableThenDeactivateParent:
        host.SetEnabled(false);
        parent.SetActive(false);
        break;
    }
    Step(3);
    EXPECT_EQ(engine.Routines().IsRunning(handle), c.keepsRunning);
    EXPECT_EQ(ticks, c.keepsRunning ? 5 : 2);
    EXPECT_EQ(Alive::count, c.keepsRunning ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Routine, OwnerLifeCycleTest,
    ::testing::Values(OwnerCase{"DisablingTheBehaviourKeepsThem", OwnerAction::DisableBehaviour,
                                true},
                      OwnerCase{"DeactivatingTheObject", OwnerAction::DeactivateObject, false},
                      OwnerCase{"DeactivatingTheParent", OwnerAction::DeactivateParent, false},
                      OwnerCase{"DestroyingTheObject", OwnerAction::DestroyObject, false},
                      OwnerCase{"DestroyingTheParent", OwnerAction::DestroyParent, false},
                      OwnerCase{"DestroyingTheBehaviour", OwnerAction::DestroyBehaviour, false},
                      OwnerCase{"DeactivatingTheObjectOfADisabledBehaviour",
                                OwnerAction::DisableThenDeactivateObject, false},
                      OwnerCase{"DeactivatingTheParentOfADisabledBehaviour",
                                OwnerAction::DisableThenDeactivateParent, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, DisabledBehaviourOnAnActiveObjectCanStartRoutines) {
    Host& host = MakeHost("Host");
    host.SetEnabled(false);
    int ticks = 0;
    const RoutineHandle handle = host.StartRoutine(Ticker(ticks));
    Step(2);
    EXPECT_TRUE(host.IsRoutineRunning(handle));
    EXPECT_EQ(ticks, 2);
    ExpectNoErrors();
}

enum class Unstartable { InactiveObject, InactiveParent, DestroyedBehaviour };

struct UnstartableCase {
    const char* name;
    friend void PrintTo(const UnstartableCase& c, std::ostream* os) { *os << c.name; }
    Unstartable why;
};

class UnstartableTest : public RoutineTest,
                        public ::testing::WithParamInterface<UnstartableCase> {};

TEST_P(UnstartableTest, StartLogsOneErrorAndReturnsANullHandle) {
    SceneObject& parent = Make("Parent");
    SceneObject& object = Make("Host", &parent);
    Host& host = object.AddComponent<Host>();
    switch (GetParam().why) {
    case Unstartable::InactiveObject:
        object.SetActive(false);
        break;
    case Unstartable::InactiveParent:
        parent.SetActive(false);
        break;
    case Unstartable::DestroyedBehaviour:
        engine.Destroy(host);
        break;
    }
    std::vector<std::string> out;
    const RoutineHandle handle = host.StartRoutine(MarkTwice(out));
    EXPECT_TRUE(handle.IsNull());
    EXPECT_THAT(out, IsEmpty()) << "the routine's body must not run";
    EXPECT_EQ(engine.Routines().Count(), 0u);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "StartRoutine"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Routine, UnstartableTest,
    ::testing::Values(UnstartableCase{"InactiveObject", Unstartable::InactiveObject},
                      UnstartableCase{"InactiveParent", Unstartable::InactiveParent},
                      UnstartableCase{"DestroyedBehaviour", Unstartable::DestroyedBehaviour}),
    [](const auto& info) { return std::string(info.param.name); });

// --- routines started from inside a routine phase ---

Routine WaitAgainThenMark(const Time& time, bool endOfFrame,
                          std::vector<std::uint64_t>& resumedAt) {
    if (endOfFrame)
        co_await EndOfFrame{};
    else
        co_await WaitSeconds{0.0f};
    resumedAt.push_back(time.FrameCount());
}

Routine StartsAnotherInTheNextPhase(Host& host, bool endOfFrame,
                                    std::vector<std::uint64_t>& resumedAt) {
    if (endOfFrame)
        co_await EndOfFrame{};
    else
        co_await NextFrame{};
    host.StartRoutine(WaitAgainThenMark(host.GetEngine().GetTime(), endOfFrame, resumedAt));
}

struct PassCase {
    const char* name;
    friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
    bool endOfFrame;
    bool freedSlotAvailable;
};

class StartedDuringPassTest : public RoutineTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(StartedDuringPassTest, FirstResumesInTheNextPhaseOfItsKind) {
    const PassCase& c = GetParam();
    Host& host = MakeHost("Host");
    std::vector<std::uint64_t> resumedAt;
    host.StartRoutine(StartsAnotherInTheNextPhase(host, c.endOfFrame, resumedAt));
    // A routine that ends at once leaves its slot free for the next one started.
    if (c.freedSlotAvailable)
        host.StartRoutine(Nothing());
    Step(3);
    // Started in frame 1's phase, so frame 2's phase is the first that may resume it, and
    // where the scheduler happens to store it must not change that.
    EXPECT_THAT(resumedAt, ElementsAre(2u));
}

INSTANTIATE_TEST_SUITE_P(Routine, StartedDuringPassTest,
                         ::testing::Values(PassCase{"RoutinesPhaseFreshSlot", false, false},
                                           PassCase{"RoutinesPhaseReusedSlot", false, true},
                                           PassCase{"EndOfFramePhaseFreshSlot", true, false},
                                           PassCase{"EndOfFramePhaseReusedSlot", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineWithOneErrorLine) {
    Host& host = MakeHost("Host");
    int resumes = 0;
    int ticks = 0;
    const RoutineHandle failing = host.StartRoutine(ThrowsEachResume(resumes));
    const RoutineHandle ticking = host.StartRoutine(Ticker(ticks));
    Step(3);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(host.IsRoutineRunning(failing));
    EXPECT_TRUE(host.IsRoutineRunning(ticking));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(Alive::count, 1);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RoutineTest, EngineTeardownDestroysTheLocalsOfWaitingRoutines) {
    {
        engine::ManualClock otherClock;
        engine::Engine other(otherClock);
        Host& host = other.CreateObject("Host").AddComponent<Host>();
        int ticks = 0;
        host.StartRoutine(Ticker(ticks));
        host.StartRoutine(Parent(other.GetTime(), events, 100));
        ASSERT_EQ(Alive::count, 3);
    }
    EXPECT_EQ(Alive::count, 0);
}

} // namespace
