// The interface on the GL renderer through an offscreen GL ES 3 context: a bar filled
// halfway shows half the bar, text is drawn as sharp glyphs, masks cut by scissor, and a
// world-space canvas shows in its camera's view. Checked by the colours of a few pixels.

#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/scene/texture.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace {

using engine::Color;
using engine::Image;
using engine::Vector2;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Pixel {
    int r, g, b;
    friend std::ostream& operator<<(std::ostream& os, const Pixel& p) {
        return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
    }
};

bool Near(const Pixel& p, const Color& c, int tolerance = 6) {
    const engine::Rgba8 e = c.ToRgba8();
    return std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance &&
           std::abs(p.b - e.b) <= tolerance;
}

using lanefire::test::SourceDir;

class UiGlTest : public lanefire::test::EngineTest {
protected:
    lanefire::test::GlTestContext gl{kWidth, kHeight};
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::UiSystem> ui;
    std::vector<std::uint8_t> pixels;
    const Color grey{0.5f, 0.5f, 0.5f, 1.0f};

    void SetUp() override {
        if (!gl.Ok())
            GTEST_SKIP() << gl.Problem();
        renderer = engine::Renderer::Create(engine, {kWidth, kHeight, 3});
        ASSERT_TRUE(renderer);
        ui = engine::UiSystem::Create(engine);
    }
    void TearDown() override {
        ui.reset();
        renderer.reset();
    }

    engine::Canvas& MakeCanvas() { return Make("Canvas").AddComponent<engine::Canvas>(); }
    Image& MakeImage(engine::SceneObject& parent, Vector2 position, Vector2 size, Color color) {
        auto& o = Make("Image", &parent);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        auto& image = o.AddComponent<Image>();
        image.color = color;
        return image;
    }
    void Frame() {
        Step();
        int w = 0;
        int h = 0;
        ASSERT_TRUE(renderer->Capture(pixels, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // The pixel at (x, y) in screen pixels from the bottom-left corner.
    Pixel At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

TEST_F(UiGlTest, BarFilledHalfwayShowsHalfTheBar) {
    auto& canvas = MakeCanvas();
    // A grey track with a green fill over it: 200 x 40 around the centre, x 60..260.
    MakeImage(canvas.Object(), {0, 0}, {200, 40}, grey);
    auto& fill = MakeImage(canvas.Object(), {0, 0}, {200, 40}, Color::White());
    auto texture = std::make_shared<engine::Texture>(
        2, 2,
        std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255});
    fill.sprite = std::make_shared<engine::Sprite>(texture, engine::Rect{0, 0, 2, 2},
                                                   Vector2{0.5f, 0.5f}, engine::Vector4{}, 100.0f);
    fill.type = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.fillAmount = 0.5f;
    Frame();
    for (int x : {62, 100, 157})
        EXPECT_TRUE(Near(At(x, 120), Color::Green())) << x << ": " << At(x, 120);
    for (int x : {163, 220, 257})
        EXPECT_TRUE(Near(At(x, 120), grey)) << x << ": " << At(x, 120);
    // Outside the bar the frame is clear.
    EXPECT_TRUE(Near(At(30, 120), Color::Black())) << At(30, 120);
    EXPECT_TRUE(Near(At(100, 150), Color::Black())) << At(100, 150);
    EXPECT_GT(renderer->LastFrameStats().interfaceQuads, 0);

    const char* dataDir = std::getenv("LANEFIRE_DATA_DIR");
    const std::filesystem::path out =
        std::filesystem::path(dataDir && *dataDir ? dataDir : ".") / "ui_fill_half.png";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(renderer->SaveScreenshot(out));
}

TEST_F(UiGlTest, TextIsDrawnAsSharpGlyphs) {
    engine::Resources testData(SourceDir() / "tests/data/resources");
    auto& canvas = MakeCanvas();
    auto& o = Make("Label", &canvas.Object());
    o.AddComponent<engine::RectTransform>().sizeDelta = {200, 120};
    auto& text = o.AddComponent<engine::Text>();
    // The test font's "A" is a 40 x 70 px square at 100 px per em.
    text.font = testData.Load<engine::Font>("fonts/Tiny");
    ASSERT_TRUE(text.font);
    text.fontSize = 100;
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.SetText("A");
    Frame();
    // The square: 60 px advance centred on x = 160, 10 px in; the baseline 25.5 px
    // below the centre of the line, 54.5 px above which the line starts.
    int lit = 0;
    int soft = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int v = At(x, y).g;
            lit += v > 250;
            soft += v > 5 && v <= 250;
        }
    // A whole-pixel square drawn texel for texel: 2800 full pixels, no blurred edge.
    EXPECT_NEAR(lit, 40 * 70, 40 * 2 + 70 * 2);
    EXPECT_LT(soft, 40 * 2 + 70 * 2);
    EXPECT_TRUE(Near(At(150, 130), Color::White())) << At(150, 130);
    EXPECT_TRUE(Near(At(100, 130), Color::Black())) << At(100, 130);
}

TEST_F(UiGlTest, MaskCutsItsChildren) {
    auto& canvas = MakeCanvas();
    auto& viewport = Make("Viewport", &canvas.Object());
    viewport.AddComponent<engine::RectTransform>().sizeDelta = {100, 100}; // x 110..210
    viewport.AddComponent<engine::RectMask>();
    // A wide red row through the viewport.
    MakeImage(viewport, {0, 0}, {300, 20}, Color::Red());
    Frame();
    EXPECT_TRUE(Near(At(160, 120), Color::Red())) << At(160, 120);
    EXPECT_TRUE(Near(At(205, 120), Color::Red())) << At(205, 120);
    EXPECT_TRUE(Near(At(215, 120), Color::Black())) << At(215, 120);
    EXPECT_TRUE(Near(At(60, 120), Color::Black())) << At(60, 120);
}

TEST_F(UiGlTest, WorldSpaceCanvasShowsInItsCamerasView) {
    auto& camObject = Make("Camera");
    auto& camera = camObject.AddComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClear::SolidColor;
    camera.backgroundColor = Color::Black();
    // A 2 m square canvas 5 m ahead, with a blue image filling it.
    auto& o = Make("Avatar");
    o.GetTransform().SetPosition({0, 0, 5});
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::CanvasRenderMode::WorldSpace;
    o.FindComponent<engine::RectTransform>()->sizeDelta = {2, 2};
    auto& image = MakeImage(o, {0, 0}, {2, 2}, Color::Blue());
    image.GetRectTransform()->anchorMin = {0, 0};
    image.GetRectTransform()->anchorMax = {1, 1};
    image.GetRectTransform()->sizeDelta = {0, 0};
    Frame();
    EXPECT_TRUE(Near(At(160, 120), Color::Blue())) << At(160, 120);
    EXPECT_TRUE(Near(At(5, 5), Color::Black())) << At(5, 5);
}

} // namespace
