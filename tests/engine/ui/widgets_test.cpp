// The value widgets under the pointer: toggles and their groups, sliders, scroll bars,
// scroll views and drop-downs.

#include "engine/ui/dropdown.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vector2;
using lanefire::test::UiInteractionTest;

// --- toggles ---

class ToggleTest : public UiInteractionTest {
protected:
    engine::Toggle& MakeToggle(std::string_view name, Rect r, engine::ToggleGroup* group, bool on) {
        auto& o = MakeImage(name, r);
        auto& check = MakeImage("Check", r, &o);
        auto& t = o.AddComponent<engine::Toggle>();
        t.graphic = check.FindComponent<engine::Graphic>();
        t.SetIsOnWithoutNotify(on);
        t.SetGroup(group);
        t.onValueChanged.AddListener(
            [this, name](bool v) { changes.push_back(std::string(name) + (v ? "+" : "-")); });
        return t;
    }
    float CheckAlpha(engine::Toggle& t) { return t.graphic->FadeColor().a; }
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, ClickFlipsAndShowsTheCheck) {
    auto& t = MakeToggle("Sound", {100, 100, 50, 50}, nullptr, false);
    EXPECT_EQ(CheckAlpha(t), 0.0f);
    // A click on the check mark (a child) flips the toggle.
    ASSERT_TRUE(ui().Click("Canvas/Sound/Check"));
    EXPECT_TRUE(t.IsOn());
    EXPECT_EQ(CheckAlpha(t), 1.0f);
    ASSERT_TRUE(ui().Click("Canvas/Sound"));
    EXPECT_FALSE(t.IsOn());
    EXPECT_EQ(CheckAlpha(t), 0.0f);
    t.SetIsOnWithoutNotify(true);
    EXPECT_EQ(CheckAlpha(t), 1.0f);
    EXPECT_EQ(changes, (std::vector<std::string>{"Sound+", "Sound-"}));
}

TEST_F(ToggleTest, GroupKeepsExactlyOneOn) {
    auto& g = Make("Group").AddComponent<engine::ToggleGroup>();
    auto& a = MakeToggle("A", {100, 100, 50, 50}, &g, true);
    auto& b = MakeToggle("B", {200, 100, 50, 50}, &g, false);
    auto& c = MakeToggle("C", {300, 100, 50, 50}, &g, false);
    Step();

    ASSERT_TRUE(ui().Click("Canvas/B"));
    EXPECT_FALSE(a.IsOn());
    EXPECT_TRUE(b.IsOn());
    EXPECT_FALSE(c.IsOn());
    EXPECT_EQ(g.ActiveToggle(), &b);
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));

    // The one that is on cannot be switched off by clicking it again...
    changes.clear();
    ASSERT_TRUE(ui().Click("Canvas/B"));
    EXPECT_TRUE(b.IsOn());
    EXPECT_TRUE(changes.empty());
    // ... unless the group allows none.
    g.allowSwitchOff = true;
    ASSERT_TRUE(ui().Click("Canvas/B"));
    EXPECT_FALSE(g.AnyTogglesOn());

    // Code turning one on turns the others off too.
    c.SetIsOn(true);
    a.SetIsOn(true);
    EXPECT_FALSE(c.IsOn());
    EXPECT_EQ(g.ActiveToggle(), &a);
}

TEST_F(ToggleTest, GroupWithNoneOnTurnsTheFirstOnAtStart) {
    auto& g = Make("Group").AddComponent<engine::ToggleGroup>();
    auto& a = MakeToggle("A", {100, 100, 50, 50}, &g, false);
    auto& b = MakeToggle("B", {200, 100, 50, 50}, &g, false);
    Step();
    EXPECT_TRUE(a.IsOn());
    EXPECT_FALSE(b.IsOn());
}

// --- sliders and scroll bars ---

class SliderTest : public UiInteractionTest {
protected:
    // A 400 x 40 slider from x = 100 to 500, with fill and handle areas as wide.
    engine::Slider& MakeSlider() {
        auto& o = MakeImage("Volume", {100, 100, 400, 40});
        auto& fillArea = MakeRect("Fill Area", {100, 100, 400, 40}, &o);
        auto& fill = MakeImage("Fill", {100, 100, 400, 40}, &fillArea);
        auto& handleArea = MakeRect("Handle Area", {100, 100, 400, 40}, &o);
        auto& handle = MakeImage("Handle", {100, 100, 20, 40}, &handleArea);
        auto& h = handle.FindComponent<engine::RectTransform>()->pivot;
        h = {0.5f, 0.5f};
        handle.FindComponent<engine::RectTransform>()->SetSizeDelta({20, 0});
        handle.FindComponent<engine::RectTransform>()->SetAnchoredPosition({0, 0});
        auto& s = o.AddComponent<engine::Slider>();
        s.fillRect = fill.FindComponent<engine::RectTransform>();
        s.handleRect = handle.FindComponent<engine::RectTransform>();
        s.onValueChanged.AddListener([this](float v) { reported.push_back(v); });
        return s;
    }
    std::vector<float> reported;
};

struct SliderCase {
    const char* name;
    engine::SlideDirection direction;
    float min;
    float max;
    bool whole;
    float pressX;
    float expected;
};

void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << c.name;
}

class SliderPointer : public SliderTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderPointer, PressSetsTheValueUnderThePointer) {
    const SliderCase& c = GetParam();
    auto& s = MakeSlider();
    s.direction = c.direction;
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    s.SetValueWithoutNotify(c.min);
    ui().PressAt({c.pressX, 120});
    EXPECT_NEAR(s.Value(), c.expected, 1e-4f);
    ui().ReleaseAt({c.pressX, 120});
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SliderPointer,
    ::testing::Values(
        SliderCase{"Quarter", engine::SlideDirection::LeftToRight, 0, 1, false, 200, 0.25f},
        SliderCase{"Range", engine::SlideDirection::LeftToRight, 10, 20, false, 400, 17.5f},
        SliderCase{"WholeRoundsToNearest", engine::SlideDirection::LeftToRight, 0, 4, true, 260,
                   2.0f},
        SliderCase{"Reversed", engine::SlideDirection::RightToLeft, 0, 1, false, 200, 0.75f},
        SliderCase{"NearTheEnd", engine::SlideDirection::LeftToRight, 0, 1, false, 499, 0.9975f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SliderTest, DragFollowsThePointerAndStaysInRange) {
    auto& s = MakeSlider();
    ui().PressAt({300, 120});
    EXPECT_NEAR(s.Value(), 0.5f, 1e-4f);
    // The drag starts at once (no threshold) and runs past the end.
    ui().MoveTo({304, 120});
    EXPECT_NEAR(s.Value(), 0.51f, 1e-4f);
    ui().MoveTo({900, 120});
    EXPECT_EQ(s.Value(), 1.0f);
    ui().MoveTo({-50, 120});
    EXPECT_EQ(s.Value(), 0.0f);
    ui().ReleaseAt({-50, 120});
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported.back(), 0.0f);

    // The fill spans to the value; the handle sits on it.
    s.SetValue(0.25f);
    EXPECT_EQ(s.fillRect->anchorMax.x, 0.25f);
    EXPECT_EQ(s.fillRect->anchorMin.x, 0.0f);
    EXPECT_EQ(s.handleRect->anchorMin.x, 0.25f);
    Vector2 handleMiddle = s.handleRect->LocalToScreen(s.handleRect->GetRect().Center());
    EXPECT_NEAR(handleMiddle.x, 200.0f, 1e-3f);
}

TEST_F(SliderTest, GrabbingTheHandleKeepsItsOffset) {
    auto& s = MakeSlider();
    s.SetValue(0.5f); // handle middle at x = 300, 20 wide
    ui().PressAt({305, 120});
    EXPECT_EQ(s.Value(), 0.5f);
    ui().MoveTo({345, 120});
    EXPECT_NEAR(s.Value(), 0.6f, 1e-4f);
    ui().ReleaseAt({345, 120});
}

TEST_F(SliderTest, KeysStepAlongItsAxisAndNavigateAcross) {
    auto& s = MakeSlider();
    auto& below = MakeButton("Below", {100, 20, 400, 40});
    s.SetValue(0.5f);
    s.Select();
    ui().Navigate(engine::MoveDirection::Right);
    EXPECT_NEAR(s.Value(), 0.6f, 1e-4f);
    ui().Navigate(engine::MoveDirection::Left).Navigate(engine::MoveDirection::Left);
    EXPECT_NEAR(s.Value(), 0.4f, 1e-4f);
    ui().Navigate(engine::MoveDirection::Down);
    EXPECT_EQ(events->Selected(), &below.Object());
}

class ScrollbarTest : public UiInteractionTest {
protected:
    // A vertical bar from y = 100 to 500 at x 600..620, handle a quarter long.
    engine::Scrollbar& MakeBar() {
        auto& o = MakeImage("Bar", {600, 100, 20, 400});
        auto& area = MakeRect("Sliding Area", {600, 100, 20, 400}, &o);
        auto& handle = MakeImage("Handle", {600, 100, 20, 100}, &area);
        auto& b = o.AddComponent<engine::Scrollbar>();
        b.direction = engine::SlideDirection::BottomToTop;
        b.handleRect = handle.FindComponent<engine::RectTransform>();
        b.handleRect->SetSizeDelta({0, 0});
        b.SetSize(0.25f);
        b.SetValueWithoutNotify(0.0f);
        return b;
    }
};

TEST_F(ScrollbarTest, TrackPressCentresTheHandleAndDragKeepsTheGrab) {
    auto& b = MakeBar();
    // The handle's middle can travel from y = 150 to 450; 300 is halfway.
    ui().PressAt({610, 300});
    EXPECT_NEAR(b.Value(), 0.5f, 1e-4f);
    ui().MoveTo({610, 375});
    EXPECT_NEAR(b.Value(), 0.75f, 1e-4f);
    ui().MoveTo({610, 700});
    EXPECT_EQ(b.Value(), 1.0f);
    ui().ReleaseAt({610, 700});

    // Grabbing the handle away from its middle does not make it jump.
    b.SetValue(0.0f); // handle spans 100..200
    ui().PressAt({610, 190});
    EXPECT_EQ(b.Value(), 0.0f);
    ui().MoveTo({610, 220});
    EXPECT_NEAR(b.Value(), 0.1f, 1e-4f);
    ui().ReleaseAt({610, 220});

    // Steps snap the value.
    b.numberOfSteps = 3;
    b.SetValue(0.3f);
    EXPECT_EQ(b.Value(), 0.5f);
    EXPECT_NEAR(b.handleRect->anchorMin.y, 0.375f, 1e-5f);
    EXPECT_NEAR(b.handleRect->anchorMax.y, 0.625f, 1e-5f);
}

// --- scroll views ---

class ScrollViewTest : public UiInteractionTest {
protected:
    // A 400 x 200 viewport at (100, 100) over content 1600 wide, left ends aligned; a
    // button in the content's first 200 pixels.
    engine::ScrollRect& MakeView(engine::ScrollMovement movement) {
        auto& view = MakeImage("View", {100, 100, 400, 200});
        view.AddComponent<engine::RectMask>();
        auto& content = MakeRect("Content", {100, 100, 1600, 200}, &view);
        content.FindComponent<engine::RectTransform>()->SetPivot({0, 0});
        button = &MakeButton("Item", {120, 150, 160, 100}, &content);
        button->onClick.AddListener([this] { ++itemClicks; });
        auto& s = view.AddComponent<engine::ScrollRect>();
        s.content = content.FindComponent<engine::RectTransform>();
        s.vertical = false;
        s.movementType = movement;
        return s;
    }
    float ContentX(engine::ScrollRect& s) { return s.content->anchoredPosition.x; }
    engine::Button* button = nullptr;
    int itemClicks = 0;
};

TEST_F(ScrollViewTest, DragMovesTheContentAndTakesTheClickFromTheButton) {
    auto& s = MakeView(engine::ScrollMovement::Clamped);
    s.inertia = false;
    ASSERT_TRUE(ui().Drag("Canvas/View/Content/Item", {-300, 0}, 6));
    // The content follows the pointer from where it was pressed.
    EXPECT_NEAR(ContentX(s), -300.0f, 1e-3f);
    EXPECT_EQ(itemClicks, 0);
    EXPECT_NEAR(s.HorizontalNormalizedPosition(), 0.25f, 1e-4f);

    // Clamped: dragging far right stops at the left end.
    ui().PressAt({300, 200});
    ui().MoveTo({1200, 200});
    ui().ReleaseAt({1200, 200});
    EXPECT_EQ(ContentX(s), 0.0f);
    EXPECT_EQ(s.HorizontalNormalizedPosition(), 0.0f);

    // A small movement (under the threshold) is still a click.
    ui().PressAt({200, 200});
    ui().MoveTo({204, 200});
    ui().ReleaseAt({204, 200});
    EXPECT_EQ(itemClicks, 1);
}

TEST_F(ScrollViewTest, FlickKeepsMovingThenStops) {
    auto& s = MakeView(engine::ScrollMovement::Clamped);
    s.SetHorizontalNormalizedPosition(1.0f);
    EXPECT_NEAR(ContentX(s), -1200.0f, 1e-3f);
    // A fast flick to the right from the right end, released while moving.
    ui().PressAt({450, 200});
    for (int i = 1; i <= 6; ++i)
        ui().MoveTo({450.0f - 20.0f + 40.0f * static_cast<float>(i), 200});
    ui().ReleaseAt({450 - 20 + 240, 200});
    const float atRelease = ContentX(s);
    EXPECT_GT(s.Velocity().x, 100.0f);
    Step(30);
    const float later = ContentX(s);
    EXPECT_GT(later, atRelease + 20.0f) << "inertia carries the content on";
    Step(600);
    EXPECT_EQ(s.Velocity().x, 0.0f);
    const float rest = ContentX(s);
    Step(10);
    EXPECT_EQ(ContentX(s), rest);
    EXPECT_LE(rest, 0.0f);
}

TEST_F(ScrollViewTest, ElasticOvershootSpringsBack) {
    auto& s = MakeView(engine::ScrollMovement::Elastic);
    ui().PressAt({300, 200});
    ui().MoveTo({500, 200});
    ui().MoveTo({700, 200});
    // Pulled 400 pixels past the left end, it shows less than that.
    EXPECT_GT(ContentX(s), 0.0f);
    EXPECT_LT(ContentX(s), 390.0f);
    ui().ReleaseAt({700, 200});
    Step(120);
    EXPECT_NEAR(ContentX(s), 0.0f, 0.5f);
    EXPECT_NEAR(s.HorizontalNormalizedPosition(), 0.0f, 1e-3f);
}

TEST_F(ScrollViewTest, NormalizedPositionAndScrollbarAgree) {
    auto& s = MakeView(engine::ScrollMovement::Clamped);
    auto& barObject = MakeImage("Bar", {100, 60, 400, 20});
    auto& handle = MakeImage("Handle", {100, 60, 100, 20}, &barObject);
    auto& bar = barObject.AddComponent<engine::Scrollbar>();
    bar.handleRect = handle.FindComponent<engine::RectTransform>();
    bar.handleRect->SetSizeDelta({0, 0});
    s.Object().SetActive(false);
    s.horizontalScrollbar = &bar;
    s.Object().SetActive(true);

    EXPECT_NEAR(bar.size, 400.0f / 1600.0f, 1e-5f);
    s.SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(ContentX(s), -600.0f, 1e-3f);
    EXPECT_NEAR(bar.Value(), 0.5f, 1e-5f);
    // Driving the bar moves the content.
    bar.SetValue(1.0f);
    EXPECT_NEAR(ContentX(s), -1200.0f, 1e-3f);
    EXPECT_NEAR(s.HorizontalNormalizedPosition(), 1.0f, 1e-5f);
    // The wheel over the view scrolls it by the sensitivity per notch.
    ui().MoveTo({300, 200});
    drive().MouseWheel(2);
    Step();
    EXPECT_NEAR(ContentX(s), -1200.0f + 2 * s.scrollSensitivity, 1e-3f);
    // Content no wider than the view is brought back to its left end, and reads 0.
    s.content->SetSizeDelta({300, 200});
    Step();
    EXPECT_EQ(ContentX(s), 0.0f);
    EXPECT_EQ(s.HorizontalNormalizedPosition(), 0.0f);
}

// --- drop-downs ---

class DropdownTest : public UiInteractionTest {
protected:
    // A drop-down at (100, 500) 300 x 40; its template (a list 300 x 120 just below it)
    // holds a viewport, a content and one 40-high item with a label.
    engine::Dropdown& MakeDropdown() {
        auto& o = MakeImage("Quality", {100, 500, 300, 40});
        auto& caption = MakeRect("Label", {110, 500, 280, 40}, &o);
        caption.AddComponent<engine::Text>();
        auto& templ = MakeImage("Template", {100, 380, 300, 120}, &o);
        auto& viewport = MakeRect("Viewport", {100, 380, 300, 120}, &templ);
        viewport.AddComponent<engine::RectMask>();
        auto& content = MakeRect("Content", {100, 380, 300, 120}, &viewport);
        auto& item = MakeImage("Item", {100, 460, 300, 40}, &content);
        auto& label = MakeRect("Item Label", {110, 460, 280, 40}, &item);
        label.AddComponent<engine::Text>();
        item.AddComponent<engine::Toggle>().colors.fadeDuration = 0.0f;
        auto& scroll = templ.AddComponent<engine::ScrollRect>();
        scroll.content = content.FindComponent<engine::RectTransform>();
        scroll.viewport = viewport.FindComponent<engine::RectTransform>();
        scroll.horizontal = false;

        auto& d = o.AddComponent<engine::Dropdown>();
        d.colors.fadeDuration = 0.0f;
        d.listTemplate = templ.FindComponent<engine::RectTransform>();
        d.captionText = caption.FindComponent<engine::Text>();
        d.itemText = label.FindComponent<engine::Text>();
        d.AddOption("Low");
        d.AddOption("Medium");
        d.AddOption("High");
        // The template is only a pattern.
        o.SetActive(false);
        o.SetActive(true);
        d.onValueChanged.AddListener([this](int v) { chosen.push_back(v); });
        return d;
    }
    std::string ItemLabel(engine::Dropdown& d, std::size_t i) {
        return d.Items()[i]->Object().FindComponentBelow<engine::Text>()->text;
    }
    std::vector<int> chosen;
};

TEST_F(DropdownTest, ClickOpensTheListAndAnItemChooses) {
    auto& d = MakeDropdown();
    EXPECT_EQ(d.captionText->text, "Low");
    EXPECT_FALSE(engine.Find("Canvas/Quality/Template"));

    ASSERT_TRUE(ui().Click("Canvas/Quality"));
    ASSERT_TRUE(d.IsExpanded());
    ASSERT_EQ(d.Items().size(), 3u);
    EXPECT_EQ(ItemLabel(d, 0), "Low");
    EXPECT_EQ(ItemLabel(d, 2), "High");
    EXPECT_TRUE(d.Items()[0]->IsOn());
    EXPECT_FALSE(d.Items()[1]->IsOn());
    // Items stack downwards from the template's item.
    Vector2 second;
    ASSERT_TRUE(ui().ScreenPoint("Canvas/Dropdown List/Viewport/Content/Item 1: Medium", second));
    EXPECT_NEAR(second.y, 440.0f, 1e-3f);
    EXPECT_EQ(events->Selected(), &d.Items()[0]->Object());

    ASSERT_TRUE(ui().Click("Canvas/Dropdown List/Viewport/Content/Item 2: High"));
    EXPECT_EQ(d.Value(), 2);
    EXPECT_EQ(d.captionText->text, "High");
    EXPECT_EQ(chosen, std::vector<int>{2});
    Step();
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_FALSE(engine.Find("Canvas/Dropdown List"));
    EXPECT_EQ(events->Selected(), &d.Object());
    ExpectNoErrors();
}

TEST_F(DropdownTest, PressingOutsideOrBackClosesWithoutAChange) {
    auto& d = MakeDropdown();
    auto& other = MakeButton("Other", {800, 100, 200, 80});
    int otherClicks = 0;
    other.onClick.AddListener([&] { ++otherClicks; });

    ASSERT_TRUE(ui().Click("Canvas/Quality"));
    ASSERT_TRUE(d.IsExpanded());
    // The blocker takes the press: the button under it is not clicked.
    ui().ClickAt({900, 140});
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(otherClicks, 0);

    // Keyboard: submit opens, down moves to the next item, back closes unchanged.
    d.Select();
    ui().Submit();
    ASSERT_TRUE(d.IsExpanded());
    ui().Navigate(engine::MoveDirection::Down);
    EXPECT_EQ(events->Selected(), &d.Items()[1]->Object());
    ui().Cancel();
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(events->Selected(), &d.Object());
    // ... and submit on an item chooses it.
    ui().Submit().Navigate(engine::MoveDirection::Down).Submit();
    EXPECT_EQ(d.Value(), 1);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_FALSE(d.IsExpanded());
}

TEST_F(DropdownTest, ValueIsLimitedToTheOptions) {
    auto& d = MakeDropdown();
    d.SetValue(7);
    EXPECT_EQ(d.Value(), 2);
    d.SetValue(-3);
    EXPECT_EQ(d.Value(), 0);
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
    d.ClearOptions();
    EXPECT_EQ(d.captionText->text, "");
}

} // namespace
