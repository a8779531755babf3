// Driving the interface without a pointer: direction keys and the d-pad move the
// selection, Confirm submits, Back cancels.

#include "engine/ui/rect_mask.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::MoveDirection;
using engine::Rect;
using lanefire::test::UiInteractionTest;

// A menu of three rows: Play and Garage side by side on top, Options wide below, and a
// Quit button that is switched off.
class NavigationTest : public UiInteractionTest {
protected:
    NavigationTest() {
        play = &MakeButton("Play", {100, 500, 200, 80});
        garage = &MakeButton("Garage", {400, 500, 200, 80});
        options = &MakeButton("Options", {100, 300, 400, 80});
        quit = &MakeButton("Quit", {100, 100, 200, 80});
        quit->SetInteractable(false);
        for (engine::Button* b : {play, garage, options, quit})
            b->onClick.AddListener([this, b] { clicked.push_back(b->Object().Name()); });
    }
    std::string Selected() const {
        return events->Selected() ? events->Selected()->Name() : "none";
    }
    engine::Button* play = nullptr;
    engine::Button* garage = nullptr;
    engine::Button* options = nullptr;
    engine::Button* quit = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(NavigationTest, DirectionsMoveBetweenNeighboursAndConfirmClicks) {
    // Nothing selected: the first direction picks the top-left button.
    ui().Navigate(MoveDirection::Down);
    EXPECT_EQ(Selected(), "Play");

    struct Move {
        MoveDirection direction;
        const char* expected;
    };
    const Move moves[] = {
        {MoveDirection::Right, "Garage"},
        {MoveDirection::Right, "Garage"}, // nothing further right
        {MoveDirection::Down, "Options"},
        {MoveDirection::Down, "Options"}, // Quit is not interactable
        {MoveDirection::Up, "Play"},      // the nearer of the two above
        {MoveDirection::Left, "Play"},
    };
    for (const Move& m : moves) {
        ui().Navigate(m.direction);
        EXPECT_EQ(Selected(), m.expected) << "moving " << static_cast<int>(m.direction);
    }
    ui().Submit();
    EXPECT_EQ(clicked, std::vector<std::string>{"Play"});
    // The controller's d-pad and South button do the same.
    drive().ControllerAdded(1);
    Step();
    drive().ControllerDown(1, engine::ControllerButton::DpadRight);
    Step();
    drive()
        .ControllerUp(1, engine::ControllerButton::DpadRight)
        .ControllerDown(1, engine::ControllerButton::South);
    Step();
    drive().ControllerUp(1, engine::ControllerButton::South);
    Step();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Play", "Garage"}));
}

TEST_F(NavigationTest, FirstSelectedAndExplicitNeighbours) {
    events->firstSelected = &options->Object();
    ui().Navigate(MoveDirection::Left);
    EXPECT_EQ(Selected(), "Options");

    options->navigation = engine::NavigationMode::Explicit;
    options->selectOnRight = garage;
    options->selectOnUp = nullptr;
    ui().Navigate(MoveDirection::Up);
    EXPECT_EQ(Selected(), "Options");
    ui().Navigate(MoveDirection::Right);
    EXPECT_EQ(Selected(), "Garage");

    garage->navigation = engine::NavigationMode::Vertical;
    ui().Navigate(MoveDirection::Left);
    EXPECT_EQ(Selected(), "Garage");
    ui().Navigate(MoveDirection::Down);
    EXPECT_EQ(Selected(), "Options");
}

TEST_F(NavigationTest, HeldDirectionRepeatsAfterADelay) {
    auto& row2 = MakeButton("Row2", {100, 200, 200, 60});
    (void)row2;
    play->Select();
    // Play, Options, Row2 straight down; held: one move at once, the next after the
    // delay (0.5 s), then every interval (0.1 s).
    drive().KeyDown(engine::KeyCode::Down);
    Step();
    EXPECT_EQ(Selected(), "Options");
    Step(20); // 0.35 s
    EXPECT_EQ(Selected(), "Options");
    Step(12); // past 0.5 s
    EXPECT_EQ(Selected(), "Row2");
    drive().KeyUp(engine::KeyCode::Down);
    Step(60);
    EXPECT_EQ(Selected(), "Row2");
}

// A panel that closes on Back from any of its buttons.
struct CancelProbe : engine::Component, engine::SelectHandler {
    int cancels = 0;
    std::uint32_t HandledSelectEvents() const override { return engine::kCancel; }
    void OnCancel() override { ++cancels; }
};

TEST_F(NavigationTest, BackCancelsTheSelectedObject) {
    auto& panel = MakeRect("Panel", {0, 0, 1280, 720});
    auto& inside = MakeButton("Inside", {800, 100, 200, 80}, &panel);
    auto& handler = panel.AddComponent<CancelProbe>();
    ui().Cancel();
    EXPECT_EQ(handler.cancels, 0) << "nothing selected, nothing cancelled";
    inside.Select();
    ui().Cancel();
    EXPECT_EQ(handler.cancels, 1);
    // Back does not click.
    EXPECT_TRUE(clicked.empty());
}

// A list of eight rows in a view three rows high, at the right of the screen.
TEST_F(UiInteractionTest, KeysScrollTheSelectedRowIntoView) {
    auto& view = MakeImage("View", {800, 300, 300, 180});
    view.AddComponent<engine::RectMask>();
    auto& content = MakeRect("Content", {800, 0, 300, 480}, &view);
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = content.FindComponent<engine::RectTransform>();
    scroll.horizontal = false;
    scroll.SetVerticalNormalizedPosition(1.0f); // the top rows show
    std::vector<engine::Button*> rows;
    for (int i = 0; i < 8; ++i) {
        const float top = 480.0f - static_cast<float>(i) * 60.0f;
        rows.push_back(&MakeButton("Row" + std::to_string(i), {810, top - 55, 280, 50}, &content));
    }
    const engine::Rect shown = rows[0]->ScreenRect();
    EXPECT_GE(shown.y, 300.0f);
    rows[0]->Select();
    for (int i = 1; i < 8; ++i) {
        ui().Navigate(MoveDirection::Down);
        ASSERT_EQ(events->Selected(), &rows[static_cast<std::size_t>(i)]->Object());
        const engine::Rect r = rows[static_cast<std::size_t>(i)]->ScreenRect();
        EXPECT_GE(r.y, 300.0f - 0.01f) << i;
        EXPECT_LE(r.y + r.height, 480.0f + 0.01f) << i;
    }
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.0f, 0.02f);
    for (int i = 0; i < 7; ++i)
        ui().Navigate(MoveDirection::Up);
    EXPECT_EQ(events->Selected(), &rows[0]->Object());
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 0.02f);
}

} // namespace
