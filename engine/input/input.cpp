#include "engine/input/input.hpp"

#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr std::size_t Key(KeyCode k) {
    return static_cast<std::size_t>(k);
}
constexpr std::size_t Pad(ControllerButton b) {
    return static_cast<std::size_t>(b);
}

// Which keys and controller buttons make each action.
struct ActionSource {
    InputAction action;
    KeyCode keys[3];
    ControllerButton buttons[2];
};
constexpr ControllerButton kNoButton = ControllerButton::Count;
constexpr ActionSource kActionSources[] = {
    {InputAction::Confirm, {KeyCode::Return}, {ControllerButton::South, kNoButton}},
    {InputAction::Back,
     {KeyCode::Escape, KeyCode::Backspace, KeyCode::Back},
     {ControllerButton::East, ControllerButton::Back}},
    {InputAction::Pause, {KeyCode::P}, {ControllerButton::Start, kNoButton}},
    {InputAction::Nitro,
     {KeyCode::Space, KeyCode::LeftShift, KeyCode::RightShift},
     {ControllerButton::West, ControllerButton::RightShoulder}},
    {InputAction::Left, {KeyCode::Left, KeyCode::A}, {ControllerButton::DpadLeft, kNoButton}},
    {InputAction::Right, {KeyCode::Right, KeyCode::D}, {ControllerButton::DpadRight, kNoButton}},
    {InputAction::Up, {KeyCode::Up, KeyCode::W}, {ControllerButton::DpadUp, kNoButton}},
    {InputAction::Down, {KeyCode::Down, KeyCode::S}, {ControllerButton::DpadDown, kNoButton}},
};

float StickDeadZone(float v) {
    const float a = std::fabs(v);
    if (!(a > Input::kStickDeadZone))
        return 0.0f;
    const float scaled =
        std::min(1.0f, (a - Input::kStickDeadZone) / (1.0f - Input::kStickDeadZone));
    return v < 0 ? -scaled : scaled;
}

float Clamp(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

} // namespace

template <std::size_t N>
void Input::Buttons<N>::NewFrame() {
    down.reset();
    up = deferredUp;
    held &= ~deferredUp;
    deferredUp.reset();
}

template <std::size_t N>
void Input::Buttons<N>::Press(std::size_t i) {
    if (i >= N)
        return;
    if (held[i]) {
        deferredUp[i] = false; // pressed again before a held-back release took effect
        return;
    }
    held[i] = true;
    down[i] = true;
    deferredUp[i] = false;
}

template <std::size_t N>
void Input::Buttons<N>::Release(std::size_t i) {
    if (i >= N || !held[i])
        return;
    // Pressed in this very frame: it stays held for this frame and reads "up" in the next.
    if (down[i]) {
        deferredUp[i] = true;
        return;
    }
    held[i] = false;
    up[i] = true;
}

Input::Input(Engine& engine)
    : engine_(engine) {
    pending_.reserve(256);
    applying_.reserve(256);
    touches_.reserve(kMaxTouches);
    touchEnd_.reserve(kMaxTouches);
    engine_.SetService(this);
    engine_.AddSystem(*this);
}

Input::~Input() {
    engine_.RemoveSystem(*this);
    if (engine_.GetService<Input>() == this)
        engine_.SetService<Input>(nullptr);
}

void Input::Queue(const InputEvent& event) {
    pending_.push_back(event);
}

void Input::BeginFrame() {
    keys_.NewFrame();
    mouse_.NewFrame();
    pad_.NewFrame();
    mouseLast_ = mousePosition_;
    wheel_ = 0;

    // Touches that ended last frame go; those whose end was held back end now.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touches_.size(); ++i) {
        Touch t = touches_[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            continue;
        t.delta = Vector2::Zero();
        t.phase =
            touchEnd_[i] != 0 ? static_cast<TouchPhase>(touchEnd_[i]) : TouchPhase::Stationary;
        touches_[kept] = t;
        touchEnd_[kept] = 0;
        ++kept;
    }
    touches_.resize(kept);
    touchEnd_.resize(kept);

    // Swap, so events queued while these apply (an app event's handler) go to the next frame.
    applying_.swap(pending_);
    pending_.clear();
    for (const InputEvent& e : applying_)
        Apply(e);
    applying_.clear();

    UpdateActions();
    UpdateAxes(engine_.GetTime().RealDeltaTime());
}

void Input::Apply(const InputEvent& e) {
    const Vector2 position{Clamp(e.x, -1e7f, 1e7f), Clamp(e.y, -1e7f, 1e7f)};
    switch (e.type) {
    case InputEventType::KeyDown:
        if (e.code != Key(KeyCode::None))
            keys_.Press(e.code);
        break;
    case InputEventType::KeyUp:
        keys_.Release(e.code);
        break;
    case InputEventType::MouseMove:
        mousePosition_ = position;
        if (mouseAsTouch_ && mouse_.held[0])
            TouchEvent(InputEventType::TouchMove, kMouseTouchId, position);
        break;
    case InputEventType::MouseDown:
    case InputEventType::MouseUp: {
        mousePosition_ = position;
        const bool wasHeld = e.code < kMouse && mouse_.held[e.code];
        if (e.type == InputEventType::MouseDown) {
            mouse_.Press(e.code);
            if (mouseAsTouch_ && e.code == 0 && !wasHeld)
                TouchEvent(InputEventType::TouchDown, kMouseTouchId, position);
        } else {
            mouse_.Release(e.code);
            if (mouseAsTouch_ && e.code == 0 && wasHeld)
                TouchEvent(InputEventType::TouchUp, kMouseTouchId, position);
        }
        break;
    }
    case InputEventType::MouseWheel:
        wheel_ += Clamp(e.y, -1000.0f, 1000.0f);
        break;
    case InputEventType::TouchDown:
    case InputEventType::TouchMove:
    case InputEventType::TouchUp:
    case InputEventType::TouchCancel:
        TouchEvent(e.type, e.id, position);
        break;
    case InputEventType::Tilt:
        if (std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) {
            tilt_ = {Clamp(e.x, -16, 16), Clamp(e.y, -16, 16), Clamp(e.z, -16, 16)};
            tiltReported_ = true;
        }
        break;
    case InputEventType::ControllerAdded:
        if (!FindController(e.id)) {
            for (Controller& c : controllers_)
                if (!c.connected) {
                    c = Controller{};
                    c.id = e.id;
                    c.connected = true;
                    break;
                }
        }
        break;
    case InputEventType::ControllerRemoved:
        if (Controller* c = FindController(e.id)) {
            c->connected = false;
            for (std::size_t b = 0; b < kPad; ++b)
                if (c->held[b]) {
                    c->held[b] = false;
                    if (!GetControllerButton(static_cast<ControllerButton>(b)))
                        pad_.Release(b);
                }
        }
        break;
    case InputEventType::ControllerAxisMove:
        if (Controller* c = FindController(e.id);
            c && e.code < static_cast<int>(ControllerAxis::Count))
            c->axes[e.code] = Clamp(e.x, -1, 1);
        break;
    case InputEventType::ControllerDown:
        if (Controller* c = FindController(e.id); c && e.code < kPad) {
            c->held[e.code] = true;
            pad_.Press(e.code);
        }
        break;
    case InputEventType::ControllerUp:
        if (Controller* c = FindController(e.id); c && e.code < kPad) {
            c->held[e.code] = false;
            bool other = false;
            for (const Controller& o : controllers_)
                other = other || (o.connected && o.held[e.code]);
            if (!other)
                pad_.Release(e.code);
        }
        break;
    case InputEventType::AppPause:
        engine_.NotifyAppPause(e.code != 0);
        break;
    case InputEventType::AppFocus:
        engine_.NotifyAppFocus(e.code != 0);
        break;
    case InputEventType::Count:
        break;
    }
}

void Input::TouchEvent(InputEventType type, std::int32_t id, Vector2 position) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    const std::size_t index = static_cast<std::size_t>(it - touches_.begin());
    if (type == InputEventType::TouchDown) {
        if (it != touches_.end() && it->phase != TouchPhase::Ended &&
            it->phase != TouchPhase::Canceled)
            return; // a second "down" for a finger already down: keep the first
        if (touches_.size() >= kMaxTouches)
            return;
        touches_.push_back(Touch{id, TouchPhase::Began, position, Vector2::Zero()});
        touchEnd_.push_back(0);
        return;
    }
    if (it == touches_.end() || it->phase == TouchPhase::Ended ||
        it->phase == TouchPhase::Canceled || touchEnd_[index] != 0)
        return;
    if (type != InputEventType::TouchCancel) {
        it->delta += position - it->position;
        it->position = position;
    }
    const TouchPhase end =
        type == InputEventType::TouchCancel ? TouchPhase::Canceled : TouchPhase::Ended;
    switch (type) {
    case InputEventType::TouchMove:
        if (it->phase != TouchPhase::Began)
            it->phase = TouchPhase::Moved;
        break;
    case InputEventType::TouchUp:
    case InputEventType::TouchCancel:
        // A touch that began this frame shows its beginning first and ends in the next.
        if (it->phase == TouchPhase::Began)
            touchEnd_[index] = static_cast<std::uint8_t>(end);
        else
            it->phase = end;
        break;
    default:
        break;
    }
}

void Input::UpdateActions() {
    for (const ActionSource& source : kActionSources) {
        bool held = false, down = false, up = false;
        for (KeyCode k : source.keys) {
            if (k == KeyCode::None)
                continue;
            held = held || keys_.held[Key(k)];
            down = down || keys_.down[Key(k)];
            up = up || keys_.up[Key(k)];
        }
        for (ControllerButton b : source.buttons) {
            if (b == kNoButton)
                continue;
            held = held || pad_.held[Pad(b)];
            down = down || pad_.down[Pad(b)];
            up = up || pad_.up[Pad(b)];
        }
        const auto a = static_cast<std::size_t>(source.action);
        actionHeld_[a] = held;
        actionDown_[a] = down;
        actionUp_[a] = up && !held;
    }
}

void Input::UpdateAxes(float dt) {
    if (!(dt > 0) || !std::isfinite(dt))
        dt = 0;
    const auto held = [this](InputAction a) { return actionHeld_[static_cast<std::size_t>(a)]; };
    const float keys[2] = {
        static_cast<float>(held(InputAction::Right)) - static_cast<float>(held(InputAction::Left)),
        static_cast<float>(held(InputAction::Up)) - static_cast<float>(held(InputAction::Down))};
    const float sticks[2] = {StickDeadZone(GetControllerAxis(ControllerAxis::LeftX)),
                             StickDeadZone(GetControllerAxis(ControllerAxis::LeftY))};
    for (int i = 0; i < 2; ++i) {
        float& v = keyAxis_[i];
        const float target = keys[i];
        if (target != 0) {
            if (v * target < 0)
                v = 0; // reversing snaps through the middle
            v += target * kAxisSensitivity * dt;
            v = std::clamp(v, -1.0f, 1.0f);
        } else {
            const float back = kAxisGravity * dt;
            v = std::fabs(v) <= back ? 0.0f : v - (v > 0 ? back : -back);
        }
        axisRaw_[i] = std::fabs(sticks[i]) > std::fabs(keys[i]) ? sticks[i] : keys[i];
        axis_[i] = std::fabs(sticks[i]) > std::fabs(v) ? sticks[i] : v;
    }
    if (!tiltReported_)
        tilt_ = {keys[0] * kKeyTilt, 0.0f, -1.0f};
}

int Input::AxisIndex(std::string_view name) const {
    if (name == "Horizontal")
        return 0;
    if (name == "Vertical")
        return 1;
    if (!unknownAxisLogged_) {
        unknownAxisLogged_ = true;
        log::Error("input: no axis named \"{}\" (there are \"Horizontal\" and \"Vertical\")", name);
    }
    return -1;
}

float Input::GetAxis(std::string_view name) const {
    const int i = AxisIndex(name);
    return i < 0 ? 0.0f : axis_[i];
}

float Input::GetAxisRaw(std::string_view name) const {
    const int i = AxisIndex(name);
    return i < 0 ? 0.0f : axisRaw_[i];
}

float Input::Throttle() const {
    return std::max(std::clamp(GetControllerAxis(ControllerAxis::RightTrigger), 0.0f, 1.0f),
                    ActionHeld(InputAction::Up) ? 1.0f : 0.0f);
}

float Input::Brake() const {
    return std::max(std::clamp(GetControllerAxis(ControllerAxis::LeftTrigger), 0.0f, 1.0f),
                    ActionHeld(InputAction::Down) ? 1.0f : 0.0f);
}

bool Input::GetKey(KeyCode key) const {
    return Key(key) < kKeys && keys_.held[Key(key)];
}
bool Input::GetKeyDown(KeyCode key) const {
    return Key(key) < kKeys && keys_.down[Key(key)];
}
bool Input::GetKeyUp(KeyCode key) const {
    return Key(key) < kKeys && keys_.up[Key(key)];
}
bool Input::ActionHeld(InputAction a) const {
    return static_cast<std::size_t>(a) < kActions && actionHeld_[static_cast<std::size_t>(a)];
}
bool Input::ActionPressed(InputAction a) const {
    return static_cast<std::size_t>(a) < kActions && actionDown_[static_cast<std::size_t>(a)];
}
bool Input::ActionReleased(InputAction a) const {
    return static_cast<std::size_t>(a) < kActions && actionUp_[static_cast<std::size_t>(a)];
}
bool Input::GetMouseButton(MouseButton b) const {
    return static_cast<std::size_t>(b) < kMouse && mouse_.held[static_cast<std::size_t>(b)];
}
bool Input::GetMouseButtonDown(MouseButton b) const {
    return static_cast<std::size_t>(b) < kMouse && mouse_.down[static_cast<std::size_t>(b)];
}
bool Input::GetMouseButtonUp(MouseButton b) const {
    return static_cast<std::size_t>(b) < kMouse && mouse_.up[static_cast<std::size_t>(b)];
}
bool Input::GetControllerButton(ControllerButton b) const {
    if (Pad(b) >= kPad)
        return false;
    for (const Controller& c : controllers_)
        if (c.connected && c.held[Pad(b)])
            return true;
    return false;
}
bool Input::GetControllerButtonDown(ControllerButton b) const {
    return Pad(b) < kPad && pad_.down[Pad(b)];
}
bool Input::GetControllerButtonUp(ControllerButton b) const {
    return Pad(b) < kPad && pad_.up[Pad(b)];
}

bool Input::ControllerConnected() const {
    return std::any_of(std::begin(controllers_), std::end(controllers_),
                       [](const Controller& c) { return c.connected; });
}

float Input::GetControllerAxis(ControllerAxis axis) const {
    const auto a = static_cast<std::size_t>(axis);
    if (a >= static_cast<std::size_t>(ControllerAxis::Count))
        return 0.0f;
    float best = 0.0f;
    for (const Controller& c : controllers_)
        if (c.connected && std::fabs(c.axes[a]) > std::fabs(best))
            best = c.axes[a];
    return best;
}

Input::Controller* Input::FindController(std::int32_t id) {
    for (Controller& c : controllers_)
        if (c.connected && c.id == id)
            return &c;
    return nullptr;
}

const Touch* Input::FindTouch(std::int32_t id) const {
    for (const Touch& t : touches_)
        if (t.id == id)
            return &t;
    return nullptr;
}

bool Input::IsPointerOverInterface() const {
    if (!pointerQuery_)
        return false;
    for (const Touch& t : touches_)
        if (t.id != kMouseTouchId)
            return pointerQuery_(t.position);
    return pointerQuery_(mousePosition_);
}

bool Input::IsPointerOverInterface(std::int32_t touchId) const {
    const Touch* t = FindTouch(touchId);
    return pointerQuery_ && t && pointerQuery_(t->position);
}

} // namespace engine
