// The SDL2 back end of the event pump.

#include "engine/core/log.hpp"
#include "engine/platform/event_pump.hpp"
#include "engine/platform/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Our controller buttons are listed in SDL's order, so the mapping is the identity.
static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(ControllerButton::South));
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(ControllerButton::DpadRight));

// Keys by position (scan code), so WASD stays WASD on any keyboard layout.
KeyCode KeyOf(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_0:
        return KeyCode::Digit0;
    case SDL_SCANCODE_LEFT:
        return KeyCode::Left;
    case SDL_SCANCODE_RIGHT:
        return KeyCode::Right;
    case SDL_SCANCODE_UP:
        return KeyCode::Up;
    case SDL_SCANCODE_DOWN:
        return KeyCode::Down;
    case SDL_SCANCODE_SPACE:
        return KeyCode::Space;
    case SDL_SCANCODE_ESCAPE:
        return KeyCode::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return KeyCode::Return;
    case SDL_SCANCODE_TAB:
        return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return KeyCode::Backspace;
    case SDL_SCANCODE_LSHIFT:
        return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL:
        return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return KeyCode::RightControl;
    case SDL_SCANCODE_LALT:
        return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT:
        return KeyCode::RightAlt;
    case SDL_SCANCODE_AC_BACK:
        return KeyCode::Back;
    default:
        return KeyCode::None;
    }
}

float StickValue(Sint16 v, bool flip) {
    const float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    return flip ? -f : f;
}

} // namespace

struct EventPump::Devices {
    std::vector<SDL_GameController*> controllers;
    std::vector<SDL_Sensor*> sensors;
    bool controllersOn = false;
    bool sensorsOn = false;
};

EventPump::EventPump(Engine& engine, Input& input, Window& window)
    : engine_(engine)
    , input_(input)
    , window_(window)
    , devices_(std::make_unique<Devices>()) {
    // Controllers and sensors are welcome but not needed: a machine without them plays on.
    devices_->controllersOn = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    devices_->sensorsOn = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (devices_->sensorsOn)
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
                if (SDL_Sensor* s = SDL_SensorOpen(i))
                    devices_->sensors.push_back(s);
    // Connected controllers arrive as "device added" events at the first pump.
}

EventPump::~EventPump() {
    for (SDL_GameController* c : devices_->controllers)
        SDL_GameControllerClose(c);
    for (SDL_Sensor* s : devices_->sensors)
        SDL_SensorClose(s);
    if (devices_->controllersOn)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (devices_->sensorsOn)
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

bool EventPump::Pump() {
    const int drawW = window_.Width();
    const int drawH = window_.Height();
    // Window coordinates (screen units, y down) to drawable pixels with y up.
    const auto toPixels = [&](Uint32 windowId, int x, int y) {
        int w = drawW, h = drawH;
        if (SDL_Window* win = SDL_GetWindowFromID(windowId))
            SDL_GetWindowSize(win, &w, &h);
        const float sx = w > 0 ? static_cast<float>(drawW) / static_cast<float>(w) : 1.0f;
        const float sy = h > 0 ? static_cast<float>(drawH) / static_cast<float>(h) : 1.0f;
        return Vector2{static_cast<float>(x) * sx,
                       static_cast<float>(drawH) - static_cast<float>(y) * sy};
    };
    const auto queue = [this](InputEventType type, int code, std::int32_t id = 0, float x = 0,
                              float y = 0, float z = 0) {
        if (deviceInput_)
            input_.Queue(InputEvent{type, static_cast<std::uint16_t>(code), id, x, y, z});
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            engine_.RequestQuit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            queue(InputEventType::AppPause, 1);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            queue(InputEventType::AppPause, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                queue(InputEventType::AppFocus, 1);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                queue(InputEventType::AppFocus, 0);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                queue(InputEventType::AppPause, 1);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                queue(InputEventType::AppPause, 0);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (onResize_)
                    onResize_(window_.Width(), window_.Height());
                break;
            default:
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat)
                break;
            const KeyCode key = KeyOf(e.key.keysym.scancode);
            if (e.type == SDL_KEYDOWN && key == KeyCode::F11)
                window_.SetFullscreen(!window_.IsFullscreen());
            if (key != KeyCode::None)
                queue(e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp,
                      static_cast<int>(key));
            break;
        }
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes from touches are already here as touches.
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                const Vector2 p = toPixels(e.motion.windowID, e.motion.x, e.motion.y);
                queue(InputEventType::MouseMove, 0, 0, p.x, p.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID)
                break;
            int button = -1;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT:
                button = static_cast<int>(MouseButton::Left);
                break;
            case SDL_BUTTON_RIGHT:
                button = static_cast<int>(MouseButton::Right);
                break;
            case SDL_BUTTON_MIDDLE:
                button = static_cast<int>(MouseButton::Middle);
                break;
            default:
                break;
            }
            if (button < 0)
                break;
            const Vector2 p = toPixels(e.button.windowID, e.button.x, e.button.y);
            queue(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseDown
                                                : InputEventType::MouseUp,
                  button, 0, p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID)
                break;
            float y = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                y = -y;
            queue(InputEventType::MouseWheel, 0, 0, 0, y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come normalised to the window, y down.
            const auto id = static_cast<std::int32_t>(e.tfinger.fingerId & 0x7fffffff);
            const float x = e.tfinger.x * static_cast<float>(drawW);
            const float y = (1.0f - e.tfinger.y) * static_cast<float>(drawH);
            const InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::TouchDown
                                        : e.type == SDL_FINGERUP ? InputEventType::TouchUp
                                                                 : InputEventType::TouchMove;
            queue(type, 0, id, x, y);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (std::find(devices_->controllers.begin(), devices_->controllers.end(), c) ==
                    devices_->controllers.end())
                    devices_->controllers.push_back(c);
                else
                    SDL_GameControllerClose(c); // opened twice: drop the extra reference
                if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
                    SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
                log::Info("input: controller \"{}\" connected",
                          SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
                queue(InputEventType::ControllerAdded, 0, id);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            const SDL_JoystickID id = e.cdevice.which;
            auto& list = devices_->controllers;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
                    SDL_GameControllerClose(*it);
                    list.erase(it);
                    break;
                }
            queue(InputEventType::ControllerRemoved, 0, id);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            ControllerAxis axis = ControllerAxis::Count;
            bool flip = false;
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX:
                axis = ControllerAxis::LeftX;
                break;
            case SDL_CONTROLLER_AXIS_LEFTY:
                axis = ControllerAxis::LeftY;
                flip = true;
                break;
            case SDL_CONTROLLER_AXIS_RIGHTX:
                axis = ControllerAxis::RightX;
                break;
            case SDL_CONTROLLER_AXIS_RIGHTY:
                axis = ControllerAxis::RightY;
                flip = true;
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                axis = ControllerAxis::LeftTrigger;
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                axis = ControllerAxis::RightTrigger;
                break;
            default:
                break;
            }
            if (axis != ControllerAxis::Count)
                queue(InputEventType::ControllerAxisMove, static_cast<int>(axis), e.caxis.which,
                      StickValue(e.caxis.value, flip));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button < static_cast<int>(ControllerButton::Count))
                queue(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::ControllerDown
                                                         : InputEventType::ControllerUp,
                      e.cbutton.button, e.cbutton.which);
            break;
        case SDL_CONTROLLERSENSORUPDATE:
            if (e.csensor.sensor == SDL_SENSOR_ACCEL)
                queue(InputEventType::Tilt, 0, 0, e.csensor.data[0] / SDL_STANDARD_GRAVITY,
                      e.csensor.data[1] / SDL_STANDARD_GRAVITY,
                      e.csensor.data[2] / SDL_STANDARD_GRAVITY);
            break;
        case SDL_SENSORUPDATE:
            queue(InputEventType::Tilt, 0, 0, e.sensor.data[0] / SDL_STANDARD_GRAVITY,
                  e.sensor.data[1] / SDL_STANDARD_GRAVITY, e.sensor.data[2] / SDL_STANDARD_GRAVITY);
            break;
        default:
            break;
        }
    }
    return !engine_.QuitRequested();
}

} // namespace engine
