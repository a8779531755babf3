// The interface allocates nothing once warmed up: 300 widgets (40 of them texts, one a
// clock that changes every frame) laid out, faded, clipped and turned into the draw list
// every frame, with bars filling and a raycast per frame, on the null renderer.

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using lanefire::alloc::CountDuring;

// What a race screen does each frame: a clock ticks, bars fill, a panel fades in and out.
class Animate : public engine::Behaviour {
public:
    engine::Text* clock = nullptr;
    std::vector<engine::Image*> bars;
    engine::Image* fader = nullptr;
    engine::CanvasGroup* group = nullptr;

protected:
    void OnFrame() override {
        const auto frame = GetEngine().GetTime().FrameCount();
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, frame % 100000).ptr;
        clock->SetText(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        for (std::size_t i = 0; i < bars.size(); ++i)
            bars[i]->SetFillAmount(static_cast<float>((frame + i * 7) % 100) / 100.0f);
        if (frame % 20 == 0)
            fader->FadeAlphaTo(frame % 40 == 0 ? 0.0f : 1.0f, 0.25f, false);
        group->alpha = static_cast<float>(frame % 60) / 60.0f;
    }
};

class UiAllocationTest : public lanefire::test::EngineTest {};

TEST_F(UiAllocationTest, SteadyFramesAllocateNothing) {
    const char* dir = std::getenv("LANEFIRE_SOURCE_DIR");
    const std::filesystem::path source =
        dir && *dir ? std::filesystem::path(dir)
                    : std::filesystem::path(__FILE__).parent_path() / "../..";
    engine::Resources assets(source / "assets");
    auto font = assets.Load<engine::Font>("fonts/Play-Regular");
    ASSERT_TRUE(font);
    auto renderer = engine::Renderer::CreateNull(engine);
    auto ui = engine::UiSystem::Create(engine);

    auto& root = Make("Canvas");
    root.AddComponent<engine::Canvas>();
    auto& scaler = root.AddComponent<engine::CanvasScaler>();
    scaler.referenceResolution = {1920, 1080};
    auto& panel = Make("Panel", &root);
    auto& panelRect = panel.AddComponent<engine::RectTransform>();
    panelRect.anchorMin = {0, 0};
    panelRect.anchorMax = {1, 1};
    panel.AddComponent<engine::RectMask>();
    auto& animate = panel.AddComponent<Animate>();
    animate.group = &panel.AddComponent<engine::CanvasGroup>();
    for (int i = 0; i < 300; ++i) {
        auto& o = Make("Widget", &panel);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.anchoredPosition = {static_cast<float>(i % 20) * 90.0f - 900.0f,
                               static_cast<float>(i / 20) * 60.0f - 450.0f};
        rt.sizeDelta = {80, 50};
        if (i % 15 == 0) {
            auto& text = o.AddComponent<engine::Text>();
            text.font = font;
            text.fontSize = 20 + i % 3;
            text.resizeTextForBestFit = i % 2 == 0;
            text.SetText("Lap 3/5 best 1:02.345");
            if (!animate.clock)
                animate.clock = &text;
        } else if (i % 15 < 3 || i % 15 == 7) {
            // 40 texts in all: the rest short labels.
            auto& text = o.AddComponent<engine::Text>();
            text.font = font;
            text.fontSize = 18;
            text.SetText("x2 COMBO");
        } else {
            auto& image = o.AddComponent<engine::Image>();
            if (i % 4 == 0) {
                image.type = engine::ImageType::Filled;
                image.fillMethod =
                    i % 8 == 0 ? engine::FillMethod::Radial360 : engine::FillMethod::Horizontal;
                animate.bars.push_back(&image);
            }
            if (!animate.fader)
                animate.fader = &image;
        }
    }
    std::vector<engine::Graphic*> hits;
    hits.reserve(64);
    // Every glyph of the digits is rasterised during warm-up, as on a real screen.
    Step(120);
    const std::uint64_t allocations = CountDuring([&] {
        for (int i = 0; i < 200; ++i) {
            Step();
            ui->Raycast({640, 360}, hits);
        }
    });
    EXPECT_EQ(allocations, 0u) << "over 200 frames";
    EXPECT_GT(ui->GraphicsDrawn(), 250);
    EXPECT_GT(renderer->LastFrameStats().interfaceQuads, 300);
    ExpectNoErrors();
}

} // namespace
