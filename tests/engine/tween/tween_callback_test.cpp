// Calls made by tweens: completion with and without an int, callbacks that stop, start
// and destroy while the tweens advance, tweens whose objects go, and refused arguments.

#include "tests/engine/tween/tween_test_support.hpp"
#include "tests/support/math_assertions.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using engine::LoopType;
using engine::SceneObject;
using engine::TweenCall;
using engine::TweenHandle;
using engine::TweenOptions;
using engine::Vector3;
using lanefire::test::TweenProbe;
using lanefire::test::TweenTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(TweenTest, CompletionCallsItsTargetWithOrWithoutAnInt) {
    struct Case {
        const char* name;
        bool withInt;
        const char* expected;
    };
    const Case cases[] = {{"no argument", false, "Done"}, {"an int", true, "DoneWith 7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& box = Make("Box");
        SceneObject& listener = Make("Listener"); // another object than the tweened one
        auto& probe = listener.AddComponent<TweenProbe>();
        TweenOptions o = Linear(0.25f);
        o.onComplete =
            c.withInt ? TweenCall(&listener, "DoneWith", 7) : TweenCall(&listener, "Done");
        tweens.MoveTo(box, {1, 0, 0}, o);
        StepEighths();
        EXPECT_THAT(probe.calls, IsEmpty());
        StepEighths();
        EXPECT_THAT(probe.calls, ElementsAre(c.expected));
        // The end is written before the call.
        StepEighths(2);
        EXPECT_THAT(probe.calls, ElementsAre(c.expected));
        engine.Destroy(box);
        engine.Destroy(listener);
    }
    ExpectNoErrors();
}

TEST_F(TweenTest, CompletionWithNoHandlerIsOneErrorLineAndPlayGoesOn) {
    SceneObject& box = Make("Box");
    TweenOptions o = Linear(0.125f);
    o.onComplete = TweenCall(&box, "Nobody");
    tweens.MoveTo(box, {1, 0, 0}, o);
    StepEighths(3);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("Nobody"));
    EXPECT_EQ(box.GetTransform().Position(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, ADestroyedObjectsTweensEndWithNoCall) {
    SceneObject& listener = Make("Listener");
    auto& probe = listener.AddComponent<TweenProbe>();
    TweenOptions o = Linear(0.25f);
    o.onComplete = TweenCall(&listener, "Done");
    SceneObject& box = Make("Box");
    const TweenHandle move = tweens.MoveTo(box, {1, 0, 0}, o);
    // A value tween ends when the object its updates go to is gone.
    SceneObject& display = Make("Display");
    display.AddComponent<TweenProbe>();
    const TweenHandle value = tweens.ValueTo(listener, 0, 1, TweenCall(&display, "OnValue"), o);
    StepEighths();
    engine.Destroy(box);
    engine.Destroy(display);
    EXPECT_FALSE(tweens.IsRunning(move));
    EXPECT_FALSE(tweens.IsRunning(value));
    EXPECT_EQ(tweens.Count(), 0);
    StepEighths(4);
    EXPECT_THAT(probe.calls, IsEmpty());
    ExpectNoErrors();
}

TEST_F(TweenTest, ACallbackMayStopItsOwnTween) {
    SceneObject& box = Make("Box");
    auto& probe = box.AddComponent<TweenProbe>();
    TweenOptions o = Linear(0.25f, LoopType::Restart);
    o.onComplete = TweenCall(&box, "Done");
    const TweenHandle h = tweens.MoveTo(box, {1, 0, 0}, o);
    TweenHandle value;
    probe.onCall = [&](const std::string& what) {
        if (what == "Done")
            tweens.Stop(h);
        if (what == "OnValue" && probe.values.size() == 2)
            tweens.Stop(value); // from inside its own update
    };
    value = tweens.ValueTo(box, 0, 1, TweenCall(&box, "OnValue"), o);
    StepEighths(6);
    EXPECT_FALSE(tweens.IsRunning(h));
    EXPECT_EQ(tweens.Count(), 0);
    EXPECT_THAT(probe.calls, ElementsAre("OnValue", "Done", "OnValue"));
    // Where the loop left it when it stopped: back at the start of its second run.
    EXPECT_EQ(box.GetTransform().Position(), Vector3(0, 0, 0));
}

TEST_F(TweenTest, ATweenStartedByACallbackFirstAdvancesOnTheNextFrame) {
    SceneObject& box = Make("Box");
    SceneObject& next = Make("Next");
    auto& probe = box.AddComponent<TweenProbe>();
    TweenOptions o = Linear(0.125f);
    o.onComplete = TweenCall(&box, "Done");
    probe.onCall = [&](const std::string&) {
        // Chains the next move, and one on the same object, which the old one no longer
        // holds: it has ended before its call.
        tweens.MoveTo(next, {1, 0, 0}, Linear(0.25f));
        tweens.MoveTo(box, {0, 1, 0}, Linear(0.25f));
    };
    tweens.MoveTo(box, {1, 0, 0}, o);
    StepEighths();
    EXPECT_EQ(box.GetTransform().Position(), Vector3(1, 0, 0));
    EXPECT_EQ(next.GetTransform().Position(), Vector3(0, 0, 0));
    EXPECT_EQ(tweens.Count(), 2);
    StepEighths();
    EXPECT_TRUE(lanefire::test::Near(next.GetTransform().Position(), {0.5f, 0, 0}));
    EXPECT_TRUE(lanefire::test::Near(box.GetTransform().Position(), {0.5f, 0.5f, 0}));
    StepEighths();
    EXPECT_EQ(next.GetTransform().Position(), Vector3(1, 0, 0));
    EXPECT_EQ(box.GetTransform().Position(), Vector3(0, 1, 0));
}

TEST_F(TweenTest, CallbacksMayGrowThePoolWhileTweensAdvance) {
    // 300 tweens started from inside the pass is more than the pool's first size, so the
    // slots move under the loop; every tween must still come out right.
    SceneObject& box = Make("Box");
    auto& probe = box.AddComponent<TweenProbe>();
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 300; ++i)
        crowd.push_back(&Make("Crowd"));
    TweenOptions o = Linear(0.125f);
    o.onComplete = TweenCall(&box, "Done");
    probe.onCall = [&](const std::string&) {
        for (std::size_t i = 0; i < crowd.size(); ++i)
            tweens.MoveTo(*crowd[i], {static_cast<float>(i), 0, 0}, Linear(0.125f));
    };
    // Tweens after the one that calls, so the loop goes on after the pool has moved.
    tweens.MoveTo(box, {1, 0, 0}, o);
    for (int i = 0; i < 10; ++i)
        tweens.ValueTo(box, 0, 1, TweenCall(&box, "OnValue"), Linear(0.125f));
    StepEighths();
    EXPECT_EQ(probe.values.size(), 10u);
    EXPECT_EQ(tweens.Count(), 300);
    StepEighths();
    for (std::size_t i = 0; i < crowd.size(); ++i)
        ASSERT_EQ(crowd[i]->GetTransform().Position().x, static_cast<float>(i));
    EXPECT_EQ(tweens.Count(), 0);
}

TEST_F(TweenTest, ACallbackMayDestroyTweenedObjects) {
    SceneObject& box = Make("Box");
    SceneObject& other = Make("Other");
    SceneObject& display = Make("Display");
    auto& probe = display.AddComponent<TweenProbe>();
    TweenOptions o = Linear(0.25f);
    o.onComplete = TweenCall(&display, "Done");
    probe.onCall = [&](const std::string& what) {
        if (what == "OnValue") {
            engine.Destroy(other); // a tween later in the list
            engine.Destroy(box);   // the updating tween's own object
        }
    };
    tweens.ValueTo(box, 0, 1, TweenCall(&display, "OnValue"), o);
    tweens.ScaleTo(box, {2, 2, 2}, o);
    tweens.MoveTo(other, {1, 0, 0}, o);
    StepEighths(3);
    EXPECT_THAT(probe.calls, ElementsAre("OnValue"));
    EXPECT_EQ(tweens.Count(), 0);
    ExpectNoErrors();
}

TEST_F(TweenTest, BadArgumentsAreOneErrorLineAndASafeResult) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        const char* operation; // named in the line
        bool refused;
        TweenHandle (*start)(engine::TweenSystem&, SceneObject&);
    };
    const Case cases[] = {
        {"not-a-number target", "MoveTo", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             return t.MoveTo(o, {nan, 0, 0}, TweenOptions{});
         }},
        {"infinite scale", "ScaleTo", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             return t.ScaleTo(o, {1, inf, 1}, TweenOptions{});
         }},
        {"not-a-number start", "MoveFrom", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             return t.MoveFrom(o, {0, 0, nan}, TweenOptions{});
         }},
        {"not-a-number amount", "ShakeRotation", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             return t.ShakeRotation(o, {nan, 0, 0}, TweenOptions{});
         }},
        {"not-a-number duration", "RotateTo", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             TweenOptions opt;
             opt.duration = nan;
             return t.RotateTo(o, {0, 90, 0}, opt);
         }},
        {"not-a-number delay", "PunchScale", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             TweenOptions opt;
             opt.delay = nan;
             return t.PunchScale(o, {1, 1, 1}, opt);
         }},
        {"infinite value", "ValueTo", true,
         [](engine::TweenSystem& t, SceneObject& o) {
             return t.ValueTo(o, 0, inf, TweenCall(&o, "OnValue"), TweenOptions{});
         }},
        {"negative duration runs as none", "MoveTo", false,
         [](engine::TweenSystem& t, SceneObject& o) {
             TweenOptions opt;
             opt.duration = -2;
             return t.MoveTo(o, {3, 0, 0}, opt);
         }},
        {"negative delay runs as none", "PunchPosition", false,
         [](engine::TweenSystem& t, SceneObject& o) {
             TweenOptions opt;
             opt.delay = -1;
             return t.PunchPosition(o, {1, 0, 0}, opt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& box = Make("Crate");
        box.AddComponent<TweenProbe>();
        log.Clear();
        const TweenHandle h = c.start(tweens, box);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_THAT(log.Errors()[0], HasSubstr(c.operation));
        EXPECT_THAT(log.Errors()[0], HasSubstr("Crate"));
        EXPECT_EQ(h.IsNull(), c.refused);
        if (c.refused) {
            EXPECT_EQ(tweens.CountOn(box), 0);
            EXPECT_EQ(box.GetTransform().Position(), Vector3(0, 0, 0));
            EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(1, 1, 1));
        }
        StepEighths();
        if (std::string(c.name).starts_with("negative duration")) {
            EXPECT_EQ(box.GetTransform().Position(), Vector3(3, 0, 0)); // ends on its first frame
        }
        engine.Destroy(box);
    }
}

} // namespace
