// The frame's interface draw list, headless: canvases in order, graphics in hierarchy
// order, colours under groups and cross-fades, mask clipping, what is left out, and the
// list reaching the (null) renderer.

#include "engine/render/renderer.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::Image;
using engine::InterfaceList;
using engine::Rgba8;
using engine::SceneObject;
using engine::Vector2;
using lanefire::test::UiTest;

class UiDrawTest : public UiTest {
protected:
    Image& AddImage(std::string_view name, SceneObject& parent, Vector2 position, Vector2 size,
                    Color color) {
        auto& rt = MakeRect(name, parent, {0.5f, 0.5f}, position, size);
        auto& image = rt.Object().AddComponent<Image>();
        image.color = color;
        return image;
    }
    // The colour of the first corner of quad `q`.
    Rgba8 QuadColor(std::size_t q) const { return ui->DrawList().Vertices()[q * 4].color; }
    float QuadLeft(std::size_t q) const { return ui->DrawList().Vertices()[q * 4].position.x; }
};

TEST_F(UiDrawTest, CanvasesAndGraphicsDrawBottomToTop) {
    auto& high = MakeCanvas("High", 3);
    auto& low = MakeCanvas("Low", -2);
    AddImage("OnHigh", high.Object(), {300, 0}, {10, 10}, Color::Green());
    auto& first = AddImage("First", low.Object(), {100, 0}, {10, 10}, Color::Red());
    AddImage("Child", first.Object(), {0, 0}, {10, 10}, Color::Blue());
    AddImage("Second", low.Object(), {200, 0}, {10, 10}, Color::White());
    ui->Update(1280, 720);
    const InterfaceList& list = ui->DrawList();
    ASSERT_EQ(list.Layers().size(), 2u);
    ASSERT_EQ(list.QuadCount(), 4u);
    // Low canvas first; inside it parents before children, earlier siblings first.
    EXPECT_NEAR(QuadLeft(0), 640 + 100 - 5, 1e-3f);
    EXPECT_NEAR(QuadLeft(1), 640 + 100 + 0 - 5, 1e-3f);
    EXPECT_EQ(QuadColor(1), Color::Blue().ToRgba8());
    EXPECT_NEAR(QuadLeft(2), 640 + 200 - 5, 1e-3f);
    EXPECT_NEAR(QuadLeft(3), 640 + 300 - 5, 1e-3f);
    EXPECT_FALSE(list.Layers()[0].worldSpace);
    EXPECT_EQ(ui->GraphicsDrawn(), 4);
}

TEST_F(UiDrawTest, GroupsAndCrossFadesTintWhatIsDrawn) {
    auto& canvas = MakeCanvas("Canvas");
    auto& panel = MakeRect("Panel", canvas.Object(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& group = panel.Object().AddComponent<engine::CanvasGroup>();
    group.alpha = 0.5f;
    auto& image = AddImage("Image", panel.Object(), {0, 0}, {10, 10}, Color{1, 0.5f, 0, 1});
    ui->Update(1280, 720);
    EXPECT_EQ(QuadColor(0).a, 128);
    EXPECT_EQ(QuadColor(0).g, 128);

    // Fades run on scaled time unless told otherwise.
    group.alpha = 1.0f;
    image.FadeAlphaTo(0.0f, 1.0f, false);
    Step(30);
    EXPECT_NEAR(image.FadeColor().a, 0.5f, 0.02f);
    EXPECT_NEAR(QuadColor(0).a, 128, 5);
    engine.GetTime().SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(image.FadeColor().a, 0.5f, 0.02f);
    image.FadeAlphaTo(1.0f, 0.5f, true);
    Step(15);
    EXPECT_NEAR(image.FadeColor().a, 0.75f, 0.03f);
    Step(30);
    EXPECT_FLOAT_EQ(image.FadeColor().a, 1.0f);
    // A colour fade of no length lands at once and keeps the graphic's own colour.
    image.FadeColorTo(Color{0, 0, 1, 1}, 0.0f, true);
    EXPECT_EQ(image.FadeColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(image.color, (Color{1, 0.5f, 0, 1}));
    Step();
    EXPECT_EQ(QuadColor(0), (Rgba8{0, 0, 0, 255}));
}

TEST_F(UiDrawTest, HiddenGraphicsAreLeftOut) {
    auto& canvas = MakeCanvas("Canvas");
    auto& shown = AddImage("Shown", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    auto& disabled = AddImage("Disabled", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    disabled.SetEnabled(false);
    auto& inactive = AddImage("Inactive", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    inactive.Object().SetActive(false);
    auto& faded = AddImage("Faded", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    faded.Object().AddComponent<engine::CanvasGroup>().alpha = 0.0f;
    auto& empty = AddImage("Empty", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    empty.type = engine::ImageType::Filled;
    empty.fillAmount = 0.0f;
    ui->Update(1280, 720);
    EXPECT_EQ(ui->GraphicsDrawn(), 1);
    EXPECT_EQ(ui->DrawList().QuadCount(), 1u);
    (void)shown;
}

TEST_F(UiDrawTest, MasksClipTheirSubtree) {
    auto& canvas = MakeCanvas("Canvas");
    auto& viewport = MakeRect("Viewport", canvas.Object(), {0.5f, 0.5f}, {0, 0}, {200, 100});
    viewport.Object().AddComponent<engine::RectMask>();
    AddImage("Row", viewport.Object(), {0, 80}, {200, 40}, Color::White());
    AddImage("Outside", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    ui->Update(1280, 720);
    const auto batches = ui->DrawList().Batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_TRUE(batches[0].clipped);
    EXPECT_EQ(batches[0].clip, (engine::Rect{540, 310, 200, 100}));
    EXPECT_FALSE(batches[1].clipped);
}

TEST_F(UiDrawTest, TheNullRendererDrawsTheList) {
    auto renderer = engine::Renderer::CreateNull(engine, {.width = 800, .height = 600});
    auto& canvas = MakeCanvas("Canvas");
    AddImage("A", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    AddImage("B", canvas.Object(), {20, 0}, {10, 10}, Color::White());
    Step();
    EXPECT_EQ(renderer->LastFrameStats().interfaceQuads, 2);
    // The renderer's surface is the screen the canvas fills.
    EXPECT_EQ(ui->ScreenSize(), (Vector2{800, 600}));
    EXPECT_NEAR(QuadLeft(0), 400 - 5, 1e-3f);
}

TEST_F(UiDrawTest, WithoutARendererTheFrameStillLaysOut) {
    auto& canvas = MakeCanvas("Canvas");
    auto& image = AddImage("A", canvas.Object(), {0, 0}, {10, 10}, Color::White());
    Step();
    EXPECT_EQ(ui->DrawList().QuadCount(), 1u);
    image.GetRectTransform()->SetAnchoredPosition({100, 0});
    Step();
    EXPECT_NEAR(QuadLeft(0), 640 + 100 - 5, 1e-3f);
}

} // namespace
