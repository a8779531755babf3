// Hit testing: which graphics lie under a screen point, topmost first, across canvases
// (sorting order, then hierarchy), inside a canvas (later siblings and children on top),
// and what groups, masks, switches and raycast targets change about it.

#include "engine/render/camera.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_mask.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::CanvasGroup;
using engine::Graphic;
using engine::Image;
using engine::SceneObject;
using engine::Vector2;
using lanefire::test::UiTest;

class RaycastTest : public UiTest {
public:
    // Canvas "Top" (order 5) first in the hierarchy with a small popup; canvas "Main"
    // (order 0) with a full-screen back, a panel holding a button, and an overlay after
    // the panel. All of them cover the screen's centre.
    engine::Canvas* top = nullptr;
    engine::Canvas* main = nullptr;
    SceneObject* popup = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* button = nullptr;
    SceneObject* overlay = nullptr;

    void SetUp() override {
        top = &MakeCanvas("Top", 5);
        main = &MakeCanvas("Main", 0);
        popup = &AddImage("Popup", top->Object(), {20, 20});
        auto& back = AddImage("Back", main->Object(), {0, 0});
        auto& backRect = *back.FindComponent<engine::RectTransform>();
        backRect.anchorMin = {0, 0};
        backRect.anchorMax = {1, 1};
        panel = &AddImage("Panel", main->Object(), {400, 300});
        button = &AddImage("Button", *panel, {100, 50});
        overlay = &AddImage("Overlay", main->Object(), {50, 50});
    }

    SceneObject& AddImage(std::string_view name, SceneObject& parent, Vector2 size) {
        auto& rt = MakeRect(name, parent, {0.5f, 0.5f}, {0, 0}, size);
        rt.Object().AddComponent<Image>();
        return rt.Object();
    }

    std::vector<std::string> HitsAt(Vector2 point) {
        std::vector<Graphic*> hits;
        ui->Raycast(point, hits);
        std::vector<std::string> names;
        for (Graphic* g : hits)
            names.push_back(g->Object().Name());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(RaycastTest, TopmostFirstAndWhatTakesGraphicsOut) {
    struct Case {
        const char* name;
        std::function<void(RaycastTest&)> change;
        Names expected;
    };
    const Case cases[] = {
        {"as built", [](RaycastTest&) {}, {"Popup", "Overlay", "Button", "Panel", "Back"}},
        {"higher canvas sorted below",
         [](RaycastTest& t) { t.top->sortingOrder = -1; },
         {"Overlay", "Button", "Panel", "Back", "Popup"}},
        {"equal order: the later canvas in the hierarchy is on top",
         [](RaycastTest& t) { t.top->sortingOrder = 0; },
         {"Overlay", "Button", "Panel", "Back", "Popup"}},
        {"equal order, the popup canvas moved last",
         [](RaycastTest& t) {
             t.top->sortingOrder = 0;
             t.top->Object().GetTransform().SetAsLastSibling();
         },
         {"Popup", "Overlay", "Button", "Panel", "Back"}},
        {"panel moved after the overlay",
         [](RaycastTest& t) { t.panel->GetTransform().SetAsLastSibling(); },
         {"Popup", "Button", "Panel", "Overlay", "Back"}},
        {"a group on the panel lets the pointer through",
         [](RaycastTest& t) { t.panel->AddComponent<CanvasGroup>().blocksRaycasts = false; },
         {"Popup", "Overlay", "Back"}},
        {"a group below it that ignores its parents blocks again",
         [](RaycastTest& t) {
             t.panel->AddComponent<CanvasGroup>().blocksRaycasts = false;
             t.button->AddComponent<CanvasGroup>().ignoreParentGroups = true;
         },
         {"Popup", "Overlay", "Button", "Back"}},
        {"a disabled group changes nothing",
         [](RaycastTest& t) {
             auto& g = t.panel->AddComponent<CanvasGroup>();
             g.blocksRaycasts = false;
             g.SetEnabled(false);
         },
         {"Popup", "Overlay", "Button", "Panel", "Back"}},
        {"not a raycast target",
         [](RaycastTest& t) { t.overlay->FindComponent<Image>()->raycastTarget = false; },
         {"Popup", "Button", "Panel", "Back"}},
        {"disabled graphic",
         [](RaycastTest& t) { t.popup->FindComponent<Image>()->SetEnabled(false); },
         {"Overlay", "Button", "Panel", "Back"}},
        {"inactive object takes its children along",
         [](RaycastTest& t) { t.panel->SetActive(false); },
         {"Popup", "Overlay", "Back"}},
        {"disabled canvas",
         [](RaycastTest& t) { t.top->SetEnabled(false); },
         {"Overlay", "Button", "Panel", "Back"}},
        {"invisible graphics and faded groups still catch the pointer",
         [](RaycastTest& t) {
             t.overlay->FindComponent<Image>()->color.a = 0.0f;
             t.panel->AddComponent<CanvasGroup>().alpha = 0.0f;
         },
         {"Popup", "Overlay", "Button", "Panel", "Back"}},
    };
    for (const Case& c : cases) {
        // A fresh tree for every case.
        engine.Destroy(top->Object());
        engine.Destroy(main->Object());
        SetUp();
        c.change(*this);
        EXPECT_EQ(HitsAt({640, 360}), c.expected) << c.name;
    }
}

TEST_F(RaycastTest, OnlyWhatCoversThePointIsHit) {
    // 30 px right of the centre: outside the popup and the overlay, inside the button.
    EXPECT_EQ(HitsAt({670, 360}), (Names{"Button", "Panel", "Back"}));
    // Off the panel.
    EXPECT_EQ(HitsAt({100, 100}), (Names{"Back"}));
    // Edges are half-open: the button spans [590, 690).
    EXPECT_EQ(HitsAt({689.5f, 360}), (Names{"Button", "Panel", "Back"}));
    EXPECT_EQ(HitsAt({690, 360}), (Names{"Panel", "Back"}));
}

TEST_F(RaycastTest, MaskClipsWhatLiesOutsideIt) {
    panel->AddComponent<engine::RectMask>();
    // The button now straddles the panel's right edge at x = 840.
    button->FindComponent<engine::RectTransform>()->SetAnchoredPosition({200, 0});
    EXPECT_EQ(HitsAt({830, 360}), (Names{"Button", "Panel", "Back"}));
    EXPECT_EQ(HitsAt({850, 360}), (Names{"Back"}));
}

TEST_F(RaycastTest, RotatedWidgetsAreHitByTheirShape) {
    button->GetTransform().SetLocalEulerAngles({0, 0, 90});
    // 100 x 50 turned upright: 40 px above the centre is inside, 40 px right is not.
    EXPECT_EQ(HitsAt({640, 400}), (Names{"Button", "Panel", "Back"}));
    EXPECT_EQ(HitsAt({680, 360}), (Names{"Panel", "Back"}));
}

TEST_F(UiTest, ScreenCanvasesCoverWorldOnesAndNearerWorldOnesCoverFarther) {
    auto& camObject = Make("Camera");
    camObject.AddComponent<engine::Camera>();
    // Two avatars straight ahead, the far one made first and sorted higher: sorting order
    // still wins; equal, the nearer one is on top.
    const auto avatar = [&](std::string_view name, float z, int order) -> Image& {
        auto& o = Make(name);
        o.GetTransform().SetPosition({0, 0, z});
        auto& canvas = o.AddComponent<engine::Canvas>();
        canvas.renderMode = engine::CanvasRenderMode::WorldSpace;
        canvas.sortingOrder = order;
        o.FindComponent<engine::RectTransform>()->sizeDelta = {2, 2};
        auto& rt = MakeRect("Picture", o, {0.5f, 0.5f}, {0, 0}, {2, 2});
        return rt.Object().AddComponent<Image>();
    };
    Image& far = avatar("Far", 20, 1);
    Image& near = avatar("Near", 10, 0);
    auto& hud = MakeCanvas("Hud", -5);
    auto& bar = MakeRect("Bar", hud.Object(), {0.5f, 0.5f}, {0, 0}, {50, 50});
    Image& barImage = bar.Object().AddComponent<Image>();
    std::vector<Graphic*> hits;
    ui->Raycast({640, 360}, hits);
    EXPECT_EQ(hits, (std::vector<Graphic*>{&barImage, &far, &near}));
    far.GetCanvas()->sortingOrder = 0;
    ui->Raycast({640, 360}, hits);
    EXPECT_EQ(hits, (std::vector<Graphic*>{&barImage, &near, &far}));
    // The draw list agrees: world layers far to near, then the screen.
    ui->Update(1280, 720);
    const auto layers = ui->DrawList().Layers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_TRUE(layers[0].worldSpace);
    EXPECT_TRUE(layers[1].worldSpace);
    EXPECT_FALSE(layers[2].worldSpace);
    EXPECT_GT(ui->DrawList().Vertices()[0].position.z, ui->DrawList().Vertices()[4].position.z);
}

TEST_F(UiTest, NestedCanvasOverridingTheSortingDrawsAndHitsAsItsOwnLayer) {
    auto& page = MakeCanvas("Page", 0);
    page.Object().AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& pageBack = MakeRect("Back", page.Object(), {0.5f, 0.5f}, {0, 0}, {400, 400});
    Image& back = pageBack.Object().AddComponent<Image>();
    // The popup sits in the page, moved right, inside the page's groups.
    auto& popupRect = MakeRect("Popup", pageBack.Object(), {0.5f, 0.5f}, {50, 0}, {100, 100});
    auto& popup = popupRect.Object().AddComponent<engine::Canvas>();
    popup.sortingOrder = 10;
    Image& panel = popupRect.Object().AddComponent<Image>();
    auto& hud = MakeCanvas("Hud", 5);
    auto& hudRect = MakeRect("Bar", hud.Object(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    Image& bar = hudRect.Object().AddComponent<Image>();

    std::vector<Graphic*> hits;
    ui->Raycast({690, 360}, hits);
    EXPECT_EQ(hits, (std::vector<Graphic*>{&bar, &panel, &back})) << "drawn in place";

    popup.overrideSorting = true;
    ui->Raycast({690, 360}, hits);
    EXPECT_EQ(hits, (std::vector<Graphic*>{&panel, &bar, &back})) << "sorted on its own";
    ui->Update(1280, 720);
    const auto& list = ui->DrawList();
    ASSERT_EQ(list.Layers().size(), 3u);
    ASSERT_EQ(list.QuadCount(), 3u);
    // Page, then the HUD, then the popup, still placed in the page and faded with it.
    EXPECT_NEAR(list.Vertices()[8].position.x, 640 + 50 - 50, 1e-3f);
    EXPECT_EQ(list.Vertices()[8].color.a, 128);
    EXPECT_EQ(list.Vertices()[4].color.a, 255);

    // Switched off, the popup canvas is part of the page again.
    popup.SetEnabled(false);
    ui->Raycast({690, 360}, hits);
    EXPECT_EQ(hits, (std::vector<Graphic*>{&bar, &panel, &back}));
}

TEST_F(UiTest, ComponentsAddedInAnyOrderOrRemovedTakeEffect) {
    auto& canvas = MakeCanvas("Canvas");
    auto& o = Make("Card", &canvas.Object());
    // The group comes before the rectangle it belongs to, the image after.
    auto& group = o.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.sizeDelta = {100, 100};
    o.AddComponent<Image>();
    std::vector<Graphic*> hits;
    ui->Raycast({640, 360}, hits);
    EXPECT_TRUE(hits.empty());

    engine.Destroy(group);
    ui->Raycast({640, 360}, hits);
    ASSERT_EQ(hits.size(), 1u);

    engine.Destroy(*o.FindComponent<Image>());
    Step(); // the image's memory goes at the end of this frame
    ui->Raycast({640, 360}, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(ui->DrawList().QuadCount(), 0u);

    auto& again = o.AddComponent<Image>();
    Step();
    ui->Raycast({640, 360}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], &again);
    EXPECT_EQ(ui->DrawList().QuadCount(), 1u);
}

TEST_F(UiTest, GroupFunctionsCombineNestedGroups) {
    struct Case {
        const char* name;
        float outerAlpha, innerAlpha;
        bool outerInteractable, innerInteractable;
        bool outerBlocks, innerBlocks;
        bool innerIgnoresParents;
        bool outerEnabled;
        float alpha;
        bool interactable, blocks;
    };
    const Case cases[] = {
        {"alphas multiply", 0.5f, 0.5f, true, true, true, true, false, true, 0.25f, true, true},
        {"either switch off wins", 1, 1, false, true, true, false, false, true, 1, false, false},
        {"ignoring parents", 0.5f, 0.8f, false, true, false, true, true, true, 0.8f, true, true},
        {"disabled outer group", 0.5f, 1, false, true, false, true, false, false, 1, true, true},
        {"alpha beyond one is limited", 3, 0.5f, true, true, true, true, false, true, 0.5f, true,
         true},
    };
    for (const Case& c : cases) {
        auto& outerObject = Make("Outer");
        auto& innerObject = Make("Inner", &outerObject);
        auto& leaf = Make("Leaf", &innerObject);
        auto& outer = outerObject.AddComponent<CanvasGroup>();
        auto& inner = innerObject.AddComponent<CanvasGroup>();
        outer.alpha = c.outerAlpha;
        outer.interactable = c.outerInteractable;
        outer.blocksRaycasts = c.outerBlocks;
        outer.SetEnabled(c.outerEnabled);
        inner.alpha = c.innerAlpha;
        inner.interactable = c.innerInteractable;
        inner.blocksRaycasts = c.innerBlocks;
        inner.ignoreParentGroups = c.innerIgnoresParents;
        EXPECT_NEAR(engine::GroupAlpha(leaf), c.alpha, 1e-6f) << c.name;
        EXPECT_EQ(engine::GroupsInteractable(leaf), c.interactable) << c.name;
        EXPECT_EQ(engine::GroupsBlockRaycasts(leaf), c.blocks) << c.name;
        engine.Destroy(outerObject);
    }
}

} // namespace
