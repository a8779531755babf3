// The state-machine kit and the scene component that runs one state by messages.

#include "game/core/finite_state_machine.hpp"

#include "game/core/fsm.hpp"
#include "game/core/time_manager.hpp"
#include "game/game.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lanefire::test::EngineTest;

/// A machine that writes down every callback with the time it was given.
class Machine : public game::FSM::Object<Machine, int> {
public:
    using Object::Object;
    std::vector<std::string> calls;

    void Add(int key) {
        const std::string k = std::to_string(key);
        AddState(
            key, [k](Machine& m, float) { m.calls.push_back("enter" + k); },
            [k](Machine& m, float t) { m.calls.push_back("exec" + k + "@" + std::to_string(t)); },
            [k](Machine& m, float) { m.calls.push_back("exit" + k); });
    }
};

class FsmTest : public EngineTest {
protected:
    FsmTest() { game::Setup(engine); }
};

TEST_F(FsmTest, TransitionsRunExitThenEnterAndRememberThePreviousState) {
    auto clock = std::make_shared<game::TimeSource>();
    Machine m(clock);
    m.Add(1);
    m.Add(2);
    EXPECT_FALSE(m.State().has_value());

    m.SetState(1);
    m.SetState(2);
    m.SetState(2); // the same key still leaves and enters
    EXPECT_EQ(m.State(), 2);
    EXPECT_EQ(m.PrevState(), 2);
    EXPECT_EQ((std::vector<std::string>{"enter1", "exit1", "enter2", "exit2", "enter2"}), m.calls);
}

TEST_F(FsmTest, AnUnknownKeyLeavesTheMachineIdle) {
    auto clock = std::make_shared<game::TimeSource>();
    Machine m(clock);
    m.Add(1);
    m.SetState(1);
    m.SetState(9);
    EXPECT_FALSE(m.State().has_value());
    EXPECT_EQ(m.PrevState(), 1);
    m.calls.clear();
    m.Update();
    EXPECT_TRUE(m.calls.empty());
}

TEST_F(FsmTest, ADuplicateKeyIsRefused) {
    auto clock = std::make_shared<game::TimeSource>();
    Machine m(clock);
    EXPECT_TRUE(m.AddState(1, nullptr, nullptr, nullptr));
    EXPECT_FALSE(m.AddState(1, nullptr, nullptr, nullptr));
}

TEST_F(FsmTest, CallbacksGetTheMasterClocksTotalTime) {
    auto& manager = Make("TimeManager").AddComponent<game::TimeManager>();
    Machine m; // on the master clock
    m.Add(0);
    m.SetState(0);
    Step(3, 0.5); // three capped frames
    m.calls.clear();
    m.Update();
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0], "exec0@" + std::to_string(manager.MasterSource().TotalTime()));
    EXPECT_NEAR(manager.MasterSource().TotalTime(), 3.0f / 12.0f, 1e-5f);
}

/// Answers the follow state's three messages.
class FollowProbe : public engine::Behaviour {
public:
    std::vector<std::string> heard;
    void Enter(float) { heard.push_back("enter"); }
    void Exec(float) { heard.push_back("exec"); }
    void Exit(float) { heard.push_back("exit"); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&FollowProbe::Enter>("OnFollowCharaEnter");
        b.Message<&FollowProbe::Exec>("OnFollowCharaExec");
        b.Message<&FollowProbe::Exit>("OnFollowCharaExit");
    }
};

TEST_F(FsmTest, TheComponentEntersAtStartAndStepsAfterEveryFrame) {
    Make("TimeManager").AddComponent<game::TimeManager>();
    auto& camera = Make("Camera");
    auto& probe = camera.AddComponent<FollowProbe>();
    auto& machine = camera.AddComponent<game::FiniteStateMachine>();
    Step(2);
    EXPECT_EQ((std::vector<std::string>{"enter", "exec", "exec"}), probe.heard);
    EXPECT_EQ(machine.State(), 0);
    ExpectNoErrors();
}

TEST_F(FsmTest, AStartStateWithoutAStateDeliversNothing) {
    Make("TimeManager").AddComponent<game::TimeManager>();
    auto& camera = Make("Camera");
    auto& probe = camera.AddComponent<FollowProbe>();
    auto& machine = camera.AddComponent<game::FiniteStateMachine>();
    machine.startState = 3;
    Step(3);
    EXPECT_TRUE(probe.heard.empty());
    EXPECT_FALSE(machine.State().has_value());
}

TEST_F(FsmTest, AMessageNobodyAnswersIsReportedAndPlayGoesOn) {
    Make("TimeManager").AddComponent<game::TimeManager>();
    Make("Camera").AddComponent<game::FiniteStateMachine>();
    Step(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "OnFollowCharaEnter"), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "OnFollowCharaExec"), 2u);
}

} // namespace
