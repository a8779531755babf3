// Delayed calls of named methods: when they fire in scaled time, repeating calls,
// cancelling, bad requests, and what the owner's life cycle does to pending calls.

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::LogLevel;
using engine::MessageId;
using engine::SceneObject;
using engine::TypeBuilder;
using lanefire::test::EngineTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Call {
    std::string method;
    std::uint64_t frame;
    float time;
};

// Answers three named methods and writes each call to a list the test owns, so the
// list outlives the behaviour when a test destroys it.
class Caller : public Behaviour {
public:
    std::vector<Call>* calls = nullptr;
    std::function<void(Caller&)> onPing;

    static void Describe(TypeBuilder& t) {
        t.Message<&Caller::Ping>("Ping").Message<&Caller::Pong>("Pong").Message<&Caller::Hit>(
            "Hit");
    }
    void Ping() {
        Record("Ping");
        if (onPing)
            onPing(*this);
    }
    void Pong() { Record("Pong"); }
    void Hit(int damage) { Record("Hit" + std::to_string(damage)); }

private:
    void Record(const std::string& method) {
        const engine::Time& time = GetEngine().GetTime();
        calls->push_back({method, time.FrameCount(), time.SinceStart()});
    }
};

std::vector<std::uint64_t> FramesOf(const std::vector<Call>& calls, const std::string& method) {
    std::vector<std::uint64_t> frames;
    for (const Call& c : calls)
        if (c.method == method)
            frames.push_back(c.frame);
    return frames;
}

class DelayedCallTest : public EngineTest {
protected:
    std::vector<Call> calls;

    void SetUp() override {
        // No physics steps: calls run on frames, and the tests count frames.
        engine.GetTime().SetFixedStep(10.0f);
    }

    Caller& MakeCaller(std::string_view name, SceneObject* parent = nullptr) {
        Caller& c = Make(name, parent).AddComponent<Caller>();
        c.calls = &calls;
        return c;
    }
};

struct LaterCase {
    const char* name;
    // Names the case in failure messages instead of dumping its bytes.
    friend void PrintTo(const LaterCase& c, std::ostream* os) { *os << c.name; }
    float timeScale;
    float delay;
    std::uint64_t fireFrame; // 0: never within the run
};

class CallLaterTest : public DelayedCallTest, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(CallLaterTest, FiresOnceWhenTheScaledDelayRunsOut) {
    const LaterCase& c = GetParam();
    engine.GetTime().SetTimeScale(c.timeScale);
    Caller& caller = MakeCaller("Caller");
    caller.CallLater("Ping", c.delay);
    EXPECT_TRUE(caller.IsCallPending("Ping"));

    Step(300);
    if (c.fireFrame == 0) {
        EXPECT_THAT(calls, IsEmpty());
        EXPECT_TRUE(caller.IsCallPending("Ping"));
    } else {
        EXPECT_THAT(FramesOf(calls, "Ping"), ElementsAre(c.fireFrame));
        EXPECT_FALSE(caller.IsCallPending("Ping"));
        EXPECT_FALSE(caller.IsCallPending());
    }
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(DelayedCall, CallLaterTest,
                         ::testing::Values(LaterCase{"HalfASecond", 1.0f, 0.5f, 30},
                                           LaterCase{"HalfASecondAtHalfSpeed", 0.5f, 0.5f, 60},
                                           LaterCase{"HalfASecondAtDoubleSpeed", 2.0f, 0.5f, 15},
                                           LaterCase{"NoDelayFiresInTheFirstFrame", 1.0f, 0, 1},
                                           LaterCase{"NegativeDelayCountsAsNone", 1.0f, -3, 1},
                                           LaterCase{"FrozenAtTimeScaleZero", 0.0f, 0.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RepeatCase {
    const char* name;
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
    float timeScale;
    int frames;
    std::vector<std::uint64_t> fireFrames;
};

class CallRepeatingTest : public DelayedCallTest,
                          public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(CallRepeatingTest, FiresAfterTheDelayThenEveryInterval) {
    const RepeatCase& c = GetParam();
    engine.GetTime().SetTimeScale(c.timeScale);
    Caller& caller = MakeCaller("Caller");
    caller.CallRepeating("Ping", 2.0f, 5.0f);
    Step(c.frames);
    EXPECT_EQ(FramesOf(calls, "Ping"), c.fireFrames);
    // Each call lands in the first frame whose scaled time reaches 2, 7 and 12 s.
    ASSERT_EQ(calls.size(), 3u);
    const float frameLength = static_cast<float>(kFrame) * c.timeScale;
    const float expected[] = {2.0f, 7.0f, 12.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(calls[i].time, expected[i] - 1e-4f);
        EXPECT_LT(calls[i].time, expected[i] + frameLength);
    }
    EXPECT_TRUE(caller.IsCallPending("Ping"));
}

INSTANTIATE_TEST_SUITE_P(DelayedCall, CallRepeatingTest,
                         ::testing::Values(RepeatCase{"NormalSpeed", 1.0f, 780, {120, 420, 720}},
                                           RepeatCase{"HalfSpeed", 0.5f, 1500, {240, 840, 1440}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedCallTest, RepeatingFasterThanTheFrameRateKeepsItsRate) {
    Caller& caller = MakeCaller("Caller");
    caller.CallRepeating("Ping", 0.0f, 0.01f);
    Step(60);
    // One second of calls due at 0, 0.01, ..., 1.00 s: how often frames come must not
    // change how often the method runs.
    EXPECT_GE(calls.size(), 100u);
    EXPECT_LE(calls.size(), 101u);
}

TEST_F(DelayedCallTest, MethodCanCancelItsOwnRepeatingCall) {
    Caller& caller = MakeCaller("Caller");
    int pings = 0;
    caller.onPing = [&](Caller& self) {
        if (++pings == 3)
            self.CancelCalls("Ping");
    };
    caller.CallRepeating("Ping", 0.1f, 0.1f);
    Step(120);
    EXPECT_EQ(pings, 3);
    EXPECT_FALSE(caller.IsCallPending());
}

struct CancelCase {
    const char* name;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
    MessageId cancel;
    bool pingPending;
    bool pongPending;
    std::vector<std::string> fired;
};

class CancelCallsTest : public DelayedCallTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelCallsTest, CancelsByNameOrAll) {
    const CancelCase& c = GetParam();
    Caller& caller = MakeCaller("Caller");
    Caller& bystander = MakeCaller("Bystander");
    caller.CallLater("Ping", 1.0f);
    caller.CallRepeating("Pong", 1.0f, 10.0f);
    bystander.CallLater("Ping", 1.0f);

    caller.CancelCalls(c.cancel);
    EXPECT_EQ(caller.IsCallPending("Ping"), c.pingPending);
    EXPECT_EQ(caller.IsCallPending("Pong"), c.pongPending);
    EXPECT_EQ(caller.IsCallPending(), c.pingPending || c.pongPending);
    EXPECT_TRUE(bystander.IsCallPending("Ping")) << "another behaviour's calls stay";

    Step(90);
    std::vector<std::string> fired;
    for (const Call& call : calls)
        fired.push_back(call.method);
    std::vector<std::string> expected = c.fired;
    expected.push_back("Ping"); // the bystander's
    EXPECT_THAT(fired, ::testing::UnorderedElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    DelayedCall, CancelCallsTest,
    ::testing::Values(
        CancelCase{"OneName", MessageId("Ping"), false, true, {"Pong"}},
        CancelCase{"TheRepeatingOne", MessageId("Pong"), true, false, {"Ping"}},
        CancelCase{"All", MessageId(), false, false, {}},
        CancelCase{"ANameWithNothingPending", MessageId("Hit"), true, true, {"Ping", "Pong"}}),
    [](const auto& info) { return std::string(info.param.name); });

enum class BadRequest {
    UnknownLater,
    UnknownRepeating,
    MethodTakesAnArgument,
    ZeroInterval,
    InactiveObject
};

struct BadCase {
    const char* name;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
    BadRequest request;
    const char* errorFragment;
    std::size_t calls;
};

class BadCallTest : public DelayedCallTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadCallTest, LogsOneErrorAndPlayGoesOn) {
    const BadCase& c = GetParam();
    Caller& caller = MakeCaller("Caller");
    switch (c.request) {
    case BadRequest::UnknownLater:
        caller.CallLater("Missing", 0.5f);
        break;
    case BadRequest::UnknownRepeating:
        caller.CallRepeating("Missing", 0.5f, 0.5f);
        break;
    case BadRequest::MethodTakesAnArgument:
        // A delayed call has no argument to give it.
        caller.CallLater("Hit", 0.5f);
        break;
    case BadRequest::ZeroInterval:
        caller.CallRepeating("Ping", 0.5f, 0.0f);
        break;
    case BadRequest::InactiveObject:
        caller.Object().SetActive(false);
        caller.CallLater("Ping", 0.5f);
        break;
    }
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, c.errorFragment), 1u);
    if (c.calls == 0) {
        EXPECT_FALSE(caller.IsCallPending());
        // Frames must not run a call that would read an argument nobody sent.
        caller.CancelCalls();
    }
    caller.Object().SetActive(true);
    Step(120);
    EXPECT_EQ(calls.size(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    DelayedCall, BadCallTest,
    ::testing::Values(BadCase{"UnknownMethodLater", BadRequest::UnknownLater, "Missing", 0},
                      BadCase{"UnknownMethodRepeating", BadRequest::UnknownRepeating, "Missing", 0},
                      BadCase{"MethodTakingAnArgument", BadRequest::MethodTakesAnArgument, "Hit",
                              0},
                      BadCase{"ZeroIntervalCallsOnce", BadRequest::ZeroInterval, "interval", 1},
                      BadCase{"InactiveObject", BadRequest::InactiveObject, "inactive", 0}),
    [](const auto& info) { return std::string(info.param.name); });

enum class OwnerAction {
    DisableBehaviour,
    DeactivateObject,
    DeactivateAndReactivateObject,
    DeactivateParent,
    DestroyObject,
    DestroyBehaviour,
    DisableThenDeactivateObject,
};

struct OwnerCase {
    const char* name;
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
    OwnerAction action;
    bool keepsCalls;
};

class CallOwnerTest : public DelayedCallTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(CallOwnerTest, PendingCallsGoWithTheObjectButNotWithTheBehavioursSwitch) {
    const OwnerCase& c = GetParam();
    SceneObject& parent = Make("Parent");
    Caller& caller = MakeCaller("Caller", &parent);
    caller.CallLater("Ping", 1.0f);
    caller.CallRepeating("Pong", 0.5f, 0.5f);
    Step(30);
    ASSERT_THAT(FramesOf(calls, "Pong"), ElementsAre(30u));

    switch (c.action) {
    case OwnerAction::DisableBehaviour:
        caller.SetEnabled(false);
        break;
    case OwnerAction::DeactivateObject:
        caller.Object().SetActive(false);
        break;
    case OwnerAction::DeactivateAndReactivateObject:
        caller.Object().SetActive(false);
        caller.Object().SetActive(true);
        break;
    case OwnerAction::DeactivateParent:
        parent.SetActive(false);
        break;
    case OwnerAction::DestroyObject:
        engine.Destroy(caller.Object());
        break;
    case OwnerAction::DestroyBehaviour:
        engine.Destroy(caller);
        break;
    case OwnerAction::DisableThenDeactivateObject:
        caller.SetEnabled(false);
        caller.Object().SetActive(false);
        break;
    }
    Step(60);
    if (c.keepsCalls) {
        EXPECT_THAT(FramesOf(calls, "Ping"), ElementsAre(60u));
        EXPECT_THAT(FramesOf(calls, "Pong"), ElementsAre(30u, 60u, 90u));
    } else {
        EXPECT_THAT(FramesOf(calls, "Ping"), IsEmpty());
        EXPECT_THAT(FramesOf(calls, "Pong"), ElementsAre(30u));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DelayedCall, CallOwnerTest,
    ::testing::Values(OwnerCase{"DisablingTheBehaviourKeepsThem", OwnerAction::DisableBehaviour,
                                true},
                      OwnerCase{"DeactivatingTheObject", OwnerAction::DeactivateObject, false},
                      OwnerCase{"ReactivatingDoesNotBringThemBack",
                                OwnerAction::DeactivateAndReactivateObject, false},
                      OwnerCase{"DeactivatingTheParent", OwnerAction::DeactivateParent, false},
                      OwnerCase{"DestroyingTheObject", OwnerAction::DestroyObject, false},
                      OwnerCase{"DestroyingTheBehaviour", OwnerAction::DestroyBehaviour, false},
                      OwnerCase{"DeactivatingTheObjectOfADisabledBehaviour",
                                OwnerAction::DisableThenDeactivateObject, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
