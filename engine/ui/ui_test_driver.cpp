#include "engine/ui/ui_test_driver.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

#include <vector>

namespace engine {

UiTestDriver::UiTestDriver(Engine& engine, StepFrame step)
    : engine_(engine)
    , step_(std::move(step))
    , input_(engine.GetService<Input>()) {
    if (!input_)
        log::Error("UiTestDriver: the engine has no Input service");
}

UiTestDriver& UiTestDriver::UseTouch(bool touch) {
    touch_ = touch;
    return *this;
}

void UiTestDriver::Step() {
    if (step_)
        step_();
    else
        engine_.RunFrame();
}

bool UiTestDriver::ScreenPoint(std::string_view path, Vector2& out) const {
    SceneObject* object = engine_.Find(path);
    if (!object) {
        log::Error("UiTestDriver: no active object \"{}\"", path);
        return false;
    }
    const auto* rect = object->FindComponent<RectTransform>();
    if (!rect) {
        log::Error("UiTestDriver: \"{}\" has no RectTransform", path);
        return false;
    }
    out = rect->LocalToScreen(rect->GetRect().Center());
    return true;
}

bool UiTestDriver::Aim(std::string_view path, Vector2& at) const {
    if (!input_ || !ScreenPoint(path, at))
        return false;
    SceneObject* object = engine_.Find(path);
    const UiSystem* ui = engine_.GetService<UiSystem>();
    if (!ui) {
        log::Error("UiTestDriver: the engine has no UiSystem");
        return false;
    }
    std::vector<Graphic*> hits;
    ui->Raycast(at, hits);
    if (hits.empty()) {
        log::Error("UiTestDriver: nothing to press at the middle of \"{}\"", path);
        return false;
    }
    const SceneObject& top = hits.front()->Object();
    if (!top.GetTransform().IsChildOf(*object)) {
        log::Error("UiTestDriver: \"{}\" is covered by {} at its middle", path, top.Path());
        return false;
    }
    return true;
}

void UiTestDriver::PressAt(Vector2 screen) {
    if (!input_)
        return;
    InputDriver drive(*input_);
    if (touch_) {
        drive.TouchDown(0, screen);
    } else {
        drive.MouseMove(screen).MouseDown(MouseButton::Left, screen);
    }
    position_ = screen;
    held_ = true;
    Step();
}

void UiTestDriver::MoveTo(Vector2 screen) {
    if (!input_)
        return;
    InputDriver drive(*input_);
    if (touch_ && held_)
        drive.TouchMove(0, screen);
    else if (!touch_)
        drive.MouseMove(screen);
    position_ = screen;
    Step();
}

void UiTestDriver::ReleaseAt(Vector2 screen) {
    if (!input_)
        return;
    InputDriver drive(*input_);
    if (touch_) {
        drive.TouchUp(0, screen);
    } else {
        drive.MouseMove(screen).MouseUp(MouseButton::Left, screen);
    }
    position_ = screen;
    held_ = false;
    Step();
}

void UiTestDriver::ClickAt(Vector2 screen) {
    PressAt(screen);
    ReleaseAt(screen);
}

bool UiTestDriver::Click(std::string_view path) {
    Vector2 at;
    if (!Aim(path, at))
        return false;
    ClickAt(at);
    return true;
}

bool UiTestDriver::Press(std::string_view path) {
    Vector2 at;
    if (!Aim(path, at))
        return false;
    PressAt(at);
    return true;
}

bool UiTestDriver::Release(std::string_view path) {
    Vector2 at;
    if (!ScreenPoint(path, at))
        return false;
    ReleaseAt(at);
    return true;
}

bool UiTestDriver::Drag(std::string_view path, Vector2 pixels, int frames, bool release) {
    Vector2 from;
    if (!Aim(path, from))
        return false;
    if (frames < 1)
        frames = 1;
    PressAt(from);
    for (int i = 1; i <= frames; ++i)
        MoveTo(from + pixels * (static_cast<float>(i) / static_cast<float>(frames)));
    if (release)
        ReleaseAt(from + pixels);
    return true;
}

void UiTestDriver::TapKey(KeyCode key) {
    if (!input_)
        return;
    InputDriver(*input_).KeyDown(key);
    Step();
    InputDriver(*input_).KeyUp(key);
    Step();
}

UiTestDriver& UiTestDriver::Navigate(MoveDirection direction) {
    switch (direction) {
    case MoveDirection::Left:
        TapKey(KeyCode::Left);
        break;
    case MoveDirection::Right:
        TapKey(KeyCode::Right);
        break;
    case MoveDirection::Up:
        TapKey(KeyCode::Up);
        break;
    case MoveDirection::Down:
        TapKey(KeyCode::Down);
        break;
    case MoveDirection::None:
        break;
    }
    return *this;
}

UiTestDriver& UiTestDriver::Submit() {
    TapKey(KeyCode::Return);
    return *this;
}

UiTestDriver& UiTestDriver::Cancel() {
    TapKey(KeyCode::Escape);
    return *this;
}

} // namespace engine
