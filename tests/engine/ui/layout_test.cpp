// Interface layout: anchors, pivots and size deltas over phone screens from 16:9 to 20:9
// with the canvas scaled on width or height; rotation and scale from the Transform; the
// screen-point queries the pointer code relies on; world-space canvases.

#include "engine/math/quaternion.hpp"
#include "engine/render/camera.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using lanefire::test::UiTest;

// A screen and what a 1920 x 1080 reference layout becomes on it.
struct Screen {
    const char* name;
    Vector2 pixels;
    float match;
    float scale;    // screen pixels per canvas unit
    Vector2 canvas; // the canvas in canvas units
};

const Screen kScreens[] = {
    {"16:9 width", {1280, 720}, 0.0f, 2.0f / 3.0f, {1920, 1080}},
    {"16:9 height", {1280, 720}, 1.0f, 2.0f / 3.0f, {1920, 1080}},
    {"18:9 width", {2160, 1080}, 0.0f, 1.125f, {1920, 960}},
    {"18:9 height", {2160, 1080}, 1.0f, 1.0f, {2160, 1080}},
    {"20:9 width", {2400, 1080}, 0.0f, 1.25f, {1920, 864}},
    {"20:9 height", {2400, 1080}, 1.0f, 1.0f, {2400, 1080}},
    // Halfway in log space: the geometric mean of 1.25 and 1.
    {"20:9 half", {2400, 1080}, 0.5f, 1.118034f, {2146.6254f, 965.9814f}},
};

// A widget and where it must land, as a linear function of the canvas size (W, H):
// min = (kx W + cx, ky H + cy), size = (sw W + dw, sh H + dh), in canvas units.
struct Placement {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    float kx, cx, ky, cy, sw, dw, sh, dh;
};

const Placement kPlacements[] = {
    {"centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     0.5f,
     -100,
     0.5f,
     -50,
     0,
     200,
     0,
     100},
    {"top-right corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-20, -30},
     {200, 100},
     1,
     -220,
     1,
     -130,
     0,
     200,
     0,
     100},
    {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 80}, 0, 20, 0, 10, 1, -40, 0, 80},
    {"inset stretch",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-100, -60},
     0,
     50,
     0,
     30,
     1,
     -100,
     1,
     -60},
    {"left middle, pivot at its left edge",
     {0, 0.5f},
     {0, 0.5f},
     {0, 0.5f},
     {30, 0},
     {120, 60},
     0,
     30,
     0.5f,
     -30,
     0,
     120,
     0,
     60},
    {"off-centre pivot moved",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.25f, 0.75f},
     {40, -10},
     {80, 40},
     0.5f,
     20,
     0.5f,
     -40,
     0,
     80,
     0,
     40},
};

void ExpectBox(const Rect& got, const Rect& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.width, want.width, tolerance) << what;
    EXPECT_NEAR(got.height, want.height, tolerance) << what;
}

TEST_F(UiTest, AnchorsAndPivotsPlaceWidgetsOnEveryPhoneShape) {
    auto& canvas = MakeCanvas("Canvas", 0, {1920, 1080});
    for (const Screen& screen : kScreens) {
        ui->SetScreenSize(screen.pixels);
        canvas.Object().FindComponent<engine::CanvasScaler>()->matchWidthOrHeight = screen.match;
        EXPECT_NEAR(canvas.ScaleFactor(), screen.scale, 1e-4f) << screen.name;
        const float w = screen.canvas.x;
        const float h = screen.canvas.y;
        for (const Placement& p : kPlacements) {
            auto& o = Make(p.name, &canvas.Object());
            auto& rt = o.AddComponent<RectTransform>();
            rt.anchorMin = p.anchorMin;
            rt.anchorMax = p.anchorMax;
            rt.pivot = p.pivot;
            rt.anchoredPosition = p.position;
            rt.sizeDelta = p.sizeDelta;
            const Rect want{(p.kx * w + p.cx) * screen.scale, (p.ky * h + p.cy) * screen.scale,
                            (p.sw * w + p.dw) * screen.scale, (p.sh * h + p.dh) * screen.scale};
            const std::string what = std::string(screen.name) + ", " + p.name;
            ExpectBox(ScreenBox(rt), want, 0.05f, what);
            EXPECT_NEAR(rt.Size().x, p.sw * w + p.dw, 0.01f) << what;
            EXPECT_NEAR(rt.Size().y, p.sh * h + p.dh, 0.01f) << what;
            engine.Destroy(o);
        }
    }
}

TEST_F(UiTest, NestedWidgetsAreLaidOutInTheirParentsRectangle) {
    auto& canvas = MakeCanvas("Canvas", 0, {1920, 1080}, 1.0f);
    ui->SetScreenSize({2400, 1080}); // 2400 x 1080 canvas units at scale 1
    auto& panel = Make("Panel", &canvas.Object()).AddComponent<RectTransform>();
    panel.anchorMin = {0, 0};
    panel.anchorMax = {1, 1};
    panel.sizeDelta = {-100, -60};
    auto& badge = MakeRect("Badge", panel.Object(), {1, 0}, {-10, 10}, {50, 50});
    ExpectBox(ScreenBox(badge), {2400 - 50 - 10 - 50, 30 + 10, 50, 50}, 0.01f, "badge");
    // An inset is measured from the pivot: moving a stretched parent's pivot to its top-left
    // puts the whole 100 x 60 inset right and below, and the badge moves with it.
    panel.SetPivot({0, 1});
    ExpectBox(ScreenBox(badge), {2400 - 100 - 10 - 50, 60 + 10, 50, 50}, 0.01f, "after pivot");
}

TEST_F(UiTest, SetSizeKeepsTheAnchorsStretch) {
    auto& canvas = MakeCanvas("Canvas");
    auto& bar = Make("Bar", &canvas.Object()).AddComponent<RectTransform>();
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.sizeDelta = {-40, 80};
    bar.SetSize({300, 40});
    EXPECT_NEAR(bar.Size().x, 300, 1e-3f);
    EXPECT_NEAR(bar.Size().y, 40, 1e-3f);
    EXPECT_TRUE(bar.LayoutDirty());
    // Larger than its stretch: sizeDelta becomes positive.
    bar.SetSize({2000, 40});
    EXPECT_NEAR(bar.sizeDelta.x, 2000 - 1280, 1e-3f);
}

TEST_F(UiTest, RotationAndScaleComeFromTheTransform) {
    auto& canvas = MakeCanvas("Canvas");
    // A 200 x 20 needle at the centre (640, 360), turned a quarter about its pivot.
    auto& needle = MakeRect("Needle", canvas.Object(), {0.5f, 0.5f}, {0, 0}, {200, 20});
    needle.Object().GetTransform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(needle.ContainsScreenPoint({640, 440}));
    EXPECT_FALSE(needle.ContainsScreenPoint({720, 360}));
    const Rect turned = ScreenBox(needle);
    EXPECT_NEAR(turned.width, 20, 0.01f);
    EXPECT_NEAR(turned.height, 200, 0.01f);

    needle.Object().GetTransform().SetLocalEulerAngles({0, 0, 0});
    needle.Object().GetTransform().SetLocalScale({2, 0.5f, 1});
    EXPECT_TRUE(needle.ContainsScreenPoint({640 + 190, 360}));
    EXPECT_FALSE(needle.ContainsScreenPoint({640, 360 + 7}));

    // Round trip through the widget's own space, off its centre.
    Vector2 local;
    ASSERT_TRUE(needle.ScreenPointToLocal({700, 362}, local));
    const Vector2 back = needle.LocalToScreen(local);
    EXPECT_NEAR(back.x, 700, 1e-3f);
    EXPECT_NEAR(back.y, 362, 1e-3f);

    // Scaled flat, nothing maps back.
    needle.Object().GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(needle.ScreenPointToLocal({640, 360}, local));
    EXPECT_FALSE(needle.ContainsScreenPoint({640, 360}));
}

TEST_F(UiTest, WidgetsMoveToAnotherWidgetsPlace) {
    auto& canvas = MakeCanvas("Canvas", 0, {1920, 1080}); // scale 2/3 on 1280 x 720
    auto& target = MakeRect("Target", canvas.Object(), {1, 1}, {-100, -50}, {40, 40});
    // A coin inside a rotated, scaled, stretched panel flies to the target.
    auto& panel = Make("Panel", &canvas.Object()).AddComponent<RectTransform>();
    panel.anchorMin = {0, 0};
    panel.anchorMax = {0.5f, 0.5f};
    panel.Object().GetTransform().SetLocalEulerAngles({0, 0, 30});
    panel.Object().GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    auto& coin = MakeRect("Coin", panel.Object(), {0.2f, 0.7f}, {5, 5}, {20, 20});
    const engine::Vector3 goal = target.RootPosition();
    EXPECT_NEAR(goal.x, (1920 - 100) * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(goal.y, (1080 - 50) * 2.0f / 3.0f, 1e-3f);
    coin.SetRootPosition(goal);
    EXPECT_NEAR(coin.RootPosition().x, goal.x, 1e-2f);
    EXPECT_NEAR(coin.RootPosition().y, goal.y, 1e-2f);
    EXPECT_TRUE(coin.LayoutDirty());
    // A root canvas stays where its screen puts it.
    auto& root = *canvas.Object().FindComponent<RectTransform>();
    const engine::Vector3 before = root.RootPosition();
    root.SetRootPosition({0, 0, 0});
    EXPECT_EQ(root.RootPosition(), before);
}

TEST_F(UiTest, WorldSpaceCanvasIsHitThroughItsCamera) {
    // The camera at the origin looks along +z; a 2 m x 1 m canvas 10 m ahead, centred.
    auto& camObject = Make("Camera");
    auto& camera = camObject.AddComponent<engine::Camera>();
    auto& o = Make("Avatar");
    auto& canvas = o.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::CanvasRenderMode::WorldSpace;
    canvas.worldCamera = &camera;
    o.GetTransform().SetPosition({0, 0, 10});
    auto& rt = *o.FindComponent<RectTransform>();
    rt.sizeDelta = {2, 1};
    EXPECT_EQ(canvas.EventCamera(), &camera);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
    const engine::Vector3 centre = camera.WorldToScreenPoint({0, 0, 10});
    EXPECT_TRUE(rt.ContainsScreenPoint({centre.x, centre.y}));
    const Vector2 onScreen = rt.LocalToScreen({0, 0});
    EXPECT_NEAR(onScreen.x, centre.x, 0.01f);
    EXPECT_NEAR(onScreen.y, centre.y, 0.01f);
    EXPECT_FALSE(rt.ContainsScreenPoint({centre.x + 300, centre.y}));
    // Behind the camera it is never hit.
    o.GetTransform().SetPosition({0, 0, -10});
    EXPECT_FALSE(rt.ContainsScreenPoint({centre.x, centre.y}));
}

TEST_F(UiTest, ScalerRefusesBadSettingsWithOneLine) {
    auto& canvas = MakeCanvas("Canvas");
    canvas.Object().AddComponent<engine::CanvasScaler>().referenceResolution = {0, 1080};
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
    EXPECT_EQ(log.Errors().size(), 1u);
    auto* scaler = canvas.Object().FindComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1.5f;
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.5f);
}

} // namespace
