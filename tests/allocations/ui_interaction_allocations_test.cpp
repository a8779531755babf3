// Interaction allocates nothing once warmed up: the mouse sweeping over buttons,
// toggles, a slider and a scroll view, clicking, dragging the view and its inertia, key
// navigation and submits, with handlers wired by method name and in code.

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine::SceneObject;
using engine::Vector2;
using lanefire::alloc::CountDuring;

class Tally : public engine::Component {
public:
    int presses = 0;
    void Pressed() { ++presses; }
    static void Describe(engine::TypeBuilder& b) { b.Message<&Tally::Pressed>("Pressed"); }
};

class UiInteractionAllocationTest : public lanefire::test::EngineTest {
protected:
    SceneObject& Widget(SceneObject& parent, Vector2 at, Vector2 size) {
        SceneObject& o = Make("Widget", &parent);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(at);
        rt.SetSizeDelta(size);
        o.AddComponent<engine::Image>();
        return o;
    }
};

TEST_F(UiInteractionAllocationTest, SteadyFramesAllocateNothing) {
    engine::Input input(engine);
    auto renderer = engine::Renderer::CreateNull(engine);
    auto ui = engine::UiSystem::Create(engine);
    ui->SetScreenSize({1280, 720});
    engine::EventSystem events(engine);
    engine::InputDriver drive(input);

    SceneObject& root = Make("Canvas");
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    auto& tally = root.AddComponent<Tally>();
    int clicks = 0;
    for (int i = 0; i < 20; ++i) {
        auto& b = Widget(root,
                         {20.0f + static_cast<float>(i % 10) * 120.0f,
                          20.0f + static_cast<float>(i / 10) * 80.0f},
                         {100, 60})
                      .AddComponent<engine::Button>();
        engine::UiCall call;
        call.target = &root;
        call.method = "Pressed";
        b.onPress.calls.push_back(call);
        b.onClick.AddListener([&clicks] { ++clicks; });
    }
    for (int i = 0; i < 10; ++i)
        Widget(root, {20.0f + static_cast<float>(i) * 120.0f, 200}, {60, 60})
            .AddComponent<engine::Toggle>();
    auto& slider = Widget(root, {20, 300}, {600, 30}).AddComponent<engine::Slider>();
    SceneObject& view = Widget(root, {700, 300}, {400, 300});
    view.AddComponent<engine::RectMask>();
    SceneObject& content = Widget(view, {0, -900}, {400, 1200});
    for (int i = 0; i < 20; ++i)
        Widget(content, {10, static_cast<float>(i) * 60.0f}, {380, 50})
            .AddComponent<engine::Button>();
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = content.FindComponent<engine::RectTransform>();
    scroll.horizontal = false;

    // One cycle of 120 frames: a sweep with clicks, a slider drag, a flick of the list,
    // then a few keys.
    int frame = 0;
    auto oneFrame = [&] {
        const int f = frame++ % 120;
        if (f < 60) {
            const Vector2 at{30.0f + static_cast<float>(f) * 20.0f,
                             40.0f + static_cast<float>((f / 10) % 2) * 80.0f};
            drive.MouseMove(at);
            if (f % 10 == 0)
                drive.MouseDown(engine::MouseButton::Left, at);
            else if (f % 10 == 1)
                drive.MouseUp(engine::MouseButton::Left, at);
        } else if (f < 80) {
            const Vector2 at{40.0f + static_cast<float>(f - 60) * 25.0f, 315};
            drive.MouseMove(at);
            if (f == 60)
                drive.MouseDown(engine::MouseButton::Left, at);
            else if (f == 79)
                drive.MouseUp(engine::MouseButton::Left, at);
        } else if (f < 100) {
            const Vector2 at{900, 320.0f + static_cast<float>(f - 80) * 12.0f};
            drive.MouseMove(at);
            if (f == 80)
                drive.MouseDown(engine::MouseButton::Left, at);
            else if (f == 95)
                drive.MouseUp(engine::MouseButton::Left, at);
        } else if (f % 4 == 0) {
            drive.KeyDown(f % 8 == 0 ? engine::KeyCode::Right : engine::KeyCode::Return);
        } else if (f % 4 == 1) {
            drive.KeyUp(engine::KeyCode::Right).KeyUp(engine::KeyCode::Return);
        }
        Step();
    };
    for (int i = 0; i < 240; ++i)
        oneFrame();
    const int clicksBefore = clicks;
    const int pressesBefore = tally.presses;
    const std::uint64_t allocations = CountDuring([&] {
        for (int i = 0; i < 240; ++i)
            oneFrame();
    });
    EXPECT_EQ(allocations, 0u);
    // The frames did work: clicks, wired calls, a slider value and a scrolled list.
    EXPECT_GT(clicks, clicksBefore);
    EXPECT_GT(tally.presses, pressesBefore);
    EXPECT_GT(slider.Value(), 0.5f);
    EXPECT_LT(scroll.VerticalNormalizedPosition(), 0.9f);
    ExpectNoErrors();
}

} // namespace
