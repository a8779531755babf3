// The Input service: edges land in the right frame, axes from keys and sticks, touch
// phases and deltas, tilt, back, controllers, the interface query and app events.

#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::ControllerAxis;
using engine::ControllerButton;
using engine::Input;
using engine::InputAction;
using engine::KeyCode;
using engine::MouseButton;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

// Tests queue events through the driver, run frames with Step and then read the Input. The
// framework builds a new fixture for each test, so held keys, touches and controllers do not carry
// over from one test to another.
class InputTest : public lanefire::test::EngineTest {
protected:
    Input input{engine};
    // Declared after the Input it feeds, since members are built in order and destroyed in
    // reverse.
    engine::InputDriver drive{input};

    // The key-axis value after `frames` frames of holding, from the documented rate.
    static float Ramp(int frames) {
        // The rate is per second, so it is multiplied by the frame's length. The cap at 1 makes
        // the result usable for holds longer than the ramp itself.
        return std::min(1.0f, frames * Input::kAxisSensitivity * static_cast<float>(kFrame));
    }
};

TEST_F(InputTest, RegistersItselfAsTheEnginesServiceAndLeavesWithIt) {
    EXPECT_EQ(engine.GetService<Input>(), &input);
    {
        // A second one replaces the first while it lives.
        Input other(engine);
        EXPECT_EQ(engine.GetService<Input>(), &other);
    }
    // The first Input is still alive here but does not become the service again: the second one's
    // end leaves the engine with none.
    EXPECT_EQ(engine.GetService<Input>(), nullptr);
}

// One frame of a key script: what is queued before it, what the key reads during it.
struct KeyFrame {
    std::string queued; // 'd' down, 'u' up, in order
    // The expected readings after the step. They are independent of each other: a frame that gets
    // both a late release and a new press has all three true.
    bool held, down, up;
};
// The frames run in order on one key, so each starts from the state the previous one left.
struct KeyCase {
    const char* name;
    std::vector<KeyFrame> frames;
};

TEST_F(InputTest, KeyEdgesLandInTheFrameTheyHappen) {
    // With "du" in one frame, the press is applied and the release is held back, so the frame
    // reads held and down and the next reads up. Without that delay, code looking at the key once
    // per frame would miss a quick tap. When "d" follows, the delayed release and the new press
    // share a frame, and the key ends up held.
    const KeyCase cases[] = {
        {"press, hold, release",
         {{"d", true, true, false},
          {"", true, false, false},
          {"", true, false, false},
          {"u", false, false, true},
          {"", false, false, false}}},
        {"a tap inside one frame is down in it and up in the next",
         {{"du", true, true, false}, {"", false, false, true}, {"", false, false, false}}},
        {"tapped twice in one frame: one press, still released next frame",
         {{"dudu", true, true, false}, {"", false, false, true}}},
        {"released, then pressed in the next frame",
         {{"d", true, true, false}, {"u", false, false, true}, {"d", true, true, false}}},
        {"pressed again in the frame a held-back release lands",
         {{"du", true, true, false}, {"d", true, true, true}, {"", true, false, false}}},
        {"an up without a down and a doubled down are ignored",
         {{"u", false, false, false},
          {"dd", true, true, false},
          {"d", true, false, false},
          {"u", false, false, true}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Step(); // start from a quiet frame: anything left from the last case is released
        int frame = 0;
        for (const KeyFrame& f : c.frames) {
            // The whole string is queued before a single Step, which is what puts several presses
            // and releases into the same frame.
            for (char op : f.queued)
                op == 'd' ? drive.KeyDown(KeyCode::Tab) : drive.KeyUp(KeyCode::Tab);
            Step();
            SCOPED_TRACE("frame " + std::to_string(frame++));
            EXPECT_EQ(input.GetKey(KeyCode::Tab), f.held);
            EXPECT_EQ(input.GetKeyDown(KeyCode::Tab), f.down);
            EXPECT_EQ(input.GetKeyUp(KeyCode::Tab), f.up);
        }
        // Some cases end with the key down. The first of the two steps delivers the release and
        // the second clears its edge; if the key is already up, this release is ignored.
        drive.KeyUp(KeyCode::Tab);
        Step(2);
    }
}

TEST_F(InputTest, EventsQueuedDuringAFrameWaitForTheNext) {
    drive.KeyDown(KeyCode::Space);
    EXPECT_FALSE(input.GetKey(KeyCode::Space)); // queued, not applied
    // The queue can be inspected before the frame runs, and the step below empties it.
    ASSERT_EQ(input.Pending().size(), 1u);
    Step();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input.Pending().empty());
}

TEST_F(InputTest, KeyAxesRampSnapThroughZeroOnReversalAndFallBack) {
    drive.KeyDown(KeyCode::Right);
    Step(10);
    // Compared with a tolerance because the axis adds up a little each frame, while Ramp
    // multiplies once. The raw value skips the ramp and is at full strength already.
    EXPECT_NEAR(input.GetAxis("Horizontal"), Ramp(10), 1e-5);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    // Thirty frames held in total, past the point where the ramp reaches 1.
    Step(20);
    EXPECT_FLOAT_EQ(input.GetAxis(engine::InputAxis::Horizontal), 1.0f); // capped

    // Reversing does not coast through the old direction.
    drive.KeyUp(KeyCode::Right).KeyDown(KeyCode::A);
    Step();
    // The axis drops from 1 to 0 at once and then takes one frame's ramp the other way. Coasting
    // back would have given 1 - Ramp(1), still pointing right.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -Ramp(1), 1e-5);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    Step(4);
    drive.KeyUp(KeyCode::A);
    Step();
    // Five frames out, one frame back: gravity and sensitivity are the same rate.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -Ramp(4), 1e-5);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    // Four frames' worth of ramp is left to undo, so ten steps also show that the fall stops at
    // zero without swinging to the other side.
    Step(10);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);

    // Opposite keys held together cancel; W and Up drive the vertical axis.
    drive.KeyDown(KeyCode::Left).KeyDown(KeyCode::Right).KeyDown(KeyCode::W);
    // One frame is enough here because the raw readings do not ramp.
    Step();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Vertical"), 1.0f);
    ExpectNoErrors();
}

TEST_F(InputTest, TheLeftStickDrivesTheAxesPastItsDeadZone) {
    // The controller has to be announced first, since events from an unknown one are ignored.
    drive.ControllerAdded(7);
    struct Case {
        float stickX, stickY;
        float horizontal, vertical;
    };
    const float d = Input::kStickDeadZone;
    // Past the dead zone the rest of the travel is stretched over 0 to 1, so the axis starts from
    // zero at the edge instead of jumping. With a dead zone of 0.2, for example, a stick at 0.6
    // would read (0.6 - 0.2) / 0.8 = 0.5. Full deflection still gives exactly 1, and the sign is
    // kept.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {d * 0.9f, -d * 0.5f, 0.0f, 0.0f},          // inside the dead zone
        {0.6f, -1.0f, (0.6f - d) / (1 - d), -1.0f}, // rescaled beyond it
        {-1.0f, 1.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        drive.ControllerAxisMove(7, ControllerAxis::LeftX, c.stickX)
            .ControllerAxisMove(7, ControllerAxis::LeftY, c.stickY);
        // A single step per case is enough for the smoothed axis as well, because the ramp applies
        // to keys and not to the stick.
        Step();
        EXPECT_NEAR(input.GetAxisRaw("Horizontal"), c.horizontal, 1e-6) << c.stickX;
        EXPECT_NEAR(input.GetAxis("Horizontal"), c.horizontal, 1e-6) << "the stick is not smoothed";
        EXPECT_NEAR(input.GetAxis("Vertical"), c.vertical, 1e-6) << c.stickY;
    }
    // The key wins where it pushes further than the stick.
    drive.ControllerAxisMove(7, ControllerAxis::LeftX, 0.5f).KeyDown(KeyCode::Left);
    Step();
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(InputTest, AnUnknownAxisReadsZeroWithOneErrorLine) {
    // Right is held so that a lookup ignoring upper and lower case would return something other
    // than zero for "horizontal".
    drive.KeyDown(KeyCode::Right);
    Step();
    EXPECT_EQ(input.GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(input.GetAxisRaw("Sideways"), 0.0f);
    // Two different unknown names were read, through two different calls, yet one line is logged,
    // and it names the first. A bad name polled each frame therefore does not flood the log.
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"horizontal\""), 1u);
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesWithPerFrameDeltas) {
    struct Expect {
        TouchPhase phase;
        // The delta is measured from where the touch was in the previous frame, not from the
        // previous event.
        Vector2 position, delta;
    };
    drive.TouchDown(1, {10, 10});
    Step();
    // Each entry queues its events, and the loop then runs one frame and compares. From (10, 10),
    // moves to (14, 11) and (15, 13) in one frame give a delta of (5, 3), the sum of both and not
    // the last hop of (1, 2). The final lift happens at a new place, so the ended touch still
    // carries a delta of (0, 1).
    const std::vector<std::pair<std::function<void()>, Expect>> script = {
        {[&] {
             drive.TouchMove(1, {14, 11}).TouchMove(1, {15, 13});
         },
         {TouchPhase::Moved, {15, 13}, {5, 3}}},
        {[] {}, {TouchPhase::Stationary, {15, 13}, {0, 0}}},
        {[&] {
             drive.TouchMove(1, {12, 13});
         },
         {TouchPhase::Moved, {12, 13}, {-3, 0}}},
        {[&] {
             drive.TouchUp(1, {12, 14});
         },
         {TouchPhase::Ended, {12, 14}, {0, 1}}},
    };
    // The press was stepped before the script, so its Began phase is checked here and the script
    // starts with the frame after it.
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.Touches()[0].position.x, 10.0f);
    for (std::size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        script[i].first();
        Step();
        const engine::Touch* t = input.FindTouch(1);
        ASSERT_NE(t, nullptr);
        const Expect& e = script[i].second;
        EXPECT_EQ(t->phase, e.phase);
        EXPECT_EQ(t->position.x, e.position.x);
        EXPECT_EQ(t->position.y, e.position.y);
        EXPECT_EQ(t->delta.x, e.delta.x);
        EXPECT_EQ(t->delta.y, e.delta.y);
    }
    Step();
    EXPECT_TRUE(input.Touches().empty()) << "an ended touch is gone the frame after";
}

TEST_F(InputTest, QuickTapsCancelsAndSeveralFingersKeepTheirOwnState) {
    // A tap inside one frame still shows its beginning, then its end.
    drive.TouchDown(3, {1, 1}).TouchUp(3, {2, 1});
    // One that moves in the frame it began is still beginning, at its newest position.
    drive.TouchDown(4, {50, 50}).TouchMove(4, {52, 50});
    Step();
    // Touches are listed in the order they went down: finger 3 first, then finger 4.
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].id, 3);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.Touches()[1].phase, TouchPhase::Began);
    EXPECT_EQ(input.Touches()[1].position.x, 52.0f);
    // Finger 3's lift from the previous frame was held back and lands in this one. Its end
    // position stays at x = 2 from the lift, not 9 from the late move.
    drive.TouchCancel(4).TouchMove(3, {9, 9}); // a move after the lift is ignored
    Step();
    ASSERT_NE(input.FindTouch(3), nullptr);
    EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.FindTouch(3)->position.x, 2.0f);
    EXPECT_EQ(input.FindTouch(4)->phase, TouchPhase::Canceled);
    Step();
    EXPECT_TRUE(input.Touches().empty());

    // A finger id can come back as a new touch after it ended.
    drive.TouchDown(3, {7, 7});
    Step();
    ASSERT_NE(input.FindTouch(3), nullptr);
    EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Began);
}

TEST_F(InputTest, TheLeftMouseButtonIsAlsoATouchAndThePointer) {
    drive.MouseMove({100, 200});
    Step();
    EXPECT_EQ(input.MousePosition().y, 200.0f);
    EXPECT_TRUE(input.Touches().empty()) << "moving with no button is no touch";

    drive.MouseDown(MouseButton::Left, {110, 200});
    Step();
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
    // A press carries a position as well: going from x = 100 to 110 counts as movement although no
    // move event was sent.
    EXPECT_EQ(input.MouseDelta().x, 10.0f);
    const engine::Touch* t = input.FindTouch(Input::kMouseTouchId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);

    drive.MouseMove({120, 190});
    Step();
    t = input.FindTouch(Input::kMouseTouchId);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Moved);
    // From y = 200 down to 190. The mouse's touch gets its delta the same way a finger does.
    EXPECT_EQ(t->delta.y, -10.0f);
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::Left));

    // Both buttons change in one frame: the left release ends the touch while the right press must
    // not start another.
    drive.MouseUp(MouseButton::Left, {120, 190}).MouseDown(MouseButton::Right, {120, 190});
    Step();
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
    EXPECT_EQ(input.FindTouch(Input::kMouseTouchId)->phase, TouchPhase::Ended);
    Step();
    EXPECT_TRUE(input.Touches().empty()) << "the right button makes no touch";

    // With the setting off, the same left press that made a touch earlier in this test makes none.
    input.SetMouseAsTouch(false);
    drive.MouseDown(MouseButton::Left, {1, 1});
    Step();
    EXPECT_TRUE(input.Touches().empty());
}

TEST_F(InputTest, ThePointerOverInterfaceAnswerComesFromTheQuery) {
    EXPECT_FALSE(input.IsPointerOverInterface()) << "no query: never over the interface";
    std::vector<Vector2> asked;
    // The query notes the positions it is asked about, so the test can tell which pointer was
    // used. It holds a reference to a local vector and must not be asked after the test body ends.
    input.SetPointerOverInterfaceQuery([&](Vector2 p) {
        asked.push_back(p);
        return p.y > 500;
    });
    drive.MouseMove({10, 600});
    Step();
    EXPECT_TRUE(input.IsPointerOverInterface());
    // A real finger is the pointer while it is down.
    drive.TouchDown(2, {30, 40});
    Step();
    EXPECT_FALSE(input.IsPointerOverInterface());
    EXPECT_FALSE(input.IsPointerOverInterface(2));
    EXPECT_FALSE(input.IsPointerOverInterface(99)) << "an unknown touch";
    ASSERT_GE(asked.size(), 2u);
    // The first question was about the mouse at x = 10. The second, asked without an id, already
    // used the finger at x = 30.
    EXPECT_EQ(asked[1].x, 30.0f);
}

TEST_F(InputTest, TiltComesFromTheKeysUntilASensorOrInjectionReports) {
    Step();
    EXPECT_FALSE(input.HasTiltSensor());
    EXPECT_EQ(input.Tilt().x, 0.0f);
    EXPECT_EQ(input.Tilt().z, -1.0f); // lying flat
    drive.KeyDown(KeyCode::Left);
    Step();
    // Key tilt arrives in full on the first frame, with no ramp like the one on the key axes.
    EXPECT_FLOAT_EQ(input.Tilt().x, -Input::kKeyTilt);

    // Left stays held from here on, so readings that match the sensor also show that the key's
    // tilt is not added to it.
    drive.Tilt({0.3f, -0.2f, -0.9f});
    Step();
    EXPECT_TRUE(input.HasTiltSensor());
    EXPECT_FLOAT_EQ(input.Tilt().x, 0.3f) << "a sensor overrides the keys";
    EXPECT_FLOAT_EQ(input.Tilt().y, -0.2f);

    // NaN would spread through whatever is computed from the tilt, so the last good reading stays
    // in place.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    drive.Tilt({nan, 0, 0});
    Step();
    EXPECT_FLOAT_EQ(input.Tilt().x, 0.3f) << "a broken reading is dropped";
}

TEST_F(InputTest, BackComesFromEscapeThePhonesBackButtonAndTheController) {
    drive.ControllerAdded(1);
    Step();
    // Three sources for one action, run through the same checks. The controller was added
    // beforehand so that its button counts.
    const std::function<void()> presses[] = {
        [&] { drive.KeyDown(KeyCode::Escape); },
        [&] { drive.KeyDown(KeyCode::Back); },
        [&] { drive.ControllerDown(1, ControllerButton::East); },
    };
    for (const auto& press : presses) {
        press();
        Step();
        EXPECT_TRUE(input.BackPressed());
        // The button is still down in this second frame: the press edge is over, while the held
        // state goes on.
        Step();
        EXPECT_FALSE(input.BackPressed()) << "only in the frame of the press";
        EXPECT_TRUE(input.ActionHeld(InputAction::Back));
        // Releases all three sources whichever one was pressed, since a release of something not
        // held is ignored. This leaves the next source a clean start.
        drive.KeyUp(KeyCode::Escape).KeyUp(KeyCode::Back).ControllerUp(1, ControllerButton::East);
        Step();
        EXPECT_TRUE(input.ActionReleased(InputAction::Back));
    }
    drive.KeyDown(KeyCode::Return);
    Step();
    EXPECT_FALSE(input.BackPressed());
    EXPECT_TRUE(input.ActionPressed(InputAction::Confirm));
}

TEST_F(InputTest, ControllersMergeAndReleaseWhatTheyHeldWhenUnplugged) {
    // Controller 9 is never announced in this test, so its press neither registers a button nor
    // counts as a connection.
    drive.ControllerDown(9, ControllerButton::South); // before it is known: ignored
    Step();
    EXPECT_FALSE(input.ControllerConnected());
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South));

    drive.ControllerAdded(1).ControllerAdded(2);
    drive.ControllerDown(1, ControllerButton::South).ControllerDown(2, ControllerButton::South);
    // Across controllers the strongest trigger wins: 0.25 and 0.75 give a throttle of 0.75, not
    // their sum.
    drive.ControllerAxisMove(1, ControllerAxis::RightTrigger, 0.25f)
        .ControllerAxisMove(2, ControllerAxis::RightTrigger, 0.75f)
        .ControllerAxisMove(2, ControllerAxis::LeftTrigger, 0.5f);
    Step();
    EXPECT_TRUE(input.ControllerConnected());
    EXPECT_TRUE(input.GetControllerButtonDown(ControllerButton::South));
    EXPECT_TRUE(input.ActionPressed(InputAction::Confirm));
    EXPECT_FLOAT_EQ(input.Throttle(), 0.75f);
    EXPECT_FLOAT_EQ(input.Brake(), 0.5f);

    // One of two holding a button lets go: still held.
    drive.ControllerUp(1, ControllerButton::South);
    // A merged button is up only when no controller holds it, so this release makes no edge while
    // controller 2 keeps it down.
    Step();
    EXPECT_TRUE(input.GetControllerButton(ControllerButton::South));
    EXPECT_FALSE(input.GetControllerButtonUp(ControllerButton::South));

    // The other is unplugged while holding it: released, and its triggers are gone.
    drive.ControllerRemoved(2);
    // Removal has to release what was held, because an unplugged controller sends no further
    // events and the button would stay down. Throttle falls back to controller 1's 0.25, and the
    // brake to zero since controller 2 alone was pressing it.
    Step();
    EXPECT_FALSE(input.GetControllerButton(ControllerButton::South));
    EXPECT_TRUE(input.GetControllerButtonUp(ControllerButton::South));
    EXPECT_FLOAT_EQ(input.Throttle(), 0.25f);
    EXPECT_FLOAT_EQ(input.Brake(), 0.0f);

    // The Up and Down keys are full throttle and brake.
    drive.KeyDown(KeyCode::Up).KeyDown(KeyCode::S);
    Step();
    EXPECT_FLOAT_EQ(input.Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(input.Brake(), 1.0f);
}

TEST_F(InputTest, MalformedEventsAreIgnored) {
    using engine::InputEvent;
    using engine::InputEventType;
    const float inf = std::numeric_limits<float>::infinity();
    // Controller 1 is added properly in the middle, so the bad axis 77 and button 300 are refused
    // for their codes and not for an unknown controller. The other bad events have a key, a mouse
    // button or a type outside the known values.
    drive.Event(InputEvent{InputEventType::KeyDown, 9999})
        .Event(InputEvent{InputEventType::MouseDown, 200, 0, 1, 1})
        .Event(InputEvent{InputEventType::ControllerAdded, 0, 1})
        .Event(InputEvent{InputEventType::ControllerAxisMove, 77, 1, 1})
        .Event(InputEvent{InputEventType::ControllerDown, 300, 1})
        .Event(InputEvent{InputEventType::TouchDown, 0, 5, inf, -inf})
        .Event(InputEvent{static_cast<InputEventType>(250), 1, 1});
    Step();
    EXPECT_FALSE(input.GetKey(KeyCode::None));
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
    // Infinite coordinates do not cancel the press: the touch exists, but with a finite position,
    // so they cannot spread into later calculations.
    ASSERT_NE(input.FindTouch(5), nullptr);
    EXPECT_TRUE(std::isfinite(input.FindTouch(5)->position.x));
    // The refused axis event carried a value of 1, which must not end up on the stick's axis.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
}

// Notes the application events it hears, as a profile that saves on pause would.
std::vector<std::string>* g_heard = nullptr;
// Components are created by type without arguments, so the vector is reached through the global
// pointer. That has to point to a live vector whenever an application event can arrive.
class AppListener : public engine::Behaviour {
protected:
    void OnAppPause(bool paused) override { g_heard->push_back(paused ? "pause" : "resume"); }
    void OnAppFocus(bool focused) override { g_heard->push_back(focused ? "focus" : "blur"); }
};
class SystemListener : public engine::EngineSystem {
public:
    // Kept in order of arrival, which lets the test see both the sequence and a repeat that was
    // dropped.
    std::vector<bool> pauses;
    void AppPause(bool paused) override { pauses.push_back(paused); }
};

TEST_F(InputTest, ApplicationEventsReachBehavioursAndSystemsAtTheStartOfTheNextFrame) {
    std::vector<std::string> heard;
    g_heard = &heard;
    Make("Profile").AddComponent<AppListener>();
    // Lives on the test's stack while the engine belongs to the fixture, so it has to be removed
    // before the test body ends or the engine would keep a dangling reference.
    SystemListener system;
    engine.AddSystem(system);
    Step();
    // Five calls become four notices for behaviours: the second pause changes nothing and is
    // dropped. The rest arrive in the order they were queued, all in one frame.
    drive.AppFocus(false).AppPause(true).AppPause(true).AppPause(false).AppFocus(true);
    EXPECT_TRUE(heard.empty());
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_EQ(system.pauses, (std::vector<bool>{true, false})) << "a repeated pause is one pause";
    engine.RemoveSystem(system);
    // Cleared while the vector still exists, because the listening component belongs to the
    // fixture's engine and outlives this local.
    g_heard = nullptr;
}

} // namespace
