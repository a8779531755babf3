// The interface's share of a frame: 300 widgets (40 of them texts) on a 1280 x 720 screen
// with the null renderer, while the mouse sweeps over them and clicks now and then. Each
// iteration is one whole engine frame: input, the event system's raycasts, enter / exit /
// press / click routing, the selectables' tints and cross-fades, layout and the draw
// list. Heap allocations per frame are counted beside the time (the first frames, which
// grow the buffers and the glyph atlas, run before the measurement).
//
// Target: BM_UiFrame/300 under 0.5 ms with 0 allocations.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using lanefire::bench::ReportPerIteration;

using engine::SceneObject;
using engine::Vector2;

SceneObject& Widget(engine::Engine& engine, SceneObject& parent, const char* name, Vector2 at,
                    Vector2 size) {
    SceneObject& o = engine.CreateObject(name, &parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return o;
}

// 100 buttons (40 with a label), 40 toggles (box and check), 20 sliders (track, fill and
// handle) and a scroll view of 19 rows: 260 images and 40 texts.
void BuildScreen(engine::Engine& engine, const engine::AssetRef<engine::Font>& font) {
    SceneObject& root = engine.CreateObject("Canvas");
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    for (int i = 0; i < 100; ++i) {
        const Vector2 at{20.0f + static_cast<float>(i % 10) * 70.0f,
                         20.0f + static_cast<float>(i / 10) * 50.0f};
        SceneObject& b = Widget(engine, root, "Button", at, {64, 44});
        b.AddComponent<engine::Image>();
        b.AddComponent<engine::Button>();
        if (i < 40) {
            SceneObject& label = Widget(engine, b, "Label", {0, 0}, {64, 44});
            auto& text = label.AddComponent<engine::Text>();
            text.font = font;
            text.fontSize = 16;
            text.alignment = engine::TextAnchor::MiddleCenter;
            text.raycastTarget = false;
            text.SetText("Go " + std::to_string(i));
        }
    }
    for (int i = 0; i < 40; ++i) {
        const Vector2 at{730.0f + static_cast<float>(i % 8) * 60.0f,
                         20.0f + static_cast<float>(i / 8) * 50.0f};
        SceneObject& t = Widget(engine, root, "Toggle", at, {44, 44});
        t.AddComponent<engine::Image>();
        SceneObject& check = Widget(engine, t, "Check", {8, 8}, {28, 28});
        auto& checkImage = check.AddComponent<engine::Image>();
        auto& toggle = t.AddComponent<engine::Toggle>();
        toggle.graphic = &checkImage;
    }
    for (int i = 0; i < 20; ++i) {
        const Vector2 at{730.0f + static_cast<float>(i % 2) * 260.0f,
                         300.0f + static_cast<float>(i / 2) * 40.0f};
        SceneObject& s = Widget(engine, root, "Slider", at, {240, 24});
        s.AddComponent<engine::Image>();
        SceneObject& fill = Widget(engine, s, "Fill", {0, 0}, {0, 0});
        fill.AddComponent<engine::Image>().raycastTarget = false;
        SceneObject& handle = Widget(engine, s, "Handle", {0, 0}, {16, 0});
        handle.AddComponent<engine::Image>();
        auto& slider = s.AddComponent<engine::Slider>();
        slider.fillRect = fill.FindComponent<engine::RectTransform>();
        slider.handleRect = handle.FindComponent<engine::RectTransform>();
        slider.SetValue(static_cast<float>(i) / 20.0f);
    }
    SceneObject& view = Widget(engine, root, "View", {20, 520}, {680, 180});
    view.AddComponent<engine::Image>();
    view.AddComponent<engine::RectMask>();
    SceneObject& content = Widget(engine, view, "Content", {0, -380}, {680, 560});
    for (int i = 0; i < 19; ++i)
        Widget(engine, content, "Row", {0, static_cast<float>(i) * 30.0f}, {680, 28})
            .AddComponent<engine::Image>();
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.content = content.FindComponent<engine::RectTransform>();
    scroll.horizontal = false;
}

void BM_UiFrame(benchmark::State& state) {
    if (state.range(0) != 300) {
        state.SkipWithError("the screen is built with 300 widgets");
        return;
    }
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::Input input(engine);
    auto renderer = engine::Renderer::CreateNull(engine);
    auto ui = engine::UiSystem::Create(engine);
    ui->SetScreenSize({1280, 720});
    engine::EventSystem events(engine);
    engine::Resources assets(engine::FindAssetsFolder(""));
    auto font = assets.Load<engine::Font>("fonts/Play-Regular");
    if (!font) {
        state.SkipWithError("fonts/Play-Regular not found");
        return;
    }
    BuildScreen(engine, font);
    engine::InputDriver drive(input);

    // The pointer sweeps the whole screen in 400 frames, clicking every 50th.
    int frame = 0;
    auto oneFrame = [&] {
        const float t = static_cast<float>(frame % 400) / 400.0f;
        const float rows = t * 7.0f; // seven passes up the screen per sweep
        const Vector2 at{10.0f + 1260.0f * t, 10.0f + 700.0f * (rows - std::floor(rows))};
        drive.MouseMove(at);
        if (frame % 50 == 0)
            drive.MouseDown(engine::MouseButton::Left, at);
        else if (frame % 50 == 1)
            drive.MouseUp(engine::MouseButton::Left, at);
        ++frame;
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    };
    // Warm-up: a full sweep grows every buffer and rasterises every glyph.
    for (int i = 0; i < 400; ++i)
        oneFrame();

    std::uint64_t allocations = 0;
    for (auto _ : state)
        allocations += lanefire::alloc::CountDuring(oneFrame);
    ReportPerIteration(state, "allocs_per_frame", allocations);
    state.counters["graphics"] = static_cast<double>(ui->GraphicsDrawn());
    state.counters["quads"] = static_cast<double>(ui->DrawList().Vertices().size() / 4);
}
BENCHMARK(BM_UiFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
