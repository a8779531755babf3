// The time service: fixed steps from scaled time, the cap on one frame, the values
// behaviours read inside and outside physics steps, and the clock behind real time.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Time;
using lanefire::test::EngineTest;

// Counts steps and notes what Time reports from inside each kind of step.
class StepCounter : public Behaviour {
public:
    int physicsSteps = 0;
    int frames = 0;
    std::vector<float> stepDelta;
    std::vector<float> stepTime;
    std::vector<float> frameDelta;
    std::vector<std::uint64_t> frameCounts;
    bool physicsFlagInStep = true;
    bool physicsFlagInFrame = false;

protected:
    void OnPhysicsStep() override {
        const Time& t = GetEngine().GetTime();
        ++physicsSteps;
        stepDelta.push_back(t.DeltaTime());
        stepTime.push_back(t.SinceStart());
        physicsFlagInStep = physicsFlagInStep && t.InPhysicsStep();
    }
    void OnFrame() override {
        const Time& t = GetEngine().GetTime();
        ++frames;
        frameDelta.push_back(t.DeltaTime());
        frameCounts.push_back(t.FrameCount());
        physicsFlagInFrame = physicsFlagInFrame || t.InPhysicsStep();
    }
};

class TimeTest : public EngineTest {
protected:
    Time& GetTime() { return engine.GetTime(); }
    StepCounter& MakeCounter() { return Make("Counter").AddComponent<StepCounter>(); }
};

struct StepCase {
    const char* name;
    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
    float timeScale;
    float fixedStep;
    float maxFrameTime; // 0: the default
    int frames;
    double realFrame;
    int expectedSteps;
};

class FixedStepCountTest : public TimeTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepCountTest, StepsFollowScaledTime) {
    const StepCase& c = GetParam();
    GetTime().SetTimeScale(c.timeScale);
    GetTime().SetFixedStep(c.fixedStep);
    if (c.maxFrameTime > 0)
        GetTime().SetMaxFrameTime(c.maxFrameTime);
    StepCounter& counter = MakeCounter();
    Step(c.frames, c.realFrame);
    EXPECT_EQ(counter.physicsSteps, c.expectedSteps);
    EXPECT_EQ(GetTime().FixedStepCount(), static_cast<std::uint64_t>(c.expectedSteps));
    EXPECT_EQ(counter.frames, c.frames) << "frame steps run whatever the time scale";
}

INSTANTIATE_TEST_SUITE_P(
    Time, FixedStepCountTest,
    ::testing::Values(StepCase{"NormalSpeed", 1.0f, 0.02f, 0, 60, 1.0 / 60, 50},
                      StepCase{"HalfSpeedCentisecondStep", 0.5f, 0.01f, 0, 60, 1.0 / 60, 50},
                      StepCase{"DoubleSpeed", 2.0f, 0.02f, 0, 60, 1.0 / 60, 100},
                      StepCase{"TimeScaleZeroRunsNoStep", 0.0f, 0.02f, 0, 60, 1.0 / 60, 0},
                      StepCase{"StepAsLongAsAFrame", 1.0f, 1.0f / 60.0f, 0, 60, 1.0 / 60, 60},
                      StepCase{"TwoStepsPerFrame", 1.0f, 0.05f, 0, 10, 0.1, 20},
                      StepCase{"LongFrameIsCapped", 1.0f, 0.02f, 0, 1, 5.0, 16},
                      StepCase{"LongFrameAtDoubleSpeedIsCapped", 2.0f, 0.02f, 0, 1, 5.0, 16},
                      StepCase{"ShorterCap", 1.0f, 0.02f, 0.1f, 1, 5.0, 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhaseCase {
    const char* name;
    friend void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
    float scaleBefore, stepBefore;
    float scaleAfter, stepAfter;
    int stepsBefore, stepsAfter; // over 30 frames of 1/60 s each
};

class RunTimeChangeTest : public TimeTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(RunTimeChangeTest, ChangesTakeEffectWithoutABurstOrAGap) {
    const PhaseCase& c = GetParam();
    StepCounter& counter = MakeCounter();
    GetTime().SetTimeScale(c.scaleBefore);
    GetTime().SetFixedStep(c.stepBefore);
    Step(30);
    ASSERT_EQ(counter.physicsSteps, c.stepsBefore);
    GetTime().SetTimeScale(c.scaleAfter);
    GetTime().SetFixedStep(c.stepAfter);
    Step(30);
    EXPECT_EQ(counter.physicsSteps - c.stepsBefore, c.stepsAfter);
    for (std::size_t i = static_cast<std::size_t>(c.stepsBefore); i < counter.stepDelta.size(); ++i)
        ASSERT_FLOAT_EQ(counter.stepDelta[i], c.stepAfter) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Time, RunTimeChangeTest,
    ::testing::Values(PhaseCase{"FinerStep", 1, 0.02f, 1, 0.01f, 25, 50},
                      PhaseCase{"CoarserStep", 1, 0.01f, 1, 0.05f, 50, 10},
                      PhaseCase{"ResumingFromScaleZeroRunsNoCatchUp", 0, 0.02f, 1, 0.02f, 0, 25},
                      PhaseCase{"FreezingStopsSteps", 1, 0.02f, 0, 0.02f, 25, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, LongFrameIsCappedInScaledTimeButNotInRealTime) {
    StepCounter& counter = MakeCounter();
    Step(1, 5.0);
    const float cap = GetTime().MaxFrameTime();
    EXPECT_FLOAT_EQ(GetTime().FrameDeltaTime(), cap);
    EXPECT_FLOAT_EQ(GetTime().RealDeltaTime(), 5.0f);
    EXPECT_FLOAT_EQ(GetTime().SinceStart(), cap);
    EXPECT_DOUBLE_EQ(GetTime().RealSinceStart(), 5.0);
    EXPECT_LE(counter.physicsSteps, static_cast<int>(cap / GetTime().FixedStep()));
}

TEST_F(TimeTest, DeltaTimeIsTheFixedStepInsidePhysicsStepsAndTheFrameOutside) {
    GetTime().SetTimeScale(0.5f);
    StepCounter& counter = MakeCounter();
    Step(60);
    ASSERT_EQ(counter.physicsSteps, 25);
    for (float d : counter.stepDelta)
        ASSERT_FLOAT_EQ(d, Time::kDefaultFixedStep);
    // Inside a step, SinceStart is that step's own time: one fixed step further each time.
    for (std::size_t i = 1; i < counter.stepTime.size(); ++i)
        ASSERT_NEAR(counter.stepTime[i] - counter.stepTime[i - 1], Time::kDefaultFixedStep, 1e-5f);
    for (float d : counter.frameDelta)
        ASSERT_NEAR(d, 0.5f / 60.0f, 1e-7f);
    EXPECT_TRUE(counter.physicsFlagInStep);
    EXPECT_FALSE(counter.physicsFlagInFrame);
    EXPECT_FALSE(GetTime().InPhysicsStep());
    EXPECT_NEAR(GetTime().FrameDeltaTime(), 0.5f / 60.0f, 1e-7f);
    EXPECT_NEAR(GetTime().RealDeltaTime(), 1.0f / 60.0f, 1e-7f);
}

TEST_F(TimeTest, ClocksAndCounters) {
    StepCounter& counter = MakeCounter();
    EXPECT_EQ(GetTime().FrameCount(), 0u);
    EXPECT_EQ(GetTime().SinceStart(), 0.0f);
    GetTime().SetTimeScale(0.5f);
    Step(60);
    EXPECT_EQ(GetTime().FrameCount(), 60u);
    ASSERT_EQ(counter.frameCounts.size(), 60u);
    EXPECT_EQ(counter.frameCounts.front(), 1u) << "the first frame is 1";
    EXPECT_EQ(counter.frameCounts.back(), 60u);
    EXPECT_NEAR(GetTime().SinceStart(), 0.5f, 1e-5f);
    EXPECT_NEAR(GetTime().RealSinceStart(), 1.0, 1e-9);

    // Real time is read from the clock when asked, between frames too.
    clock.Advance(2.5);
    EXPECT_NEAR(GetTime().RealSinceStart(), 3.5, 1e-9);
    EXPECT_NEAR(GetTime().SinceStart(), 0.5f, 1e-5f);
    // The time the clock spent outside frames is the next frame's length.
    Step(1, 0.0);
    EXPECT_NEAR(GetTime().RealDeltaTime(), 2.5f, 1e-6f);
}

TEST_F(TimeTest, RealTimeCountsFromTheEnginesStartNotTheClocksOrigin) {
    engine::ManualClock late;
    late.Advance(1000.0);
    engine::Engine other(late);
    EXPECT_DOUBLE_EQ(other.GetTime().RealSinceStart(), 0.0);
    late.Advance(0.25);
    other.RunFrame();
    EXPECT_DOUBLE_EQ(other.GetTime().RealSinceStart(), 0.25);
    EXPECT_FLOAT_EQ(other.GetTime().RealDeltaTime(), 0.25f);
}

TEST_F(TimeTest, SinceSceneLoadRestartsWhenScenesAreReplaced) {
    Step(60);
    EXPECT_NEAR(GetTime().SinceSceneLoad(), 1.0f, 1e-5f);
    engine.ReplaceScenes("Next");
    EXPECT_EQ(GetTime().SinceSceneLoad(), 0.0f);
    Step(30);
    EXPECT_NEAR(GetTime().SinceSceneLoad(), 0.5f, 1e-5f);
    EXPECT_NEAR(GetTime().SinceStart(), 1.5f, 1e-5f);
}

enum class Setter { TimeScale, FixedStep, MaxFrameTime };

struct SetterCase {
    const char* name;
    friend void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }
    Setter setter;
    float value;
    float stored;
};

class TimeSetterTest : public TimeTest, public ::testing::WithParamInterface<SetterCase> {};

float Stored(const Time& t, Setter s) {
    switch (s) {
    case Setter::TimeScale:
        return t.TimeScale();
    case Setter::FixedStep:
        return t.FixedStep();
    case Setter::MaxFrameTime:
        return t.MaxFrameTime();
    }
    return 0;
}

void Set(Time& t, Setter s, float value) {
    switch (s) {
    case Setter::TimeScale:
        t.SetTimeScale(value);
        break;
    case Setter::FixedStep:
        t.SetFixedStep(value);
        break;
    case Setter::MaxFrameTime:
        t.SetMaxFrameTime(value);
        break;
    }
}

TEST_P(TimeSetterTest, OutOfRangeValuesAreStoredSafely) {
    const SetterCase& c = GetParam();
    Set(GetTime(), c.setter, c.value);
    EXPECT_FLOAT_EQ(Stored(GetTime(), c.setter), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Time, TimeSetterTest,
    ::testing::Values(SetterCase{"NegativeTimeScaleIsZero", Setter::TimeScale, -2.0f, 0.0f},
                      SetterCase{"ZeroFixedStepIsRaised", Setter::FixedStep, 0.0f, 0.0001f},
                      SetterCase{"NegativeFixedStepIsRaised", Setter::FixedStep, -1.0f, 0.0001f},
                      SetterCase{"ZeroMaxFrameTimeIsRaised", Setter::MaxFrameTime, 0.0f, 0.0001f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, NegativeTimeScaleFreezesScaledTime) {
    StepCounter& counter = MakeCounter();
    GetTime().SetTimeScale(-2.0f);
    Step(30);
    EXPECT_EQ(GetTime().SinceStart(), 0.0f);
    EXPECT_EQ(counter.physicsSteps, 0);
    EXPECT_EQ(counter.frames, 30);
}

TEST_F(TimeTest, NotANumberNeverReachesTheFrameLoop) {
    // These values can come from a settings file; a NaN step would never let the
    // fixed-step loop finish and a NaN cap would let a stall run a burst of steps.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GetTime().SetTimeScale(nan);
    GetTime().SetFixedStep(nan);
    GetTime().SetMaxFrameTime(nan);
    EXPECT_TRUE(std::isfinite(GetTime().TimeScale()));
    EXPECT_GE(GetTime().TimeScale(), 0.0f);
    ASSERT_TRUE(std::isfinite(GetTime().FixedStep())) << "running a frame would hang";
    EXPECT_GE(GetTime().FixedStep(), 0.0001f);
    ASSERT_TRUE(std::isfinite(GetTime().MaxFrameTime()));
    EXPECT_GT(GetTime().MaxFrameTime(), 0.0f);

    GetTime().SetTimeScale(1.0f);
    GetTime().SetFixedStep(0.02f);
    StepCounter& counter = MakeCounter();
    Step(1, 5.0);
    EXPECT_TRUE(std::isfinite(GetTime().SinceStart()));
    EXPECT_LE(counter.physicsSteps,
              static_cast<int>(GetTime().MaxFrameTime() / GetTime().FixedStep()) + 1);
}

} // namespace
