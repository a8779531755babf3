#pragma once
// A headless interface for interaction tests: input, the interface system and the event
// system on the engine fixture, a 1280 x 720 screen with one canvas whose units are
// pixels, and helpers that place widgets by their screen rectangle.

#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_registration.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_test_driver.hpp"
#include "tests/support/engine_fixture.hpp"

#include <memory>
#include <string_view>

namespace lanefire::test {

class UiInteractionTest : public EngineTest {
protected:
    std::unique_ptr<engine::Input> ownInput;
    std::unique_ptr<engine::UiSystem> ownUi;
    std::unique_ptr<engine::EventSystem> ownEvents;
    engine::Input* input = nullptr;
    engine::EventSystem* events = nullptr;
    std::unique_ptr<engine::UiTestDriver> driver;
    engine::SceneObject* canvas = nullptr;

    UiInteractionTest() {
        // The shared fixture may already bring some of these; make only what is missing.
        input = engine.GetService<engine::Input>();
        if (!input) {
            ownInput = std::make_unique<engine::Input>(engine);
            input = ownInput.get();
        }
        if (!engine.GetService<engine::UiSystem>())
            ownUi = engine::UiSystem::Create(engine);
        engine.GetService<engine::UiSystem>()->SetScreenSize({1280.0f, 720.0f});
        events = engine.GetService<engine::EventSystem>();
        if (!events) {
            ownEvents = std::make_unique<engine::EventSystem>(engine);
            events = ownEvents.get();
        }
        engine::RegisterUiTypes(engine);
        driver = std::make_unique<engine::UiTestDriver>(engine, [this] { Step(); });
        canvas = &Make("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
    }
    ~UiInteractionTest() override {
        // Scenes go before the systems they report to.
        engine.ReplaceScenes("Empty");
        Step();
    }

    engine::UiTestDriver& ui() { return *driver; }
    engine::InputDriver drive() { return engine::InputDriver(*input); }

    /// An object with a RectTransform covering `screen` (pixels from the bottom-left)
    /// under `parent` (the canvas by default), which must itself cover its rectangle from
    /// the canvas's bottom-left corner (as every object these helpers make does).
    engine::SceneObject& MakeRect(std::string_view name, engine::Rect screen,
                                  engine::SceneObject* parent = nullptr) {
        engine::SceneObject* p = parent ? parent : canvas;
        auto& o = Make(name, p);
        auto& rt = o.AddComponent<engine::RectTransform>();
        engine::Vector2 origin;
        if (auto* prt = p->FindComponent<engine::RectTransform>(); prt && p != canvas) {
            const engine::Vector2 corner = prt->LocalToScreen(prt->GetRect().Min());
            origin = corner;
        }
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta({screen.width, screen.height});
        rt.SetAnchoredPosition(engine::Vector2{screen.x, screen.y} - origin);
        return o;
    }
    /// An object with an image (a raycast target) covering `screen`.
    engine::SceneObject& MakeImage(std::string_view name, engine::Rect screen,
                                   engine::SceneObject* parent = nullptr) {
        auto& o = MakeRect(name, screen, parent);
        o.AddComponent<engine::Image>();
        return o;
    }
    /// A button with its image as target graphic, tints set at once (no fade).
    engine::Button& MakeButton(std::string_view name, engine::Rect screen,
                               engine::SceneObject* parent = nullptr) {
        auto& o = MakeImage(name, screen, parent);
        auto& b = o.AddComponent<engine::Button>();
        b.colors.fadeDuration = 0.0f;
        return b;
    }
};

} // namespace lanefire::test
