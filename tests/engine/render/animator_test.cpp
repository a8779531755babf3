// Animators: events once per pass through their time (small and large steps, loops,
// ping-pong), restarting and cross-fading states, parameters and transitions, freezing
// when disabled, and loading from a scene file.

#include "engine/core/engine.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/effects_registration.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::AnimationCurve;
using engine::AnimationEvent;
using engine::Animator;
using engine::AnimatorState;
using engine::EventArgument;
using engine::SceneObject;
using engine::TypeBuilder;
using engine::Vector3;

// Answers the methods animation events call and writes down each call.
class EventProbe : public engine::Component {
public:
    std::vector<std::string> calls;
    std::vector<int> ids;
    std::string playOnCall; // a state to switch to from inside the event with id 1
    bool hideOnCall = false;

    void Hit(int id) {
        ids.push_back(id);
        if (id == 1 && !playOnCall.empty())
            Object().FindComponent<Animator>()->Play(playOnCall);
        if (hideOnCall)
            Object().SetActive(false);
    }
    void Ping() { calls.push_back("Ping"); }
    void Amount(float f) { calls.push_back("Amount " + std::to_string(f)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }

    static void Describe(TypeBuilder& b) {
        b.Message<&EventProbe::Hit>("Hit")
            .Message<&EventProbe::Ping>("Ping")
            .Message<&EventProbe::Amount>("Amount")
            .Message<&EventProbe::Say>("Say");
    }
};

AnimationEvent Hit(float time, int id) {
    AnimationEvent e;
    e.time = time;
    e.method = "Hit";
    e.argument = EventArgument::Int;
    e.intValue = id;
    return e;
}

AnimatorState State(std::string name, float length, bool loop = false, bool pingPong = false) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    s.pingPong = pingPong;
    return s;
}

// A state moving x from `from` to `to` over `length` seconds.
AnimatorState MoveX(std::string name, float length, float from, float to, bool loop = false) {
    AnimatorState s = State(std::move(name), length, loop);
    s.position.x = AnimationCurve::Linear(0, from, length, to);
    return s;
}

class AnimatorTest : public lanefire::test::EngineTest {
protected:
    AnimatorTest() { engine::RegisterEffectComponents(); }

    struct Rig {
        SceneObject& object;
        Animator& animator;
        EventProbe& probe;
    };
    Rig MakeRig(std::vector<AnimatorState> states) {
        SceneObject& o = Make("Rig");
        auto& probe = o.AddComponent<EventProbe>();
        auto& animator = o.AddComponent<Animator>();
        animator.states = std::move(states);
        return {o, animator, probe};
    }
    static float X(const Rig& r) { return r.object.GetTransform().LocalPosition().x; }
};

// --- events ---

struct EventCase {
    const char* name;
    AnimatorState state;
    float speed; // the animator's: how far one 1/60 s frame moves the clip
    int frames;
    std::vector<int> expected;
};
void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

AnimatorState WithEvents(AnimatorState s, std::vector<AnimationEvent> events) {
    s.events = std::move(events);
    return s;
}

class AnimatorEvents : public AnimatorTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimatorEvents, FireOncePerPassThroughTheirTime) {
    const EventCase& c = GetParam();
    Rig rig = MakeRig({c.state});
    rig.animator.speed = c.speed;
    Step(c.frames);
    EXPECT_EQ(rig.probe.ids, c.expected);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorEvents,
    ::testing::Values(
        EventCase{"OnceSmallSteps",
                  WithEvents(State("S", 1), {Hit(0, 1), Hit(0.5f, 2), Hit(1, 3)}),
                  1,
                  120,
                  {1, 2, 3}},
        // 0.5 s of clip per frame: the first frame passes two events at once.
        EventCase{"OnceStepJumpsOverEvents",
                  WithEvents(State("S", 1), {Hit(0.2f, 1), Hit(0.4f, 2), Hit(0.6f, 3)}),
                  30,
                  5,
                  {1, 2, 3}},
        EventCase{"LoopWraps",
                  WithEvents(State("S", 1, true), {Hit(0, 1), Hit(0.5f, 2), Hit(1, 3)}),
                  1,
                  140,
                  {1, 2, 3, 1, 2, 3, 1}},
        // 0.6 s per frame through a 0.25 s loop: two or three passes each frame; 3 s of clip
        // cross 0.1 + k * 0.25 twelve times.
        EventCase{"LoopStepLongerThanClip", WithEvents(State("S", 0.25f, true), {Hit(0.1f, 1)}), 36,
                  5, std::vector<int>(12, 1)},
        EventCase{"PingPongBothWays",
                  WithEvents(State("S", 1, true, true), {Hit(0.25f, 1), Hit(0.75f, 2)}),
                  1,
                  140,
                  {1, 2, 2, 1, 1}},
        EventCase{"PingPongTurningPointsOnce",
                  WithEvents(State("S", 1, true, true), {Hit(0, 1), Hit(1, 2)}),
                  1,
                  200,
                  {1, 2, 1, 2}},
        // 0.8 s per frame: frames 2 and 4 each pass 0.9 on the way up and again on the way
        // back down.
        EventCase{"PingPongStepOverTurn",
                  WithEvents(State("S", 1, true, true), {Hit(0.9f, 1)}),
                  48,
                  5,
                  {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, EventsPassTheirArgumentAndAMissingReceiverIsReported) {
    AnimatorState s = State("S", 1);
    AnimationEvent ping;
    ping.time = 0.1f;
    ping.method = "Ping";
    AnimationEvent amount = ping;
    amount.time = 0.2f;
    amount.method = "Amount";
    amount.argument = EventArgument::Float;
    amount.floatValue = 0.5f;
    AnimationEvent say = ping;
    say.time = 0.3f;
    say.method = "Say";
    say.argument = EventArgument::String;
    say.stringValue = "done";
    AnimationEvent typo = ping;
    typo.time = 0.4f;
    typo.method = "EndAnimm";
    s.events = {say, typo, amount, ping}; // any order: they fire by time
    Rig rig = MakeRig({s});
    Step(60);
    EXPECT_EQ(rig.probe.calls,
              (std::vector<std::string>{"Ping", "Amount " + std::to_string(0.5f), "Say done"}));
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("EndAnimm"), std::string::npos) << errors[0];
}

TEST_F(AnimatorTest, AnEventMaySwitchStatesOrHideItsObject) {
    Rig rig = MakeRig({WithEvents(MoveX("A", 1, 0, 1), {Hit(0.5f, 1), Hit(0.6f, 2)}),
                       WithEvents(MoveX("B", 1, 100, 101), {Hit(0, 10)})});
    rig.probe.playOnCall = "B";
    Step(33); // past 0.5 s
    EXPECT_EQ(rig.animator.CurrentState(), "B");
    Step();
    // A's later event never fired: the switch ended A's step; B started from its start.
    EXPECT_EQ(rig.probe.ids, (std::vector<int>{1, 10}));
    EXPECT_GE(X(rig), 100.0f);
    EXPECT_LT(X(rig), 100.1f) << "B started from its start when the event switched to it";

    rig.probe.playOnCall.clear();
    rig.probe.hideOnCall = true;
    rig.animator.Play("A");
    Step(40);
    EXPECT_FALSE(rig.object.ActiveSelf());
    ExpectNoErrors();
}

// --- playing and cross-fading ---

TEST_F(AnimatorTest, PlayRestartsTheStateEvenWhileInIt) {
    AnimatorState move = WithEvents(MoveX("Move", 1, 0, 10), {Hit(0, 1)});
    Rig rig = MakeRig({State("Idle", 1, true), move});
    Step();
    EXPECT_EQ(rig.animator.CurrentState(), "Idle") << "the first state is the default";
    rig.animator.Play("Move");
    Step(30);
    EXPECT_NEAR(X(rig), 5.0f, 1e-3f);
    rig.animator.Play("Move");
    Step();
    EXPECT_NEAR(X(rig), 10.0f / 60, 1e-3f);
    EXPECT_EQ(rig.probe.ids, (std::vector<int>{1, 1})) << "the start event fires on each Play";

    rig.animator.Play("Move", 0.5f);
    Step();
    EXPECT_NEAR(X(rig), 5.0f + 10.0f / 60, 1e-3f);

    rig.animator.Play("Nowhere");
    EXPECT_EQ(rig.animator.CurrentState(), "Move");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(AnimatorTest, CrossFadeBlendsHalfWayAtHalfTheFade) {
    AnimatorState a = State("A", 1, true);
    a.position.x = AnimationCurve::Constant(0, 1, 0);
    a.rotation.y = AnimationCurve::Constant(0, 1, 0);
    AnimatorState b = State("B", 1, true);
    b.position.x = AnimationCurve::Constant(0, 1, 10);
    b.rotation.y = AnimationCurve::Constant(0, 1, 90);
    Rig rig = MakeRig({a, b});
    Step();
    rig.animator.CrossFade("B", 1.0f);
    EXPECT_EQ(rig.animator.CurrentState(), "B");
    // Asked again every frame, as a rider controller does: the fade goes on undisturbed.
    for (int i = 0; i < 30; ++i) {
        rig.animator.CrossFade("B", 1.0f);
        Step();
    }
    EXPECT_TRUE(rig.animator.InTransition());
    EXPECT_NEAR(X(rig), 5.0f, 1e-3f);
    EXPECT_NEAR(rig.object.GetTransform().LocalEulerAngles().y, 45.0f, 1e-2f);
    Step(31);
    EXPECT_FALSE(rig.animator.InTransition());
    EXPECT_NEAR(X(rig), 10.0f, 1e-5f);

    // Back to A, and half way through, on to B again: the second fade starts from the
    // blended pose (x = 5), not from either state.
    rig.animator.CrossFade("A", 1.0f);
    Step(30);
    EXPECT_NEAR(X(rig), 5.0f, 1e-3f);
    rig.animator.CrossFade("B", 0.5f);
    Step(15);
    EXPECT_NEAR(X(rig), 7.5f, 1e-3f);
}

TEST_F(AnimatorTest, CrossFadeWithATimeToTheStatePlayingPicksThePoseAlongIt) {
    AnimatorState lean = MoveX("Lean", 1, 0, 10);
    lean.speed = 0; // held where it is put
    Rig rig = MakeRig({MoveX("Idle", 1, 0, 0, true), lean});
    Step();
    for (int i = 0; i < 5; ++i) {
        rig.animator.CrossFade("Lean", 0.05f, 0.25f);
        Step();
    }
    EXPECT_FALSE(rig.animator.InTransition());
    EXPECT_NEAR(X(rig), 2.5f, 1e-4f);
    rig.animator.CrossFade("Lean", 0.05f, 0.8f);
    Step();
    EXPECT_NEAR(X(rig), 8.0f, 1e-4f);
    rig.animator.CrossFade("Lean", 0.05f);
    Step();
    EXPECT_NEAR(X(rig), 8.0f, 1e-4f) << "without a time the state stays where it is";
}

TEST_F(AnimatorTest, AxesNoStateAnimatesStayFreeForGameCode) {
    AnimatorState bob = State("Bob", 1, true);
    bob.position.y = AnimationCurve::Linear(0, 0, 1, 1);
    SceneObject& o = Make("Bobber");
    o.GetTransform().SetLocalPosition({3, 0, 7});
    auto& animator = o.AddComponent<Animator>();
    animator.states = {bob};
    Step(30);
    o.GetTransform().SetLocalScale({2, 2, 2});
    Step();
    const Vector3 p = o.GetTransform().LocalPosition();
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.z, 7.0f);
    EXPECT_NEAR(p.y, 31.0f / 60, 1e-4f);
    EXPECT_EQ(o.GetTransform().LocalScale(), (Vector3{2, 2, 2}));
}

// --- parameters and transitions ---

TEST_F(AnimatorTest, IntegerParameterMovesToTheStateItSelects) {
    Rig rig = MakeRig({State("Idle", 1, true), State("Win", 1, true), State("Lose", 1, true)});
    rig.animator.parameters = {{"won", engine::ParameterType::Int, 0}};
    engine::AnimatorTransition win;
    win.from = "Idle";
    win.to = "Win";
    win.conditions = {{"won", engine::ConditionMode::Equals, 1}};
    engine::AnimatorTransition lose = win;
    lose.to = "Lose";
    lose.conditions = {{"won", engine::ConditionMode::Equals, 2}};
    rig.animator.transitions = {win, lose};
    Step(10);
    EXPECT_EQ(rig.animator.CurrentState(), "Idle");
    rig.animator.SetInteger("won", 2);
    EXPECT_EQ(rig.animator.GetInteger("won"), 2);
    Step();
    EXPECT_EQ(rig.animator.CurrentState(), "Lose");
    rig.animator.SetInteger("won", 1);
    Step();
    EXPECT_EQ(rig.animator.CurrentState(), "Lose") << "only from Idle";
    ExpectNoErrors();

    rig.animator.SetInteger("lost", 1);
    EXPECT_EQ(rig.animator.GetInteger("lost"), 0);
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(AnimatorTest, AtEndTransitionChainsStatesAfterTheClip) {
    Rig rig =
        MakeRig({MoveX("Intro", 0.5f, 0, 1), MoveX("Loop", 1, 10, 20, true), State("Outro", 1)});
    rig.animator.parameters = {{"done", engine::ParameterType::Bool, 0}};
    engine::AnimatorTransition next;
    next.from = "Intro";
    next.to = "Loop";
    next.atEnd = true;
    engine::AnimatorTransition out;
    out.from = "Loop";
    out.to = "Outro";
    out.atEnd = true;
    out.conditions = {{"done", engine::ConditionMode::IsTrue, 0}};
    rig.animator.transitions = {next, out};
    Step(29);
    EXPECT_EQ(rig.animator.CurrentState(), "Intro");
    Step(2);
    EXPECT_EQ(rig.animator.CurrentState(), "Loop");
    rig.animator.SetBool("done", true);
    Step(30);
    EXPECT_EQ(rig.animator.CurrentState(), "Loop") << "waits for the end of the pass";
    Step(40);
    EXPECT_EQ(rig.animator.CurrentState(), "Outro");
}

// --- enabling, time ---

TEST_F(AnimatorTest, DisabledAnimatorIsFrozen) {
    Rig rig = MakeRig({WithEvents(MoveX("Move", 1, 0, 10), {Hit(0.75f, 1)})});
    Step(30);
    rig.animator.SetEnabled(false);
    const float frozen = X(rig);
    Step(60);
    EXPECT_EQ(X(rig), frozen);
    EXPECT_TRUE(rig.probe.ids.empty());
    // Enabled again, it plays its default state from the start.
    rig.animator.SetEnabled(true);
    Step();
    EXPECT_NEAR(X(rig), 10.0f / 60, 1e-3f);
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTimeIsStopped) {
    Rig scaled = MakeRig({MoveX("Move", 1, 0, 10)});
    Rig unscaled = MakeRig({MoveX("Move", 1, 0, 10)});
    unscaled.animator.useUnscaledTime = true;
    engine.GetTime().SetTimeScale(0);
    Step(30);
    EXPECT_EQ(X(scaled), 0.0f);
    EXPECT_NEAR(X(unscaled), 5.0f, 1e-3f);
}

// --- scene files ---

// A coin counter's animator as a scene file holds it.
constexpr const char* kCoinsScene = R"({"objects": [
  {"name": "Coins", "position": [0, 0, 5], "components": [
    {"type": "EventProbe"},
    {"type": "Animator", "defaultState": "Idle",
     "parameters": [{"name": "won", "type": "Int", "value": 0}],
     "states": [
       {"name": "Idle", "length": 1, "loop": true,
        "rotation": {"z": {"keys": [[0, 0], [1, 90]]}}},
       {"name": "Win", "length": 0.5,
        "position": [[0, 0, 0, 5], [0.5, 0, 2, 5]],
        "events": [{"time": 0.5, "method": "Hit", "int": 7},
                   {"time": 0.25, "method": "Ping"}]}
     ],
     "transitions": [{"from": "Idle", "to": "Win", "fadeSeconds": 0,
                      "conditions": [{"parameter": "won", "mode": "Equals", "threshold": 1}]}]}
  ]}
]})";

TEST_F(AnimatorTest, LoadsFromASceneFile) {
    engine::ComponentRegistry::Register<EventProbe>();
    const char* text = kCoinsScene;
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), text, "scenes/Coins.json", nullptr));
    ExpectNoErrors();
    SceneObject& coins = *engine.Find("Coins");
    auto& animator = *coins.FindComponent<Animator>();
    auto& probe = *coins.FindComponent<EventProbe>();
    Step(30);
    EXPECT_EQ(animator.CurrentState(), "Idle");
    EXPECT_NEAR(coins.GetTransform().LocalEulerAngles().z, 45.0f, 0.1f);
    animator.SetInteger("won", 1);
    Step(40);
    EXPECT_EQ(animator.CurrentState(), "Win");
    EXPECT_EQ(coins.GetTransform().LocalPosition(), (Vector3{0, 2, 5}));
    EXPECT_EQ(probe.ids, (std::vector<int>{7}));
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Ping"}));
    ExpectNoErrors();
}

TEST_F(AnimatorTest, ASavedAnimatorLoadsBackTheSame) {
    engine::ComponentRegistry::Register<EventProbe>();
    ASSERT_TRUE(
        engine::LoadSceneText(engine, ActiveScene(), kCoinsScene, "scenes/Coins.json", nullptr));
    const std::string saved = engine::WriteSceneText(ActiveScene());
    engine::Scene& again = engine.ReplaceScenes("Again");
    ASSERT_TRUE(engine::LoadSceneText(engine, again, saved, "saved.json", nullptr));
    ExpectNoErrors();
    EXPECT_EQ(engine::WriteSceneText(again), saved);
    const Animator& animator = *engine.Find("Coins")->FindComponent<Animator>();
    ASSERT_EQ(animator.states.size(), 2u);
    const auto& events = animator.states[1].events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].argument, EventArgument::Int);
    EXPECT_EQ(events[0].intValue, 7);
    EXPECT_EQ(animator.states[1].position.y.Evaluate(0.25f), 1.0f);
    EXPECT_TRUE(animator.states[1].rotation.z.Empty());
}

TEST_F(AnimatorTest, BadAnimatorDataIsReported) {
    const char* text = R"({"objects": [{"name": "A", "components": [
        {"type": "Animator",
         "states": [{"name": "S", "events": [{"time": 0.5}, {"time": 1, "method": "X", "colour": 1}]}],
         "transitions": [{"from": "S", "to": "Missing"}]}]}]})";
    ASSERT_TRUE(engine::LoadSceneText(engine, ActiveScene(), text, "scenes/A.json", nullptr));
    Step();
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("/states/0/events/0"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("/states/0/events/1/colour"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("Missing"), std::string::npos) << errors[2];
}

} // namespace
