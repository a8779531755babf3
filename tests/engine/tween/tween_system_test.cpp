// The tween system's motions: moves (world and local, under a moved and turned parent),
// moves from a point, scales, short-way rotations, punches, shakes and value tweens;
// delays, loops, scaled and real time, pausing, inactive objects, replacement and the
// place of tweens in the frame.

#include "engine/core/routine.hpp"
#include "engine/math/scalar.hpp"
#include "tests/engine/tween/tween_test_support.hpp"
#include "tests/support/math_assertions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::EaseType;
using engine::LoopType;
using engine::Quaternion;
using engine::SceneObject;
using engine::TweenCall;
using engine::TweenHandle;
using engine::TweenOptions;
using engine::Vector3;
using lanefire::test::Near;
using lanefire::test::SameRotation;
using lanefire::test::TweenProbe;
using lanefire::test::TweenTest;
using ::testing::ElementsAre;

TEST_F(TweenTest, RegistersAsTheEnginesService) {
    EXPECT_EQ(engine::TweenSystem::Current(), &tweens);
}

TEST_F(TweenTest, MovesInWorldOrParentCoordinatesUnderATurnedParent) {
    // The parent stands at (10, 0, 0) turned a quarter right, so its +z is the world's +x.
    struct Case {
        bool local;
        Vector3 target;
        Vector3 halfwayWorld;
        Vector3 endWorld;
    };
    const Case cases[] = {
        {false, {10, 0, 8}, {10, 0, 4}, {10, 0, 8}},
        {true, {0, 0, 8}, {14, 0, 0}, {18, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local ? "local" : "world");
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
        SceneObject& box = Make("Box", &parent);
        TweenOptions o = Linear(1.0f);
        o.local = c.local;
        const TweenHandle h = tweens.MoveTo(box, c.target, o);
        StepEighths(4);
        EXPECT_TRUE(Near(box.GetTransform().Position(), c.halfwayWorld, 1e-4f));
        EXPECT_TRUE(tweens.IsRunning(h));
        StepEighths(4);
        EXPECT_TRUE(Near(box.GetTransform().Position(), c.endWorld, 1e-4f));
        EXPECT_FALSE(tweens.IsRunning(h));
        EXPECT_EQ(tweens.CountOn(box), 0);
        engine.Destroy(parent);
    }
    ExpectNoErrors();
}

TEST_F(TweenTest, MoveFromJumpsToTheStartAndComesBackHome) {
    SceneObject& parent = Make("Parent");
    parent.GetTransform().SetPosition({0, 100, 0});
    SceneObject& box = Make("Box", &parent);
    auto& t = box.GetTransform();
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "world");
        t.SetLocalPosition({1, 2, 3});
        const auto where = [&] { return local ? t.LocalPosition() : t.Position(); };
        const Vector3 home = where();
        const Vector3 from{9, 2, 3};
        TweenOptions o = Linear(0.5f);
        o.local = local;
        tweens.MoveFrom(box, from, o);
        // At the start point before any frame, in the coordinates asked for.
        EXPECT_TRUE(Near(where(), from));
        StepEighths(2);
        EXPECT_TRUE(Near(where(), (from + home) * 0.5f, 1e-4f));
        StepEighths(2);
        EXPECT_TRUE(Near(t.LocalPosition(), {1, 2, 3}, 1e-5f));
    }
}

TEST_F(TweenTest, ScaleFollowsTheEaseAndEndsExactly) {
    SceneObject& box = Make("Box");
    TweenOptions o = Linear(1.0f);
    o.ease = EaseType::EaseInQuad;
    tweens.ScaleTo(box, {3, 5, 0.5f}, o);
    StepEighths(4);
    // A quarter of the change at half time.
    EXPECT_TRUE(Near(box.GetTransform().LocalScale(), {1.5f, 2.0f, 0.875f}, 1e-5f));
    StepEighths(4);
    EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(3, 5, 0.5f));
}

TEST_F(TweenTest, RotatesEachAxisTheShortWayRound) {
    // Angles a quarter and half way (compared as rotations).
    struct Case {
        const char* name;
        bool local;
        Vector3 from;
        Vector3 to;
        Vector3 quarter;
        Vector3 halfway;
    };
    const Case cases[] = {
        {"350 to 10 through 0", false, {0, 350, 0}, {0, 10, 0}, {0, 355, 0}, {0, 0, 0}},
        {"10 to 350 back through 0", false, {0, 10, 0}, {0, 350, 0}, {0, 5, 0}, {0, 0, 0}},
        {"0 to 270 is a quarter back", false, {0, 0, 0}, {0, 0, 270}, {0, 0, 337.5f}, {0, 0, 315}},
        {"two axes at once, local", true, {0, 340, 20}, {0, 20, 300}, {0, 350, 0}, {0, 0, 340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& parent = Make("Parent");
        parent.GetTransform().SetRotation(Quaternion::Euler(30, 45, 0));
        SceneObject& box = Make("Box", &parent);
        auto& t = box.GetTransform();
        const auto rotation = [&] { return c.local ? t.LocalRotation() : t.Rotation(); };
        if (c.local)
            t.SetLocalEulerAngles(c.from);
        else
            t.SetEulerAngles(c.from);
        TweenOptions o = Linear(1.0f);
        o.local = c.local;
        tweens.RotateTo(box, c.to, o);
        StepEighths(2);
        EXPECT_TRUE(SameRotation(rotation(), Quaternion::Euler(c.quarter)));
        StepEighths(2);
        EXPECT_TRUE(SameRotation(rotation(), Quaternion::Euler(c.halfway)));
        StepEighths(4);
        EXPECT_TRUE(SameRotation(rotation(), Quaternion::Euler(c.to)));
        EXPECT_EQ(tweens.CountOn(box), 0);
        engine.Destroy(parent);
    }
}

TEST_F(TweenTest, PunchesSwingOutAndEndWhereTheyBegan) {
    SceneObject& box = Make("Box");
    box.GetTransform().SetLocalScale({2, 2, 2});
    box.GetTransform().SetPosition({0, 5, 0});
    tweens.PunchScale(box, {0.3f, 0.3f, 1}, Linear(0.5f));
    tweens.PunchPosition(box, {0, 0.01f, 0}, Linear(0.5f));
    float biggest = 0;
    float lowest = 10;
    for (int i = 0; i < 40; ++i) {
        Step();
        biggest = std::fmax(biggest, box.GetTransform().LocalScale().z);
        lowest = std::fmin(lowest, box.GetTransform().LocalScale().z);
    }
    // It went out by the whole amount and swung back below where it started.
    EXPECT_NEAR(biggest, 3.0f, 0.02f);
    EXPECT_LT(lowest, 2.0f);
    EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(2, 2, 2));
    EXPECT_EQ(box.GetTransform().Position(), Vector3(0, 5, 0));
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, ShakeStaysWithinAFadingReachAndEndsOnTheStart) {
    SceneObject& box = Make("Box");
    box.GetTransform().SetEulerAngles({0, 90, 0});
    const Quaternion start = box.GetTransform().Rotation();
    tweens.ShakeRotation(box, {0, 0, 10}, Linear(1.0f));
    float widest = 0;
    for (int frame = 1; frame < 8; ++frame) {
        StepEighths();
        const float angle = Quaternion::Angle(box.GetTransform().Rotation(), start);
        EXPECT_LE(angle, 10.0f * (1.0f - frame / 8.0f) + 1e-3f) << "frame " << frame;
        widest = std::fmax(widest, angle);
    }
    EXPECT_GT(widest, 1.0f); // it does shake
    StepEighths();
    EXPECT_TRUE(SameRotation(box.GetTransform().Rotation(), start, 1e-5f));
}

TEST_F(TweenTest, ValueTweenSendsEveryValueAndEndsExactlyOnTarget) {
    SceneObject& owner = Make("Owner");
    SceneObject& screen = Make("Screen");
    auto& probe = screen.AddComponent<TweenProbe>();
    TweenOptions o = Linear(0.5f);
    o.onComplete = TweenCall(&screen, "Done");
    tweens.ValueTo(owner, 2.0f, 4.0f, TweenCall(&screen, "OnValue"), o);
    StepEighths(6);
    EXPECT_THAT(probe.values, ElementsAre(2.5f, 3.0f, 3.5f, 4.0f));
    EXPECT_THAT(probe.calls, ElementsAre("OnValue", "OnValue", "OnValue", "OnValue", "Done"));
    // A value that does not land exactly in floats still ends on the target.
    probe.values.clear();
    tweens.ValueTo(owner, 0.1f, 0.7f, TweenCall(&screen, "OnValue"), Linear(0.3f));
    Step(30);
    ASSERT_FALSE(probe.values.empty());
    EXPECT_EQ(probe.values.back(), 0.7f);
    ExpectNoErrors();
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    SceneObject& box = Make("Box");
    TweenOptions o = Linear(0.5f);
    o.delay = 0.25f;
    tweens.MoveTo(box, {8, 0, 0}, o);
    StepEighths();
    EXPECT_EQ(box.GetTransform().Position(), Vector3(0, 0, 0));
    // Moved during the delay: the tween starts from here.
    box.GetTransform().SetPosition({4, 0, 0});
    StepEighths(); // the delay ends with nothing left of the frame
    EXPECT_EQ(box.GetTransform().Position(), Vector3(4, 0, 0));
    StepEighths();
    EXPECT_TRUE(Near(box.GetTransform().Position(), {5, 0, 0}));
    StepEighths(3);
    EXPECT_EQ(box.GetTransform().Position(), Vector3(8, 0, 0));
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, LoopsRunAgainForOrBackAndCallAtTheEndOfEveryRun) {
    struct Case {
        const char* name;
        LoopType loop;
        float duration;
        double frame;
        std::vector<float> x;        // after each frame
        std::vector<int> callsAfter; // completion calls so far, after each frame
    };
    const Case cases[] = {
        {"restart",
         LoopType::Restart,
         1.0f,
         0.25,
         {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0, 0.25f},
         {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {"ping-pong",
         LoopType::PingPong,
         1.0f,
         0.25,
         {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f},
         {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        // Frames of three and a quarter runs: the overflow and the parity of the runs
        // decide where it stands, and it calls once a frame.
        {"restart, long frames", LoopType::Restart, 0.1f, 0.325, {0.25f, 0.5f, 0.75f}, {1, 2, 3}},
        {"ping-pong, long frames",
         LoopType::PingPong,
         0.1f,
         0.325,
         {0.75f, 0.5f, 0.25f},
         {1, 2, 3}},
        // Two and a quarter runs a frame: an even count leaves a ping-pong going forth.
        {"ping-pong, two runs a frame",
         LoopType::PingPong,
         0.1f,
         0.225,
         {0.25f, 0.5f, 0.75f},
         {1, 2, 3}},
        // No length: one run a frame, never a spin.
        {"restart, no length", LoopType::Restart, 0.0f, 0.125, {1, 1, 1}, {1, 2, 3}},
        {"ping-pong, no length", LoopType::PingPong, 0.0f, 0.125, {1, 0, 1, 0}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& box = Make("Box");
        auto& probe = box.AddComponent<TweenProbe>();
        TweenOptions o = Linear(c.duration, c.loop);
        o.onComplete = TweenCall(&box, "Done");
        const TweenHandle h = tweens.MoveTo(box, {1, 0, 0}, o);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            Step(1, c.frame);
            EXPECT_NEAR(box.GetTransform().Position().x, c.x[i], 1e-4f) << "frame " << i + 1;
            EXPECT_EQ(static_cast<int>(probe.calls.size()), c.callsAfter[i]) << "frame " << i + 1;
        }
        EXPECT_TRUE(tweens.IsRunning(h));
        engine.Destroy(box);
    }
}

TEST_F(TweenTest, PingPongRunsTheEasedCurveBackSymmetrically) {
    SceneObject& box = Make("Box");
    TweenOptions o = Linear(1.0f, LoopType::PingPong);
    o.ease = EaseType::EaseInQuad;
    tweens.MoveTo(box, {1, 0, 0}, o);
    std::vector<float> x{0.0f};
    for (int i = 0; i < 16; ++i) {
        StepEighths();
        x.push_back(box.GetTransform().Position().x);
    }
    // Forth: t^2 at each eighth; back: the same points in reverse order.
    for (std::size_t k = 1; k <= 8; ++k) {
        const float t = static_cast<float>(k) / 8.0f;
        EXPECT_NEAR(x[k], t * t, 1e-5f) << "forth " << k;
        EXPECT_NEAR(x[8 + k], x[8 - k], 1e-5f) << "back " << k;
    }
}

TEST_F(TweenTest, ScaledTimeFollowsTheTimeScaleAndRealTimeIgnoresIt) {
    for (const float scale : {0.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        engine.GetTime().SetTimeScale(scale);
        SceneObject& scaled = Make("Scaled");
        SceneObject& real = Make("Real");
        tweens.MoveTo(scaled, {1, 0, 0}, Linear(1.0f));
        TweenOptions o = Linear(1.0f);
        o.realTime = true;
        tweens.MoveTo(real, {1, 0, 0}, o);
        StepEighths(4);
        EXPECT_NEAR(scaled.GetTransform().Position().x, 0.5f * scale, 1e-5f);
        EXPECT_NEAR(real.GetTransform().Position().x, 0.5f, 1e-5f);
        engine.Destroy(scaled);
        engine.Destroy(real);
    }
}

TEST_F(TweenTest, PauseResumeAndStopReachOnlyThatObject) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B");
    auto& probe = a.AddComponent<TweenProbe>();
    TweenOptions o = Linear(1.0f);
    o.onComplete = TweenCall(&a, "Done");
    const TweenHandle move = tweens.MoveTo(a, {1, 0, 0}, o);
    const TweenHandle scale = tweens.ScaleTo(a, {2, 2, 2}, o);
    tweens.MoveTo(b, {1, 0, 0}, Linear(1.0f));
    StepEighths(2);
    tweens.Pause(a);
    StepEighths(2);
    EXPECT_NEAR(a.GetTransform().Position().x, 0.25f, 1e-5f);
    EXPECT_NEAR(b.GetTransform().Position().x, 0.5f, 1e-5f);
    EXPECT_TRUE(tweens.IsRunning(move)); // paused tweens have not ended
    EXPECT_EQ(tweens.CountOn(a), 2);
    tweens.Resume(a);
    StepEighths(2);
    EXPECT_NEAR(a.GetTransform().Position().x, 0.5f, 1e-5f);
    tweens.Stop(a);
    EXPECT_FALSE(tweens.IsRunning(move));
    EXPECT_FALSE(tweens.IsRunning(scale));
    EXPECT_EQ(tweens.CountOn(a), 0);
    EXPECT_EQ(tweens.Count(), 1);
    StepEighths(4);
    EXPECT_NEAR(a.GetTransform().Position().x, 0.5f, 1e-5f);
    EXPECT_TRUE(probe.calls.empty()); // stopping calls nothing
    EXPECT_EQ(b.GetTransform().Position(), Vector3(1, 0, 0));
    // A stale handle leaves the tweens started since alone.
    const TweenHandle again = tweens.MoveTo(a, {5, 0, 0}, Linear(1.0f));
    tweens.Stop(move);
    EXPECT_TRUE(tweens.IsRunning(again));
}

TEST_F(TweenTest, StopByHandleEndsOnlyThatTween) {
    SceneObject& a = Make("A");
    const TweenHandle move = tweens.MoveTo(a, {1, 0, 0}, Linear(1.0f));
    const TweenHandle scale = tweens.ScaleTo(a, {2, 2, 2}, Linear(1.0f));
    tweens.Stop(move);
    StepEighths(4);
    EXPECT_EQ(a.GetTransform().Position(), Vector3(0, 0, 0));
    EXPECT_TRUE(tweens.IsRunning(scale));
    tweens.Stop(TweenHandle{}); // a null handle is harmless
    EXPECT_EQ(tweens.Count(), 1);
}

TEST_F(TweenTest, AnInactiveObjectHoldsStillAndCarriesOnWhenBack) {
    SceneObject& parent = Make("Parent");
    SceneObject& box = Make("Box", &parent);
    tweens.MoveTo(box, {1, 0, 0}, Linear(1.0f));
    StepEighths(2);
    parent.SetActive(false);
    StepEighths(4);
    EXPECT_NEAR(box.GetTransform().Position().x, 0.25f, 1e-5f);
    EXPECT_EQ(tweens.CountOn(box), 1);
    parent.SetActive(true);
    StepEighths(2);
    EXPECT_NEAR(box.GetTransform().Position().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, ATweenOfTheSameKindReplacesTheOldOneWithoutItsCall) {
    SceneObject& box = Make("Box");
    auto& probe = box.AddComponent<TweenProbe>();
    TweenOptions o = Linear(1.0f);
    o.onComplete = TweenCall(&box, "Done");
    const TweenHandle first = tweens.MoveTo(box, {10, 0, 0}, o);
    const TweenHandle scale = tweens.ScaleTo(box, {2, 2, 2}, Linear(1.0f));
    StepEighths(4);
    const TweenHandle second = tweens.MoveTo(box, {0, 4, 0}, Linear(0.5f));
    const TweenHandle punch = tweens.PunchScale(box, {1, 1, 1}, Linear(0.5f));
    EXPECT_FALSE(tweens.IsRunning(first));
    EXPECT_TRUE(tweens.IsRunning(second));
    // A punch of the scale is not a scale: both run.
    EXPECT_TRUE(tweens.IsRunning(scale));
    EXPECT_TRUE(tweens.IsRunning(punch));
    StepEighths(4);
    // The new move starts from where the old one left it.
    EXPECT_TRUE(Near(box.GetTransform().Position(), {0, 4, 0}));
    EXPECT_TRUE(probe.calls.empty());
    // Value tweens never replace one another.
    tweens.ValueTo(box, 0, 1, TweenCall(&box, "OnValue"), Linear(1.0f));
    tweens.ValueTo(box, 5, 6, TweenCall(&box, "OnValue"), Linear(1.0f));
    EXPECT_EQ(tweens.CountOn(box), 2);
}

TEST_F(TweenTest, UnloadingASceneDropsItsTweens) {
    SceneObject& kept = Make("Kept");
    engine.KeepAcrossScenes(kept);
    SceneObject& gone = Make("Gone");
    const TweenHandle keptMove = tweens.MoveTo(kept, {1, 0, 0}, Linear(1.0f));
    const TweenHandle goneMove = tweens.MoveTo(gone, {1, 0, 0}, Linear(1.0f));
    engine.ReplaceScenes("Next");
    EXPECT_FALSE(tweens.IsRunning(goneMove));
    EXPECT_TRUE(tweens.IsRunning(keptMove));
    StepEighths(8);
    EXPECT_EQ(kept.GetTransform().Position(), Vector3(1, 0, 0));
    EXPECT_EQ(tweens.Count(), 0);
}

// Writes down where the tweened box stands at OnFrame and when a timed routine resumes.
class FrameOrderProbe : public engine::Behaviour {
public:
    std::vector<std::string>* out = nullptr;

protected:
    void OnStart() override { StartRoutine(Watch()); }
    void OnFrame() override { out->push_back("frame " + X()); }

private:
    std::string X() const {
        return std::to_string(static_cast<int>(std::lround(Object().GetTransform().Position().x)));
    }
    engine::Routine Watch() {
        for (;;) {
            co_await engine::WaitSeconds{0.1f};
            out->push_back("routine " + X());
        }
    }
};

TEST_F(TweenTest, TweensAdvanceAfterOnFrameAndBeforeTimedRoutines) {
    SceneObject& box = Make("Box");
    std::vector<std::string> seen;
    box.AddComponent<FrameOrderProbe>().out = &seen;
    tweens.MoveTo(box, {8, 0, 0}, Linear(1.0f));
    StepEighths(3);
    // OnFrame sees last frame's place; a routine due this frame sees this frame's.
    EXPECT_THAT(seen, ElementsAre("frame 0", "frame 1", "routine 2", "frame 2", "routine 3"));
}

} // namespace
