#pragma once
// Drives the interface like a player, by object path, with no display: tests, demos and
// headless checks press, click and drag widgets and navigate with keys.
//
//   engine::UiTestDriver ui(engine, [&] { Step(); });
//   ui.Click("Menu/Play");                 // press and release over its middle
//   ui.Drag("Menu/List", {-300, 0});       // a flick to the left
//   ui.Navigate(engine::MoveDirection::Down).Submit();

#include "engine/input/input_driver.hpp"
#include "engine/ui/ui_events.hpp"

#include <functional>
#include <string_view>

namespace engine {

class Engine;
class SceneObject;

/// Queues pointer and key events into the engine's Input and runs frames through
/// `step` (one call: one frame). Pointer actions aim at the middle of the object's
/// rectangle on the screen and refuse, with one error line and false, an object that is
/// missing, inactive, has no rectangle, or is covered there by something that is not
/// part of it (a player could not press it either).
class UiTestDriver {
public:
    using StepFrame = std::function<void()>;

    /// `step` runs one frame; without it, Engine::RunFrame (with no time passing).
    explicit UiTestDriver(Engine& engine, StepFrame step = {});

    /// Uses a touch (id 0) instead of the mouse from now on.
    UiTestDriver& UseTouch(bool touch);

    /// The middle of the object's rectangle on the screen; false (with an error line) when
    /// there is none.
    bool ScreenPoint(std::string_view path, Vector2& out) const;

    /// Press then release over the object: two frames.
    bool Click(std::string_view path);
    /// Press over the object and hold: one frame.
    bool Press(std::string_view path);
    /// Release the held pointer over the object (which need not be the pressed one): one
    /// frame.
    bool Release(std::string_view path);
    /// Press over the object, move by `pixels` in `frames` equal steps (a frame each),
    /// then release unless `release` is false.
    bool Drag(std::string_view path, Vector2 pixels, int frames = 5, bool release = true);

    /// The same at screen points, without checks.
    void ClickAt(Vector2 screen);
    void PressAt(Vector2 screen);
    void MoveTo(Vector2 screen);
    void ReleaseAt(Vector2 screen);

    /// A direction key (arrow), Return or Escape tapped: two frames each.
    UiTestDriver& Navigate(MoveDirection direction);
    UiTestDriver& Submit();
    UiTestDriver& Cancel();

    /// The pointer's last position.
    Vector2 PointerPosition() const { return position_; }

private:
    bool Aim(std::string_view path, Vector2& at) const;
    void TapKey(KeyCode key);
    void Step();

    Engine& engine_;
    StepFrame step_;
    Input* input_ = nullptr;
    Vector2 position_;
    bool touch_ = false;
    bool held_ = false;
};

} // namespace engine
