/*
 * Each call is turned into InputEvent values, which reach Input::Queue at once, in call order. The
 * device and application methods pack their arguments through Make, which hands the finished event
 * to Event, the single place that touches the Input. The driver stores no events or key state of
 * its own, so a press stays unreleased until the caller queues the matching release.
 */
#pragma once
// Drives the Input service from code: tests (and demos) queue keys, touches, tilt,
// controller and application events for the next frame, then step the engine.
//
//   engine::InputDriver drive(input);
//   drive.KeyDown(engine::KeyCode::Left);
//   Step();                              // the frame in which Left reads "down"
//   drive.KeyUp(engine::KeyCode::Left);

#include "engine/input/input.hpp"

namespace engine {

/// Queues events into an Input for its next frame. Calls chain.
class InputDriver {
public:
    // Keeps a reference, not a copy, so the Input must outlive the driver.
    explicit InputDriver(Input& input)
        : input_(input) {}

    InputDriver& KeyDown(KeyCode key);
    InputDriver& KeyUp(KeyCode key);
    /// A press and a release inside one frame.
    InputDriver& Tap(KeyCode key) { return KeyDown(key).KeyUp(key); }

    // Positions are pixels from the bottom-left corner with y up, passed on without conversion.
    InputDriver& MouseMove(Vector2 position);
    InputDriver& MouseDown(MouseButton button, Vector2 position);
    InputDriver& MouseUp(MouseButton button, Vector2 position);
    // Positive notches turn the wheel away from the player; the value travels in the event's y,
    // not x.
    InputDriver& MouseWheel(float notches);

    // The id names the finger, so the later move, up or cancel of the same touch must repeat it.
    InputDriver& TouchDown(std::int32_t id, Vector2 position);
    InputDriver& TouchMove(std::int32_t id, Vector2 position);
    InputDriver& TouchUp(std::int32_t id, Vector2 position);
    InputDriver& TouchCancel(std::int32_t id);

    /// The device's acceleration in g.
    InputDriver& Tilt(Vector3 g);

    InputDriver& ControllerAdded(std::int32_t id);
    InputDriver& ControllerRemoved(std::int32_t id);
    // Sticks use -1..1 with y positive up, triggers 0..1; the value is forwarded as given, without
    // clamping.
    InputDriver& ControllerAxisMove(std::int32_t id, ControllerAxis axis, float value);
    InputDriver& ControllerDown(std::int32_t id, ControllerButton button);
    InputDriver& ControllerUp(std::int32_t id, ControllerButton button);

    /// Going to the background (true) or coming back; focus lost or gained.
    InputDriver& AppPause(bool paused);
    // True means focus gained, so the "active" sense is opposite to AppPause, where true means
    // leaving the foreground.
    InputDriver& AppFocus(bool focused);

    /// Any event, as the platform would queue it.
    InputDriver& Event(const InputEvent& event) {
        input_.Queue(event);
        return *this;
    }

private:
    // The defaults zero whatever an event type doesn't use, so equal calls give events that
    // compare equal field by field.
    InputDriver& Make(InputEventType type, std::uint16_t code, std::int32_t id = 0, float x = 0,
                      float y = 0, float z = 0) {
        // Positional initialisation: the order here must follow the member order of InputEvent.
        return Event(InputEvent{type, code, id, x, y, z});
    }

    Input& input_;
};

inline InputDriver& InputDriver::KeyDown(KeyCode key) {
    return Make(InputEventType::KeyDown, static_cast<std::uint16_t>(key));
}
inline InputDriver& InputDriver::KeyUp(KeyCode key) {
    return Make(InputEventType::KeyUp, static_cast<std::uint16_t>(key));
}
inline InputDriver& InputDriver::MouseMove(Vector2 p) {
    return Make(InputEventType::MouseMove, 0, 0, p.x, p.y);
}
inline InputDriver& InputDriver::MouseDown(MouseButton b, Vector2 p) {
    // The cast widens the 8-bit button to the 16-bit code shared by all event types;
    // MouseButton::Middle becomes 2.
    return Make(InputEventType::MouseDown, static_cast<std::uint16_t>(b), 0, p.x, p.y);
}
inline InputDriver& InputDriver::MouseUp(MouseButton b, Vector2 p) {
    return Make(InputEventType::MouseUp, static_cast<std::uint16_t>(b), 0, p.x, p.y);
}
inline InputDriver& InputDriver::MouseWheel(float notches) {
    // The fourth argument is x and stays 0; MouseWheel(-2) queues y = -2.
    return Make(InputEventType::MouseWheel, 0, 0, 0, notches);
}
inline InputDriver& InputDriver::TouchDown(std::int32_t id, Vector2 p) {
    return Make(InputEventType::TouchDown, 0, id, p.x, p.y);
}
inline InputDriver& InputDriver::TouchMove(std::int32_t id, Vector2 p) {
    return Make(InputEventType::TouchMove, 0, id, p.x, p.y);
}
inline InputDriver& InputDriver::TouchUp(std::int32_t id, Vector2 p) {
    return Make(InputEventType::TouchUp, 0, id, p.x, p.y);
}
inline InputDriver& InputDriver::TouchCancel(std::int32_t id) {
    // A cancel carries only the finger's id; its position stays 0, 0 and means nothing.
    return Make(InputEventType::TouchCancel, 0, id);
}
inline InputDriver& InputDriver::Tilt(Vector3 g) {
    return Make(InputEventType::Tilt, 0, 0, g.x, g.y, g.z);
}
inline InputDriver& InputDriver::ControllerAdded(std::int32_t id) {
    return Make(InputEventType::ControllerAdded, 0, id);
}
inline InputDriver& InputDriver::ControllerRemoved(std::int32_t id) {
    return Make(InputEventType::ControllerRemoved, 0, id);
}
inline InputDriver& InputDriver::ControllerAxisMove(std::int32_t id, ControllerAxis axis,
                                                    float value) {
    // The axis goes in code and its value in x; y and z stay 0.
    return Make(InputEventType::ControllerAxisMove, static_cast<std::uint16_t>(axis), id, value);
}
inline InputDriver& InputDriver::ControllerDown(std::int32_t id, ControllerButton b) {
    return Make(InputEventType::ControllerDown, static_cast<std::uint16_t>(b), id);
}
inline InputDriver& InputDriver::ControllerUp(std::int32_t id, ControllerButton b) {
    return Make(InputEventType::ControllerUp, static_cast<std::uint16_t>(b), id);
}
inline InputDriver& InputDriver::AppPause(bool paused) {
    return Make(InputEventType::AppPause, paused ? 1 : 0);
}
inline InputDriver& InputDriver::AppFocus(bool focused) {
    return Make(InputEventType::AppFocus, focused ? 1 : 0);
}

} // namespace engine
