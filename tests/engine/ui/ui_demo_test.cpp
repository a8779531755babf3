// The showcase screen (assets/scenes/UiDemo.json): it fits, unclipped and without
// overlaps, on a 16:9 screen and on a 20:9 phone, and every widget on it works with no
// display. A GL run draws it at the phone's shape for a look (skipped without GL).

#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/engine/ui/interaction_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Rect;
using engine::Vector2;

using lanefire::test::SourceDir;

Rect ScreenBox(const engine::RectTransform& rt) {
    Vector2 c[4];
    rt.GetScreenCorners(c);
    Vector2 lo = c[0];
    Vector2 hi = c[0];
    for (const Vector2& p : c) {
        lo = Vector2::Min(lo, p);
        hi = Vector2::Max(hi, p);
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// The screen's widgets, each of which must be on the screen and clear of the others.
const char* const kWidgets[] = {"Title", "Subtitle", "Play",   "Garage",  "Options",
                                "Nitro", "Sound",    "Tracks", "Quality", "Hint"};

struct Shape {
    const char* name;
    Vector2 pixels;
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}

class UiDemoTest : public lanefire::test::UiInteractionTest,
                   public ::testing::WithParamInterface<Shape> {
protected:
    engine::Resources assets{SourceDir() / "assets"};

    void SetUp() override {
        engine.GetService<engine::UiSystem>()->SetScreenSize(GetParam().pixels);
        ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(),
                                          SourceDir() / "assets/scenes/UiDemo.json", &assets));
        Step();
    }
    engine::RectTransform& RectOf(std::string_view path) {
        engine::SceneObject* o = engine.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->FindComponent<engine::RectTransform>();
    }
    Rect ScreenRect() const { return {0, 0, GetParam().pixels.x, GetParam().pixels.y}; }
};

TEST_P(UiDemoTest, EverythingFitsTheScreenWithoutOverlapsOrCutText) {
    ExpectNoErrors();
    std::vector<Rect> boxes;
    for (const char* name : kWidgets) {
        const Rect box = ScreenBox(RectOf(std::string("Screen/") + name));
        EXPECT_TRUE(Inside(box, ScreenRect())) << name << " " << box;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_FALSE(box.Overlaps(boxes[i])) << name << " overlaps " << kWidgets[i];
        boxes.push_back(box);
    }
    // Every label has room for its text on one line at its size.
    std::vector<engine::Text*> texts;
    engine.FindComponents(texts);
    ASSERT_GT(texts.size(), 15u);
    for (engine::Text* t : texts) {
        const Vector2 need = t->PreferredSize(0.0f);
        const Vector2 room = t->GetRectTransform()->Size();
        EXPECT_LE(need.x, room.x + 0.5f) << t->Object().Path() << " \"" << t->text << "\"";
        EXPECT_LE(need.y, room.y + 0.5f) << t->Object().Path() << " \"" << t->text << "\"";
        EXPECT_GE(t->fontSize, 16) << t->Object().Path();
    }
    // The fill bar stands at one half.
    auto* nitro = engine.Find("Screen/Nitro/Bar")->FindComponent<engine::Slider>();
    EXPECT_EQ(nitro->Value(), 0.5f);
    const Rect bar = ScreenBox(RectOf("Screen/Nitro/Bar"));
    const Rect fill = ScreenBox(RectOf("Screen/Nitro/Bar/Fill Area/Fill"));
    EXPECT_NEAR(fill.width, bar.width * 0.5f, 0.5f);
}

TEST_P(UiDemoTest, EveryWidgetWorksWithoutADisplay) {
    ASSERT_TRUE(ui().Click("Screen/Play"));
    EXPECT_EQ(events->Selected(), engine.Find("Screen/Play"));

    auto* sound = engine.Find("Screen/Sound")->FindComponent<engine::Toggle>();
    ASSERT_TRUE(ui().Click("Screen/Sound/Label"));
    EXPECT_FALSE(sound->IsOn());

    auto* nitro = engine.Find("Screen/Nitro/Bar")->FindComponent<engine::Slider>();
    const Rect bar = ScreenBox(RectOf("Screen/Nitro/Bar"));
    ui().PressAt({bar.x + bar.width * 0.8f, bar.y + bar.height * 0.5f});
    ui().ReleaseAt(ui().PointerPosition());
    EXPECT_NEAR(nitro->Value(), 0.8f, 0.01f);

    auto* tracks = engine.Find("Screen/Tracks")->FindComponent<engine::ScrollRect>();
    EXPECT_NEAR(tracks->VerticalNormalizedPosition(), 1.0f, 1e-4f) << "starts at the top";
    ASSERT_TRUE(ui().Drag("Screen/Tracks/Viewport/Content/Track 3", {0, 150}, 5));
    Step(120);
    EXPECT_LT(tracks->VerticalNormalizedPosition(), 0.9f);

    // The drop-down's list opens on the screen, over everything, and chooses.
    auto* quality = engine.Find("Screen/Quality")->FindComponent<engine::Dropdown>();
    EXPECT_EQ(quality->captionText->text, "Quality: Medium");
    ASSERT_TRUE(ui().Click("Screen/Quality"));
    ASSERT_TRUE(quality->IsExpanded());
    const Rect list = ScreenBox(RectOf("Screen/Dropdown List"));
    EXPECT_TRUE(Inside(list, ScreenRect())) << list;
    const std::string item = "Screen/Dropdown List/Viewport/Content/Item 2: Quality: High";
    ASSERT_TRUE(ui().Click(item));
    EXPECT_EQ(quality->Value(), 2);
    EXPECT_EQ(quality->captionText->text, "Quality: High");

    // And by keys alone: from the drop-down up the right column, then over to the left.
    ui().Navigate(engine::MoveDirection::Left);
    EXPECT_EQ(events->Selected()->Name(), "Sound");
    ui().Submit();
    EXPECT_TRUE(sound->IsOn());
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Screens, UiDemoTest,
                         ::testing::Values(Shape{"Landscape16x9", {1280, 720}},
                                           Shape{"Phone20x9", {2400, 1080}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drawn for real at a phone's shape: the background, a button and the title's colours
// where the layout puts them; the picture is kept beside the test data for a look.
TEST(UiDemoSceneTest, SceneIsWhatItsGeneratorWrites) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 to run the generator";
    const std::string command =
        "python3 \"" + (SourceDir() / "tools/ui_demo/make_ui_demo.py").string() + "\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(UiDemoGlTest, DrawsOnAPhoneShapedScreen) {
    constexpr int kWidth = 1200;
    constexpr int kHeight = 540;
    lanefire::test::GlTestContext gl(kWidth, kHeight);
    if (!gl.Ok())
        GTEST_SKIP() << gl.Problem();
    engine::LogCapture log;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::RegisterUiTypes(engine);
    auto renderer = engine::Renderer::Create(engine, {kWidth, kHeight, 3});
    ASSERT_TRUE(renderer);
    auto ui = engine::UiSystem::Create(engine);
    engine::Resources assets(SourceDir() / "assets");
    ASSERT_TRUE(engine::LoadSceneFile(engine, engine.ActiveScene(),
                                      SourceDir() / "assets/scenes/UiDemo.json", &assets));
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    }
    std::vector<std::uint8_t> pixels;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer->Capture(pixels, w, h));
    ASSERT_EQ(w, kWidth);
    auto at = [&](Vector2 p) {
        const auto x = static_cast<std::size_t>(p.x);
        const auto y = static_cast<std::size_t>(kHeight - 1 - static_cast<int>(p.y));
        const std::size_t i = (y * kWidth + x) * 4;
        return engine::Rgba8{pixels[i], pixels[i + 1], pixels[i + 2], 255};
    };
    auto middle = [&](std::string_view path) {
        auto* rt = engine.Find(path)->FindComponent<engine::RectTransform>();
        const Rect r = ScreenBox(*rt);
        return Vector2{r.x + r.width * 0.5f, r.y + 4.0f};
    };
    const engine::Rgba8 accent{0xf5, 0xa5, 0x24, 255};
    const engine::Rgba8 night{0x14, 0x1b, 0x2d, 255};
    auto near = [](engine::Rgba8 a, engine::Rgba8 b) {
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    };
    EXPECT_TRUE(near(at(middle("Screen/Play")), accent));
    EXPECT_TRUE(near(at({5, 5}), night));
    EXPECT_TRUE(near(at({kWidth - 5.0f, kHeight / 2.0f}), night));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

    const char* dataDir = std::getenv("LANEFIRE_DATA_DIR");
    const std::filesystem::path out =
        std::filesystem::path(dataDir && *dataDir ? dataDir : ".") / "ui_demo_phone.png";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(renderer->SaveScreenshot(out));

    // The open drop-down list draws over the screen, its chosen item marked.
    engine.Find("Screen/Quality")->FindComponent<engine::Dropdown>()->Show();
    for (int i = 0; i < 2; ++i) {
        clock.Advance(1.0 / 60.0);
        engine.RunFrame();
    }
    ASSERT_TRUE(renderer->Capture(pixels, w, h));
    const engine::Rgba8 panel{0x2c, 0x3a, 0x5c, 255};
    EXPECT_TRUE(
        near(at(middle("Screen/Dropdown List/Viewport/Content/Item 0: Quality: Low")), panel));
    EXPECT_TRUE(renderer->SaveScreenshot(out.parent_path() / "ui_demo_phone_open.png"));
    ui.reset();
    renderer.reset();
}

} // namespace
