#pragma once
// A headless engine with the interface system on a fixed screen, and helpers to build
// small widget trees.

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/engine_fixture.hpp"

#include <memory>
#include <string_view>

namespace lanefire::test {

class UiTest : public EngineTest {
protected:
    std::unique_ptr<engine::UiSystem> ui = engine::UiSystem::Create(engine);

    UiTest() { ui->SetScreenSize({1280.0f, 720.0f}); }

    /// A screen-space canvas; with a reference resolution, scaled to it.
    engine::Canvas& MakeCanvas(std::string_view name, int sortingOrder = 0,
                               engine::Vector2 reference = {}, float match = 0.0f) {
        auto& o = Make(name);
        auto& canvas = o.AddComponent<engine::Canvas>();
        canvas.sortingOrder = sortingOrder;
        if (reference.x > 0.0f) {
            auto& scaler = o.AddComponent<engine::CanvasScaler>();
            scaler.referenceResolution = reference;
            scaler.matchWidthOrHeight = match;
        }
        return canvas;
    }

    /// A widget under `parent` with pinned anchors at `anchor`, the pivot there too.
    engine::RectTransform& MakeRect(std::string_view name, engine::SceneObject& parent,
                                    engine::Vector2 anchor, engine::Vector2 position,
                                    engine::Vector2 size) {
        auto& o = Make(name, &parent);
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return rt;
    }

    /// The screen box of a rectangle (min corner and size), from its corners.
    static engine::Rect ScreenBox(const engine::RectTransform& rt) {
        engine::Vector2 c[4];
        rt.GetScreenCorners(c);
        float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
        for (const auto& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return engine::Rect::MinMaxRect(x0, y0, x1, y1);
    }
};

} // namespace lanefire::test
