#pragma once
// The Input service: keys, named axes, the mouse, touches, device tilt and game
// controllers, as the game reads them during a frame.
//
// Devices never reach the game directly. The platform's event pump (or a test's
// InputDriver, or a replay) queues InputEvents between frames; at the start of the next
// frame (EngineSystem::BeginFrame) the whole batch is applied in order, so every query
// gives the same answer for the whole frame and a recorded stream replays exactly.
//
// Edges: a key pressed in a frame reads "down" in that frame only, "held" from then until
// its release, and "up" in the frame it is released. A press and release inside one frame
// still reads "down" (and held) in that frame and "up" in the next, so a quick tap is
// never lost. Touches work the same way with their phases.

#include "engine/core/engine.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <bitset>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

/// Where a touch is in its life.
enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen (or the left mouse button, on desktop).
struct Touch {
    std::int32_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    /// Pixels, origin bottom-left, y up.
    Vector2 position;
    /// Movement since the last frame, pixels.
    Vector2 delta;
};

/// Game controls by role, from keys and controller buttons together.
enum class InputAction : std::uint8_t {
    Confirm, ///< Return; controller South
    Back,    ///< Escape, Backspace, the phone's back button; controller East and Back
    Pause,   ///< P; controller Start
    Nitro,   ///< Space, either Shift; controller West and right shoulder
    Left,    ///< Left arrow, A; d-pad left
    Right,   ///< Right arrow, D; d-pad right
    Up,      ///< Up arrow, W; d-pad up
    Down,    ///< Down arrow, S; d-pad down
    Count
};

/// The two named axes.
enum class InputAxis : std::uint8_t { Horizontal, Vertical };

/// The engine's input service (Engine::GetService<Input>()); also an EngineSystem whose
/// BeginFrame applies the queued events. Registers itself on construction.
class Input final : public EngineSystem {
public:
    /// The id of the touch that the left mouse button makes on desktop.
    static constexpr std::int32_t kMouseTouchId = -1;
    /// Most touches tracked at once; more fingers are ignored.
    static constexpr std::size_t kMaxTouches = 16;
    /// Most controllers tracked at once.
    static constexpr std::size_t kMaxControllers = 4;
    /// Stick values inside this radius read as 0; beyond it they are rescaled to 0..1.
    static constexpr float kStickDeadZone = 0.2f;
    /// Units per second that a key-driven axis moves towards its target, and back to 0.
    static constexpr float kAxisSensitivity = 3.0f;
    static constexpr float kAxisGravity = 3.0f;
    /// Sideways tilt, in g, that the steering keys make when the device has no tilt sensor.
    static constexpr float kKeyTilt = 0.5f;

    /// Registers itself as the engine's Input service and as a system.
    explicit Input(Engine& engine);
    /// Leaves the engine (the service slot only if it still holds this one).
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- feeding ---
    /// Adds an event for the next frame.
    void Queue(const InputEvent& event);
    /// Events queued for the next frame, in order.
    std::span<const InputEvent> Pending() const { return pending_; }

    // --- keys and actions ---
    /// Held now.
    bool GetKey(KeyCode key) const;
    /// Pressed in this frame.
    bool GetKeyDown(KeyCode key) const;
    /// Released in this frame.
    bool GetKeyUp(KeyCode key) const;
    /// Any key or button of the action held now.
    bool ActionHeld(InputAction action) const;
    /// One of its keys or buttons went down in this frame.
    bool ActionPressed(InputAction action) const;
    /// Released in this frame, with none of its keys or buttons still held.
    bool ActionReleased(InputAction action) const;
    /// Escape, the phone's back button or a controller's back button was pressed this frame.
    bool BackPressed() const { return ActionPressed(InputAction::Back); }

    // --- axes ---
    /// "Horizontal" (left -1, right +1) or "Vertical" (down -1, up +1) from the arrow
    /// keys, WASD, the d-pad and the left stick. Keys move the value smoothly (3 units per
    /// second towards the target, snapping through 0 on a reversal, 3 per second back to
    /// 0 on release); the stick is read as it stands. An unknown name reads 0 and logs one
    /// error line (the first time only, so a typo in a loop does not flood the log).
    float GetAxis(std::string_view name) const;
    /// The same without smoothing: keys give -1, 0 or 1.
    float GetAxisRaw(std::string_view name) const;
    /// GetAxis and GetAxisRaw by enum, without the name lookup.
    float GetAxis(InputAxis axis) const { return axis_[Index(axis)]; }
    float GetAxisRaw(InputAxis axis) const { return axisRaw_[Index(axis)]; }
    /// 0..1: the right trigger or the Up action.
    float Throttle() const;
    /// 0..1: the left trigger or the Down action.
    float Brake() const;

    // --- mouse ---
    /// Pixels, origin bottom-left, y up.
    Vector2 MousePosition() const { return mousePosition_; }
    /// Movement since the last frame, pixels.
    Vector2 MouseDelta() const { return mousePosition_ - mouseLast_; }
    /// Wheel notches this frame, positive away from the player.
    float MouseWheel() const { return wheel_; }
    /// Held now; pressed in this frame; released in this frame (edges as for keys).
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;

    // --- touches ---
    /// The touches of this frame in the order they began; an ended or canceled touch is
    /// listed in the frame it ends and gone in the next.
    std::span<const Touch> Touches() const { return touches_; }
    /// The touch with this id, or null.
    const Touch* FindTouch(std::int32_t id) const;
    /// On desktop the left mouse button also makes a touch (id kMouseTouchId); on by default.
    void SetMouseAsTouch(bool on) { mouseAsTouch_ = on; }

    // --- the interface ---
    /// Answers whether a screen position (pixels, y up) is over an interface element;
    /// the interface module sets it.
    using PointerQuery = std::function<bool(Vector2)>;
    void SetPointerOverInterfaceQuery(PointerQuery query) { pointerQuery_ = std::move(query); }
    /// Whether the pointer (the first touch, else the mouse) is over an interface element;
    /// false while no query is set.
    bool IsPointerOverInterface() const;
    /// The same for one touch; false for an unknown id.
    bool IsPointerOverInterface(std::int32_t touchId) const;

    // --- tilt ---
    /// The device's acceleration in g (x right, y up the screen, z out of it): from a
    /// tilt sensor or a controller's accelerometer once one has reported; before that,
    /// from the steering keys (x = ±kKeyTilt, lying flat: z = -1).
    Vector3 Tilt() const { return tilt_; }
    /// A tilt sensor (or controller accelerometer, or an injected tilt) has reported.
    bool HasTiltSensor() const { return tiltReported_; }

    // --- controllers ---
    /// At least one game controller is plugged in.
    bool ControllerConnected() const;
    /// The axis of the controller that pushes it furthest; sticks after the dead zone.
    float GetControllerAxis(ControllerAxis axis) const;
    /// Held on any controller; pressed in this frame; released on all in this frame.
    bool GetControllerButton(ControllerButton button) const;
    bool GetControllerButtonDown(ControllerButton button) const;
    bool GetControllerButtonUp(ControllerButton button) const;

    /// Applies the queued events (the engine calls it at the start of every frame).
    void BeginFrame() override;

private:
    struct Controller {
        std::int32_t id = 0;
        bool connected = false;
        float axes[static_cast<int>(ControllerAxis::Count)] = {};
        std::bitset<static_cast<int>(ControllerButton::Count)> held;
    };
    // One family of buttons with edges, for keys, mouse buttons and controller buttons.
    template <std::size_t N>
    struct Buttons {
        std::bitset<N> held, down, up, deferredUp;
        void NewFrame();
        void Press(std::size_t i);
        void Release(std::size_t i);
    };
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    static constexpr std::size_t kMouse = static_cast<std::size_t>(MouseButton::Count);
    static constexpr std::size_t kPad = static_cast<std::size_t>(ControllerButton::Count);
    static constexpr std::size_t kActions = static_cast<std::size_t>(InputAction::Count);
    static constexpr int Index(InputAxis a) { return static_cast<int>(a); }

    void Apply(const InputEvent& e);
    void TouchEvent(InputEventType type, std::int32_t id, Vector2 position);
    void UpdateActions();
    void UpdateAxes(float dt);
    int AxisIndex(std::string_view name) const;
    Controller* FindController(std::int32_t id);

    Engine& engine_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> applying_;
    Buttons<kKeys> keys_;
    Buttons<kMouse> mouse_;
    Buttons<kPad> pad_;
    std::bitset<kActions> actionHeld_, actionDown_, actionUp_;
    Controller controllers_[kMaxControllers];
    std::vector<Touch> touches_;
    std::vector<std::uint8_t> touchEnd_; // beside touches_: the end a touch will have next frame
    Vector2 mousePosition_, mouseLast_;
    float wheel_ = 0;
    float axis_[2] = {};
    float axisRaw_[2] = {};
    float keyAxis_[2] = {};
    Vector3 tilt_{0, 0, -1};
    bool tiltReported_ = false;
    bool mouseAsTouch_ = true;
    mutable bool unknownAxisLogged_ = false;
    PointerQuery pointerQuery_;
};

} // namespace engine
