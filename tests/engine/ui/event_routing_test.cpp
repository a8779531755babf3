// Pointer routing: which object gets presses, releases and clicks, how groups block or
// disable, the pointer-over-interface query and the selected object.

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vector2;
using lanefire::test::UiInteractionTest;

// Counts every handler of a button.
struct ButtonProbe {
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    void Attach(engine::Button& b) {
        b.onClick.AddListener([this] { ++clicks; });
        b.onPress.AddListener([this] { ++presses; });
        b.onRelease.AddListener([this] { ++releases; });
    }
};

constexpr Rect kLeft{100, 100, 200, 80};  // middle (200, 140)
constexpr Rect kRight{600, 100, 200, 80}; // middle (700, 140)
constexpr Vector2 kLeftMiddle{200, 140};
constexpr Vector2 kRightMiddle{700, 140};
constexpr Vector2 kNowhere{1000, 600};

struct ClickCase {
    const char* name;
    Vector2 press;
    Vector2 release;
    bool touch;
    int leftClicks;
    int rightClicks;
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class ClickRouting : public UiInteractionTest, public ::testing::WithParamInterface<ClickCase> {};

// A click needs the press and the release over the same button; the release goes to the
// pressed button wherever it happens.
TEST_P(ClickRouting, ClickOnlyWhenPressAndReleaseAreOverTheSameButton) {
    const ClickCase& c = GetParam();
    auto& left = MakeButton("Left", kLeft);
    auto& right = MakeButton("Right", kRight);
    ButtonProbe l;
    ButtonProbe r;
    l.Attach(left);
    r.Attach(right);
    ui().UseTouch(c.touch);

    ui().PressAt(c.press);
    Step(5); // holding does not repeat anything
    ui().MoveTo(c.release);
    ui().ReleaseAt(c.release);
    Step(3);

    EXPECT_EQ(l.clicks, c.leftClicks);
    EXPECT_EQ(r.clicks, c.rightClicks);
    const bool pressedLeft = c.press.x < 400 && c.press.y < 300;
    const bool pressedRight = c.press.x > 400 && c.press.y < 300;
    EXPECT_EQ(l.presses, pressedLeft ? 1 : 0);
    EXPECT_EQ(l.releases, pressedLeft ? 1 : 0);
    EXPECT_EQ(r.presses, pressedRight ? 1 : 0);
    EXPECT_EQ(r.releases, pressedRight ? 1 : 0);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, ClickRouting,
    ::testing::Values(ClickCase{"MouseSameButton", kLeftMiddle, {260, 120}, false, 1, 0},
                      ClickCase{"TouchSameButton", kRightMiddle, kRightMiddle, true, 0, 1},
                      ClickCase{"ReleasedOnOtherButton", kLeftMiddle, kRightMiddle, false, 0, 0},
                      ClickCase{"ReleasedOnNothing", kLeftMiddle, kNowhere, false, 0, 0},
                      ClickCase{"TouchReleasedOnNothing", kRightMiddle, kNowhere, true, 0, 0},
                      ClickCase{"PressedOnNothing", kNowhere, kLeftMiddle, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiInteractionTest, EachPressAndReleaseClicksOnce) {
    auto& button = MakeButton("Play", kLeft);
    ButtonProbe probe;
    probe.Attach(button);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ui().Click("Canvas/Play"));
    Step(10);
    EXPECT_EQ(probe.clicks, 3);
    EXPECT_EQ(probe.presses, 3);
    EXPECT_EQ(probe.releases, 3);

    // A press and release queued into one frame is still one click, over two frames.
    drive()
        .MouseMove(kLeftMiddle)
        .MouseDown(engine::MouseButton::Left, kLeftMiddle)
        .MouseUp(engine::MouseButton::Left, kLeftMiddle);
    Step(3);
    EXPECT_EQ(probe.clicks, 4);
}

TEST_F(UiInteractionTest, PressOnALabelGoesToTheButtonAroundIt) {
    auto& button = MakeButton("Play", kLeft);
    auto& label = MakeRect("Label", {150, 120, 100, 40}, &button.Object());
    label.AddComponent<engine::Text>().text = "Play";
    ButtonProbe probe;
    probe.Attach(button);
    ASSERT_TRUE(ui().Click("Canvas/Play/Label"));
    EXPECT_EQ(probe.clicks, 1);
    EXPECT_EQ(events->Selected(), &button.Object());
}

TEST_F(UiInteractionTest, TopmostTargetGetsThePressAndGroupsDecide) {
    // Two buttons on the same spot: the later sibling is drawn, and hit, on top.
    auto& under = MakeButton("Under", kLeft);
    auto& over = MakeButton("Over", kLeft);
    ButtonProbe u;
    ButtonProbe o;
    u.Attach(under);
    o.Attach(over);

    ui().ClickAt(kLeftMiddle);
    EXPECT_EQ(o.clicks, 1);
    EXPECT_EQ(u.clicks, 0);

    // A group that is not interactable disables the top button, and still covers the
    // one below: nothing clicks.
    auto& group = over.Object().AddComponent<engine::CanvasGroup>();
    group.interactable = false;
    ui().ClickAt(kLeftMiddle);
    EXPECT_EQ(o.clicks, 1);
    EXPECT_EQ(o.presses, 1);
    EXPECT_EQ(u.clicks, 0);
    EXPECT_FALSE(over.IsInteractable());
    EXPECT_EQ(over.CurrentState(), engine::SelectionState::Disabled);

    // A group that lets raycasts through hands the press to the button below.
    group.blocksRaycasts = false;
    ui().ClickAt(kLeftMiddle);
    EXPECT_EQ(u.clicks, 1);
    EXPECT_EQ(o.clicks, 1);

    // A blocking group further up over both (a modal panel's parent) decides for all.
    group.blocksRaycasts = true;
    group.interactable = true;
    group.ignoreParentGroups = false;
    canvas->AddComponent<engine::CanvasGroup>().interactable = false;
    ui().ClickAt(kLeftMiddle);
    EXPECT_EQ(o.clicks, 1);
    EXPECT_EQ(u.clicks, 1);
    // ... unless the group below ignores the groups above it.
    group.ignoreParentGroups = true;
    ui().ClickAt(kLeftMiddle);
    EXPECT_EQ(o.clicks, 2);
}

TEST_F(UiInteractionTest, NonInteractableButtonCallsNothing) {
    auto& button = MakeButton("Play", kLeft);
    ButtonProbe probe;
    probe.Attach(button);
    button.SetInteractable(false);
    ASSERT_TRUE(ui().Click("Canvas/Play"));
    ui().Submit();
    EXPECT_EQ(probe.clicks + probe.presses + probe.releases, 0);
    EXPECT_EQ(events->Selected(), nullptr);
}

TEST_F(UiInteractionTest, TintsFollowTheButtonState) {
    auto& button = MakeButton("Play", kLeft);
    button.colors.normalColor = {1, 1, 1, 1};
    button.colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    button.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.colors.selectedColor = {0.8f, 0.8f, 1, 1};
    button.colors.disabledColor = {0.3f, 0.3f, 0.3f, 0.5f};
    auto* image = button.Object().FindComponent<engine::Image>();
    auto tint = [&] { return image->FadeColor(); };

    ui().MoveTo(kNowhere);
    EXPECT_EQ(tint(), button.colors.normalColor);
    ui().MoveTo(kLeftMiddle);
    EXPECT_EQ(tint(), button.colors.highlightedColor);
    ui().PressAt(kLeftMiddle);
    EXPECT_EQ(tint(), button.colors.pressedColor);
    // Held and dragged off: no longer shown pressed.
    ui().MoveTo(kNowhere);
    EXPECT_EQ(tint(), button.colors.selectedColor);
    ui().ReleaseAt(kNowhere);
    EXPECT_EQ(tint(), button.colors.selectedColor);
    // A submit from the keyboard shows the press for a moment, then the selection again.
    ui().Submit();
    EXPECT_EQ(tint(), button.colors.pressedColor);
    Step(10);
    EXPECT_EQ(tint(), button.colors.selectedColor);
    button.SetInteractable(false);
    EXPECT_EQ(tint(), button.colors.disabledColor);
}

TEST_F(UiInteractionTest, PointerOverInterfaceQuery) {
    MakeImage("Panel", kLeft);
    auto& see = MakeImage("SeeThrough", kRight);
    see.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
    auto& label = MakeImage("Decoration", {100, 400, 100, 100});
    label.FindComponent<engine::Image>()->raycastTarget = false;

    struct Case {
        Vector2 at;
        bool over;
    };
    const Case cases[] = {
        {kLeftMiddle, true}, {kRightMiddle, false}, {{150, 450}, false}, {kNowhere, false}};
    for (const Case& c : cases) {
        ui().MoveTo(c.at);
        EXPECT_EQ(input->IsPointerOverInterface(), c.over) << c.at.x << "," << c.at.y;
        EXPECT_EQ(events->IsPointerOverInterface(engine::Input::kMouseTouchId), c.over);
    }
    ui().UseTouch(true);
    ui().PressAt(kLeftMiddle);
    EXPECT_TRUE(input->IsPointerOverInterface(0));
    ui().ReleaseAt(kLeftMiddle);
}

TEST_F(UiInteractionTest, SelectedAndLastSelectedTellWhichButtonWasPressed) {
    auto& play = MakeButton("Play", kLeft);
    auto& quit = MakeButton("Quit", kRight);
    std::vector<std::string> seen;
    auto record = [&] { seen.push_back(events->Selected() ? events->Selected()->Name() : "none"); };
    play.onClick.AddListener(record);
    quit.onClick.AddListener(record);

    ASSERT_TRUE(ui().Click("Canvas/Quit"));
    ASSERT_TRUE(ui().Click("Canvas/Play"));
    EXPECT_EQ(seen, (std::vector<std::string>{"Quit", "Play"}));
    EXPECT_TRUE(play.IsSelected());
    EXPECT_FALSE(quit.IsSelected());

    // Pressing empty space clears the selection; the last selected object stays known.
    ui().ClickAt(kNowhere);
    EXPECT_EQ(events->Selected(), nullptr);
    EXPECT_EQ(events->LastSelected(), &play.Object());
    EXPECT_FALSE(play.IsSelected());

    // Hiding the selected button clears the selection too.
    play.Select();
    EXPECT_EQ(events->Selected(), &play.Object());
    play.Object().SetActive(false);
    EXPECT_EQ(events->Selected(), nullptr);
    ExpectNoErrors();
}

TEST_F(UiInteractionTest, AButtonHiddenWhileHeldLetsGo) {
    auto& gas = MakeButton("Gas", kLeft);
    ButtonProbe probe;
    probe.Attach(gas);
    ui().PressAt(kLeftMiddle);
    EXPECT_TRUE(gas.IsHeld());
    gas.Object().SetActive(false);
    EXPECT_EQ(probe.releases, 1);
    ui().ReleaseAt(kLeftMiddle);
    EXPECT_EQ(probe.releases, 1);
    EXPECT_EQ(probe.clicks, 0);
}

TEST_F(UiInteractionTest, TwoFingersHoldTwoButtonsApart) {
    // Gas under one thumb, brake under the other: each finger is its own pointer.
    auto& gas = MakeButton("Gas", kRight);
    auto& brake = MakeButton("Brake", kLeft);
    ButtonProbe g;
    ButtonProbe b;
    g.Attach(gas);
    b.Attach(brake);
    drive().TouchDown(1, kRightMiddle);
    Step();
    drive().TouchDown(2, kLeftMiddle);
    Step();
    EXPECT_TRUE(gas.IsHeld());
    EXPECT_TRUE(brake.IsHeld());
    drive().TouchUp(1, kRightMiddle);
    Step(2);
    EXPECT_FALSE(gas.IsHeld());
    EXPECT_TRUE(brake.IsHeld());
    EXPECT_EQ(g.clicks, 1);
    // A canceled touch (the system took it) releases without a click.
    drive().TouchCancel(2);
    Step(2);
    EXPECT_FALSE(brake.IsHeld());
    EXPECT_EQ(b.releases, 1);
    EXPECT_EQ(b.clicks, 0);
}

TEST_F(UiInteractionTest, DriverRefusesWhatAPlayerCouldNotPress) {
    MakeButton("Play", kLeft);
    MakeImage("Cover", kLeft);
    EXPECT_FALSE(ui().Click("Canvas/Play"));
    EXPECT_FALSE(ui().Click("Canvas/Missing"));
    EXPECT_EQ(log.Errors().size(), 2u);
}

} // namespace
