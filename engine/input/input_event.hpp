#pragma once
// The device and application events input is made of. Everything the Input service knows
// comes from a stream of these, one batch per frame, so a recorded stream replays exactly.

#include <cstdint>

namespace engine {

// The lists read better packed, one family per line.
// clang-format off

/// Keys the game can read. Values are stored in input recordings: append, never reorder.
enum class KeyCode : std::uint16_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Left, Right, Up, Down,
    Space, Escape, Return, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl,
    LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    /// The phone's back button.
    Back,
    Count
};

/// Mouse buttons. Stored in recordings: append only.
enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

/// Game controller buttons by position (the bottom face button is South). Stored in
/// recordings: append only.
enum class ControllerButton : std::uint8_t {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
    RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

/// Game controller axes: sticks in -1..1 (y positive up), triggers in 0..1. Stored in
/// recordings: append only.
enum class ControllerAxis : std::uint8_t {
    LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count
};

// clang-format on

/// What an event is. Stored in recordings by number: append, never reorder.
enum class InputEventType : std::uint8_t {
    KeyDown,            ///< code: KeyCode
    KeyUp,              ///< code: KeyCode
    MouseMove,          ///< x, y: pixels
    MouseDown,          ///< code: MouseButton; x, y: pixels
    MouseUp,            ///< code: MouseButton; x, y: pixels
    MouseWheel,         ///< y: notches, positive away from the player
    TouchDown,          ///< id: finger; x, y: pixels
    TouchMove,          ///< id, x, y
    TouchUp,            ///< id, x, y
    TouchCancel,        ///< id
    Tilt,               ///< x, y, z: the device's acceleration in g
    ControllerAdded,    ///< id: controller instance
    ControllerRemoved,  ///< id
    ControllerAxisMove, ///< id; code: ControllerAxis; x: value
    ControllerDown,     ///< id; code: ControllerButton
    ControllerUp,       ///< id; code: ControllerButton
    AppPause,           ///< code: 1 going to the background, 0 coming back
    AppFocus,           ///< code: 1 focus gained, 0 lost
    Count
};

/// One event. Positions are in pixels of the drawable area with the origin at the
/// bottom-left corner and y up, like the interface's coordinates.
struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    std::uint16_t code = 0;
    std::int32_t id = 0;
    float x = 0, y = 0, z = 0;

    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

} // namespace engine
