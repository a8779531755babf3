// The desktop's driving controls on the player's car: lane orders from keys and a
// controller, the pedals, tilt steering, nitro and slow motion.

#include "game/vehicles/driving_controls.hpp"

#include "game/core/lane_layout.hpp"
#include "tests/game/vehicles/car_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using engine::ControllerAxis;
using engine::ControllerButton;
using engine::InputDriver;
using engine::KeyCode;
using game::GameplayStates;
using game::InputMode;
using game::LaneLayout;
using game::PlayerMovement;
using lanefire::test::CarTest;

constexpr int kPad = 1;

class DrivingControlsTest : public CarTest {
protected:
    PlayerMovement* car = nullptr;

    DrivingControlsTest() {
        SetInputMode(InputMode::Buttons);
        drive.ControllerAdded(kPad);
        car = &MakeCar();
        OnLane(7);
    }

    /// The car on the centre of `lane`, driving at 40 m/s.
    void OnLane(int lane) {
        car->currentLane = car->prevLane = lane;
        Place(*car, LaneLayout::PlayerLaneX(lane), 100.0f, {0.0f, 0.0f, 40.0f});
    }
};

TEST_F(DrivingControlsTest, APressOrdersOneLaneAndAHoldOrdersLaneAfterLane) {
    struct Case {
        const char* name;
        std::function<void(InputDriver&)> down;
        std::function<void(InputDriver&)> up;
        int heldFrames;
        int lane;             // where the car ends up from lane 7...
        bool atLeast = false; // ...or at least how far it gets
    };
    auto key = [](KeyCode k) {
        return std::pair{[k](InputDriver& d) { d.KeyDown(k); },
                         [k](InputDriver& d) { d.KeyUp(k); }};
    };
    auto button = [](ControllerButton b) {
        return std::pair{[b](InputDriver& d) { d.ControllerDown(kPad, b); },
                         [b](InputDriver& d) { d.ControllerUp(kPad, b); }};
    };
    auto stick = [](float x) {
        return std::pair{
            [x](InputDriver& d) { d.ControllerAxisMove(kPad, ControllerAxis::LeftX, x); },
            [](InputDriver& d) { d.ControllerAxisMove(kPad, ControllerAxis::LeftX, 0.0f); }};
    };
    const auto right = key(KeyCode::Right);
    const auto d = key(KeyCode::D);
    const auto a = key(KeyCode::A);
    const auto dpad = button(ControllerButton::DpadRight);
    const auto shoulder = button(ControllerButton::LeftShoulder);
    const auto push = stick(0.9f);
    const Case cases[] = {
        {"a tap inside one frame", right.first, right.second, 0, 8},
        {"a press of a tenth of a second", d.first, d.second, 6, 8},
        {"A to the left", a.first, a.second, 6, 6},
        {"the d-pad", dpad.first, dpad.second, 6, 8},
        {"a shoulder button", shoulder.first, shoulder.second, 6, 6},
        {"the stick", push.first, push.second, 6, 8},
        {"held for a second", right.first, right.second, 50, 10, true},
        {"held for long", right.first, right.second, 200, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnLane(7);
        c.down(drive);
        if (c.heldFrames == 0)
            c.up(drive); // down and up before the next frame
        Frame(c.heldFrames == 0 ? 1 : c.heldFrames);
        if (c.heldFrames != 0)
            c.up(drive);
        Frame(60);
        if (c.atLeast) {
            EXPECT_GE(car->currentLane, c.lane);
        } else {
            EXPECT_EQ(car->currentLane, c.lane);
        }
        EXPECT_FALSE(car->inputLeft);
        EXPECT_FALSE(car->inputRight);
    }
}

TEST_F(DrivingControlsTest, AnOrderWaitsForTheLaneRuleOrIsDroppedWhenItCannotBeTaken) {
    struct Case {
        const char* name;
        int lane, prevLane;
        float x;
        KeyCode key;
        int lane1; // after the tap
    };
    const Case cases[] = {
        // Heading from 7 to 8, still over a metre from lane 8: right waits until the car is
        // on its lane, left turns it back at once.
        {"on between lanes", 8, 7, -0.1f, KeyCode::Right, 9},
        {"back between lanes", 8, 7, -0.1f, KeyCode::Left, 7},
        {"right in the rightmost lane", 14, 14, LaneLayout::PlayerLaneX(14), KeyCode::Right, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car->currentLane = c.lane;
        car->prevLane = c.prevLane;
        Place(*car, c.x, 100.0f, {0.0f, 0.0f, 40.0f});
        drive.Tap(c.key);
        Frame(40);
        EXPECT_EQ(car->currentLane, c.lane1);
        // Nothing of the order is left over for later.
        drive.Tap(KeyCode::Left);
        Frame(40);
        EXPECT_EQ(car->currentLane, c.lane1 - 1);
    }
}

TEST_F(DrivingControlsTest, ThePedalsFollowKeysDpadStickAndTriggers) {
    struct Case {
        const char* name;
        std::function<void(InputDriver&, bool)> press; // down (true) or up (false)
        bool up;                                       // the accelerator, else the brake
    };
    const Case cases[] = {
        {"W", [](InputDriver& d, bool on) { on ? d.KeyDown(KeyCode::W) : d.KeyUp(KeyCode::W); },
         true},
        {"Down arrow",
         [](InputDriver& d, bool on) { on ? d.KeyDown(KeyCode::Down) : d.KeyUp(KeyCode::Down); },
         false},
        {"d-pad up",
         [](InputDriver& d, bool on) {
             on ? d.ControllerDown(kPad, ControllerButton::DpadUp)
                : d.ControllerUp(kPad, ControllerButton::DpadUp);
         },
         true},
        {"stick back",
         [](InputDriver& d, bool on) {
             d.ControllerAxisMove(kPad, ControllerAxis::LeftY, on ? -0.9f : 0.0f);
         },
         false},
        {"right trigger",
         [](InputDriver& d, bool on) {
             d.ControllerAxisMove(kPad, ControllerAxis::RightTrigger, on ? 0.8f : 0.0f);
         },
         true},
        {"left trigger",
         [](InputDriver& d, bool on) {
             d.ControllerAxisMove(kPad, ControllerAxis::LeftTrigger, on ? 0.8f : 0.0f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.press(drive, true);
        Frame(2);
        EXPECT_EQ(car->inputUp, c.up);
        EXPECT_EQ(car->inputDown, !c.up);
        c.press(drive, false);
        Frame(2);
        EXPECT_FALSE(car->inputUp);
        EXPECT_FALSE(car->inputDown);
    }
    // The display's buttons set the flags directly: the controls leave them alone.
    car->inputUp = true;
    Frame(3);
    EXPECT_TRUE(car->inputUp);
}

TEST_F(DrivingControlsTest, TiltSteersInTiltModeAndTheKeysTiltWithoutASensor) {
    SetInputMode(InputMode::Tilt);
    drive.KeyDown(KeyCode::Right); // no sensor: the key tilts the car to the right
    Frame(20);
    EXPECT_TRUE(car->inputRight);
    EXPECT_GT(car->currentLane, 8); // steering held, not one order
    drive.KeyUp(KeyCode::Right);
    OnLane(7);
    drive.Tilt({-0.3f, 0.0f, -0.95f});
    Frame(2);
    EXPECT_TRUE(car->inputLeft);
    EXPECT_FALSE(car->inputRight);
    EXPECT_LT(car->currentLane, 7);
    // Leaving tilt steering lets go of the steering the tilt held.
    SetInputMode(InputMode::Buttons);
    Frame();
    EXPECT_FALSE(car->inputLeft);
}

TEST_F(DrivingControlsTest, NitroAndSlowMotionWorkOnlyWhileRacing) {
    drive.KeyDown(KeyCode::Space);
    Frame(3);
    drive.KeyUp(KeyCode::Space);
    Frame();
    drive.ControllerDown(kPad, ControllerButton::West);
    Frame();
    // Leaving the race lets go of a held control.
    session.state = GameplayStates::Paused;
    Frame();
    EXPECT_EQ(session.nitroPresses, (std::vector<bool>{true, false, true, false}));
    drive.ControllerUp(kPad, ControllerButton::West);

    struct Case {
        const char* name;
        GameplayStates state;
        game::GameMode mode;
        std::vector<bool> writes;
    };
    const Case cases[] = {
        {"racing: a press toggles", GameplayStates::Racing, game::GameMode::Single, {true, false}},
        {"paused", GameplayStates::Paused, game::GameMode::Single, {}},
        {"online", GameplayStates::Racing, game::GameMode::Multi, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.state = c.state;
        session.mode = c.mode;
        session.slowmoWrites.clear();
        session.nitroPresses.clear();
        drive.Tap(KeyCode::LeftShift);
        Frame(2);
        drive.ControllerDown(kPad, ControllerButton::North);
        Frame();
        drive.ControllerUp(kPad, ControllerButton::North);
        Frame();
        drive.KeyDown(KeyCode::Space);
        Frame();
        EXPECT_EQ(session.slowmoWrites, c.writes);
        EXPECT_EQ(session.nitroPresses.size(), c.state == GameplayStates::Racing ? 1u : 0u);
        drive.KeyUp(KeyCode::Space);
        Frame();
    }

    // A car that goes (swapped, hidden) lets go of the nitro it held.
    session.state = GameplayStates::Racing;
    session.nitroPresses.clear();
    drive.KeyDown(KeyCode::Space);
    Frame();
    car->Object().SetActive(false);
    EXPECT_EQ(session.nitroPresses, (std::vector<bool>{true, false}));
}

} // namespace
