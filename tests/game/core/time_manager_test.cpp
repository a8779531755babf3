// The game clock: counted pauses, the per-frame cap, multipliers, and the application's
// pause and focus.

#include "game/core/time_manager.hpp"

#include "engine/core/engine.hpp"
#include "game/game.hpp"
#include "game/track/level_manager.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lanefire::test::EngineTest;

/// Records the clock's broadcasts to the level.
class PauseProbe : public engine::Behaviour {
public:
    std::vector<std::string> heard;
    /// The engine's time scale when the pause was heard.
    float scaleAtPause = -1.0f;
    bool pauseAgainWhenTold = false;
    void OnPause() {
        heard.push_back("OnPause");
        scaleAtPause = GetEngine().GetTime().TimeScale();
        if (pauseAgainWhenTold)
            game::TimeManager::Instance()->MasterSource().Pause();
    }
    void OnResume() { heard.push_back("OnResume"); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&PauseProbe::OnPause>("OnPause");
        b.Message<&PauseProbe::OnResume>("OnResume");
    }
};

class ClockTest : public EngineTest {
protected:
    game::TimeManager* manager = nullptr;
    PauseProbe* probe = nullptr;

    ClockTest() {
        game::Setup(engine);
        manager = &Make("TimeManager").AddComponent<game::TimeManager>();
        auto& levelObject = Make("Level");
        levelObject.AddComponent<game::LevelManager>();
        probe = &Make("Listener", &levelObject).AddComponent<PauseProbe>();
        Step(); // the manager's first frame: its clock's first advance
    }
    game::TimeSource& Master() { return manager->MasterSource(); }
};

TEST_F(ClockTest, AFrameAdvancesByItsRealLengthCappedThenScaled) {
    struct Case {
        double frameSeconds;
        float multiplier;
        float expected;
    };
    const Case cases[] = {
        {0.01, 1.0f, 0.01f},       {0.01, 2.0f, 0.02f},
        {0.5, 1.0f, 1.0f / 12.0f}, // a stalled frame counts as one capped step
        {0.5, 3.0f, 3.0f / 12.0f}, // the cap comes before the multiplier
        {0.05, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameSeconds << " s at x" << c.multiplier);
        Master().SetTimeMultiplier(c.multiplier);
        const float before = Master().TotalTime();
        Step(1, c.frameSeconds);
        EXPECT_NEAR(Master().DeltaTime(), c.expected, 1e-5f);
        EXPECT_NEAR(Master().TotalTime() - before, c.expected, 1e-5f);
    }
}

TEST_F(ClockTest, PausesAreCountedAndOnlyTheEdgesNotify) {
    Master().Pause();
    Master().Pause();
    Master().Resume();
    EXPECT_TRUE(Master().IsPaused());
    EXPECT_EQ(Master().DeltaTime(), 0.0f);
    EXPECT_EQ(Master().TimeMultiplier(), 0.0f);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
    EXPECT_EQ(probe->heard, std::vector<std::string>{"OnPause"});

    Master().SetTimeMultiplier(1.5f);
    Master().Resume();
    EXPECT_FALSE(Master().IsPaused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.5f);
    EXPECT_EQ((std::vector<std::string>{"OnPause", "OnResume"}), probe->heard);
}

TEST_F(ClockTest, APausedClockStandsStillAndItsFirstFrameBackIsCapped) {
    const float before = Master().TotalTime();
    Master().Pause();
    Step(600, 1.0 / 60.0); // 10 s in the background
    EXPECT_EQ(Master().TotalTime(), before);
    Master().Resume();
    Step(1, 1.0 / 60.0);
    EXPECT_LE(Master().TotalTime() - before, 1.0f / 12.0f + 1e-6f);
    EXPECT_GT(Master().TotalTime() - before, 0.0f);
}

TEST_F(ClockTest, APauseFromInsideThePauseNoticeOnlyCounts) {
    probe->pauseAgainWhenTold = true;
    Master().Pause();
    EXPECT_EQ(Master().PauseCounter(), 2);
    EXPECT_EQ(probe->heard, std::vector<std::string>{"OnPause"});
}

TEST_F(ClockTest, WithoutALevelThePauseTellsNobodyAndMakesNoLevel) {
    engine.Destroy(probe->Object().GetTransform().Parent()->GetTransform().Root());
    Master().Pause();
    Master().Resume();
    EXPECT_EQ(game::LevelManager::FindInstance(), nullptr);
    ExpectNoErrors();
}

TEST_F(ClockTest, ANegativeMultiplierIsStoredAsZeroAndStopsTheEngine) {
    Master().SetTimeMultiplier(-2.0f);
    EXPECT_EQ(Master().TimeMultiplier(), 0.0f);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
}

TEST_F(ClockTest, OnlyTheMasterDrivesTheEngineTimeScale) {
    auto side = std::make_shared<game::TimeSource>();
    manager->AddSource(side);
    side->Reset(); // a new source counts from the engine's start until reset
    EXPECT_FALSE(side->IsMaster());
    EXPECT_TRUE(Master().IsMaster());
    side->SetTimeMultiplier(4.0f);
    side->Pause();
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_TRUE(probe->heard.empty());
    side->Resume();
    Step(1, 0.01);
    EXPECT_NEAR(side->DeltaTime(), 0.04f, 1e-5f);
    manager->RemoveSource(side.get());
    const float total = side->TotalTime();
    Step(1, 0.01);
    EXPECT_EQ(side->TotalTime(), total);
}

TEST_F(ClockTest, AResumeWithoutAPauseLetsTheNextPauseThrough) {
    Master().Resume();
    Master().Pause();
    EXPECT_FALSE(Master().IsPaused());
    EXPECT_TRUE(probe->heard.empty());
}

TEST_F(ClockTest, ResetRestartsTheClockButKeepsPauses) {
    Step(10, 0.02);
    Master().SetTimeMultiplier(2.0f);
    Master().Pause();
    Master().Reset();
    EXPECT_EQ(Master().TotalTime(), 0.0f);
    EXPECT_TRUE(Master().IsPaused());
    EXPECT_EQ(Master().TimeMultiplier(), 0.0f);
    Master().Resume();
    EXPECT_EQ(Master().TimeMultiplier(), 1.0f);
}

TEST_F(ClockTest, TheApplicationPauseSharesTheCounterWithTheGamePause) {
    Master().Pause(); // the pause panel
    engine.NotifyAppPause(true);
    EXPECT_EQ(Master().PauseCounter(), 2);
    engine.NotifyAppPause(false);
    EXPECT_TRUE(Master().IsPaused());
    EXPECT_EQ(Master().PauseCounter(), 1);
}

TEST_F(ClockTest, FocusPausesUnlessTheGameIgnoresIt) {
    struct Case {
        const char* name;
        bool manageFocus;
        bool runInBackground;
        bool ignoredByPlatform;
        bool pauses;
    };
    const Case cases[] = {
        {"desktop", true, false, false, true},
        {"focus not managed", false, false, false, false},
        {"runs in the background", true, true, false, false},
        {"phone", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->manageFocus = c.manageFocus;
        manager->runInBackground = c.runInBackground;
        manager->ignoreFocusOnThisPlatform = c.ignoredByPlatform;
        engine.NotifyAppFocus(false);
        EXPECT_EQ(Master().IsPaused(), c.pauses);
        engine.NotifyAppFocus(true);
        EXPECT_FALSE(Master().IsPaused());
    }
}

TEST_F(ClockTest, PauseAndSlowMotionMeetInOneEngineTimeScaleAndStep) {
    // P/R: the game's pause and resume; A/a: the application's; S/N: slow motion on/off.
    struct Case {
        const char* steps;
        float scale;
        float fixedStep;
    };
    const Case cases[] = {
        {"", 1.0f, 0.02f},
        {"S", 0.5f, 0.01f},
        {"SN", 1.0f, 0.02f},
        {"P", 0.0f, 0.02f},
        {"PR", 1.0f, 0.02f},
        {"SP", 0.0f, 0.01f},
        {"SPR", 0.5f, 0.01f},  // a pause during slow motion comes back to slow motion
        {"SPN", 0.0f, 0.02f},  // leaving slow motion while paused stays paused...
        {"SPNR", 1.0f, 0.02f}, // ...and resumes at normal speed
        {"PS", 0.0f, 0.01f},   // slow motion asked for during a pause waits for the resume
        {"PSR", 0.5f, 0.01f},
        {"SPAR", 0.0f, 0.01f}, // the application's pause keeps the
                               // game paused
        {"SPARa", 0.5f, 0.01f},
        {"SS", 0.5f, 0.01f}, // slow motion does not compound
        {"R", 1.0f, 0.02f},  // a resume without a pause is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("steps \"") + c.steps + "\"");
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'P':
                manager->PauseGame();
                break;
            case 'R':
                manager->ResumeGame();
                break;
            case 'A':
                engine.NotifyAppPause(true);
                break;
            case 'a':
                engine.NotifyAppPause(false);
                break;
            case 'S':
                manager->SetSlowMotion(true);
                break;
            case 'N':
                manager->SetSlowMotion(false);
                break;
            }
        }
        EXPECT_EQ(engine.GetTime().TimeScale(), c.scale);
        EXPECT_EQ(engine.GetTime().FixedStep(), c.fixedStep);
        EXPECT_EQ(manager->EngineTimeScale(), c.scale);
        EXPECT_EQ(manager->EngineFixedStep(), c.fixedStep);
        // The engine runs as told: scaled time follows the scale.
        const float before = engine.GetTime().SinceStart();
        Step(60);
        EXPECT_NEAR(engine.GetTime().SinceStart() - before, c.scale, 1e-3f);
        // Back to a running clock at normal speed for the next case.
        engine.NotifyAppPause(false);
        while (manager->IsGamePaused())
            manager->ResumeGame();
        manager->SetSlowMotion(false);
        EXPECT_EQ(Master().PauseCounter(), 0);
    }
}

TEST_F(ClockTest, TheMultiplierScalesSlowMotionAndThePauseNoticeFindsTheEngineStopped) {
    manager->SetSlowMotion(true);
    Master().SetTimeMultiplier(2.0f);
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    Master().Pause();
    EXPECT_EQ(probe->scaleAtPause, 0.0f);
    Master().Resume();
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
}

TEST_F(ClockTest, ASlowedOrPausedClockGoingAwayLeavesTheEngineAtNormalSpeed) {
    manager->SetSlowMotion(true);
    manager->PauseGame();
    engine.Destroy(manager->Object());
    Step();
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(engine.GetTime().FixedStep(), 0.02f);
}

class SingletonTest : public EngineTest {
protected:
    SingletonTest() { game::Setup(engine); }
};

TEST_F(SingletonTest, AMissingManagerIsMadeWithItsClock) {
    game::TimeManager* made = game::TimeManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Object().Name(), "(singleton) TimeManager");
    EXPECT_FALSE(made->MasterSource().IsPaused());
    EXPECT_EQ(game::TimeManager::Instance(), made);
}

TEST_F(SingletonTest, DuplicatesServeWithoutAThird) {
    auto& a = Make("A").AddComponent<game::TimeManager>();
    auto& b = Make("B").AddComponent<game::TimeManager>();
    game::TimeManager* found = game::TimeManager::Instance();
    EXPECT_TRUE(found == &a || found == &b);
    std::vector<game::TimeManager*> all;
    engine.FindComponents(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(SingletonTest, ADestroyedInstanceIsLookedUpAgain) {
    auto& first = Make("First").AddComponent<game::LevelManager>();
    EXPECT_EQ(game::LevelManager::Instance(), &first);
    engine.Destroy(first.Object());
    EXPECT_EQ(game::LevelManager::FindInstance(), nullptr);
    auto& second = Make("Second").AddComponent<game::LevelManager>();
    EXPECT_EQ(game::LevelManager::Instance(), &second);
}

} // namespace
