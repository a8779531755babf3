// The runner: frame counts, the summary line, and ending a run as a phone ends an app.

#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::Runner;
using engine::RunOptions;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string>* g_seen = nullptr;

// Saves on pause, as the game's profile does, and notes the quit that follows.
class Saver : public Behaviour {
public:
    int frames = 0;
    std::function<void(Saver&)> onFrame;

protected:
    void OnFrame() override {
        ++frames;
        if (onFrame)
            onFrame(*this);
    }
    void OnAppPause(bool paused) override {
        g_seen->push_back(paused ? "save on pause (frame " + std::to_string(frames) + ")"
                                 : "resume");
    }
    void OnAppQuit() override { g_seen->push_back("quit"); }
    void OnDestroy() override { g_seen->push_back("destroy"); }
};

class RunnerTest : public ::testing::Test {
protected:
    std::vector<std::string> seen;
    engine::LogCapture log;
    void SetUp() override { g_seen = &seen; }
    void TearDown() override { g_seen = nullptr; }
};

TEST_F(RunnerTest, AFixedFrameCountOnTheSimulatedClockIsExactAndEndsWithPauseThenQuit) {
    Runner runner(RunOptions{.frames = 600});
    runner.GetEngine().CreateObject("Profile").AddComponent<Saver>();
    const engine::RunSummary summary = runner.Run();

    EXPECT_EQ(summary.frames, 600u);
    // Ten simulated seconds at 60 frames per second: 500 steps of 0.02 s.
    EXPECT_EQ(summary.fixedSteps, 500u);
    EXPECT_NEAR(summary.scaledSeconds, 10.0, 1e-3);
    EXPECT_EQ(summary.objects, 1u);
    EXPECT_EQ(summary.errors, 0u);
    EXPECT_THAT(seen, ElementsAre("save on pause (frame 600)", "quit", "destroy"));
    EXPECT_EQ(
        engine::FormatSummary(summary).rfind("frames=600 fixed_steps=500 scaled_time=10.00s", 0),
        0u);
}

TEST_F(RunnerTest, AQuitRequestEndsTheRunAfterThatFrame) {
    Runner runner(RunOptions{.frames = 0});
    Saver& saver = runner.GetEngine().CreateObject("Profile").AddComponent<Saver>();
    saver.onFrame = [](Saver& s) {
        if (s.frames == 30)
            s.GetEngine().RequestQuit();
    };
    EXPECT_EQ(runner.Run().frames, 30u);
    EXPECT_THAT(seen, ElementsAre("save on pause (frame 30)", "quit", "destroy"));
}

TEST_F(RunnerTest, AStopFlagSetByASignalHandlerEndsTheRun) {
    volatile std::sig_atomic_t stop = 0;
    Runner runner(RunOptions{.frames = 0});
    Saver& saver = runner.GetEngine().CreateObject("Profile").AddComponent<Saver>();
    saver.onFrame = [&stop](Saver& s) {
        if (s.frames == 5)
            stop = 1;
    };
    EXPECT_EQ(runner.Run(&stop).frames, 5u);
    EXPECT_THAT(seen, ElementsAre("save on pause (frame 5)", "quit", "destroy"));
}

TEST_F(RunnerTest, AnAppAlreadyInTheBackgroundIsNotPausedTwiceOnExit) {
    Runner runner(RunOptions{.frames = 3});
    Saver& saver = runner.GetEngine().CreateObject("Profile").AddComponent<Saver>();
    saver.onFrame = [](Saver& s) {
        if (s.frames == 2)
            s.GetEngine().NotifyAppPause(true);
    };
    runner.Run();
    EXPECT_THAT(seen, ElementsAre("save on pause (frame 2)", "quit", "destroy"));
}

TEST_F(RunnerTest, ErrorsLoggedDuringTheRunAreCounted) {
    Runner runner(RunOptions{.frames = 4});
    Saver& saver = runner.GetEngine().CreateObject("Profile").AddComponent<Saver>();
    saver.onFrame = [](Saver& s) { s.Object().Send("NoSuchMessage"); };
    EXPECT_EQ(runner.Run().errors, 4u);
    EXPECT_THAT(log.Errors().front(), HasSubstr("NoSuchMessage"));
}

} // namespace
