#pragma once
// The event system: turns the frame's mouse, touches, keys and controller buttons into
// interface events, and keeps the selected object.
//
// Pointers: each frame, for the mouse and every touch, the topmost raycast target under it
// (UiSystem::Raycast) gets enter and exit as the pointer moves over it; a press goes to the
// nearest object at or above it that handles presses (or clicks); the release goes to that
// same object, and a click follows only when the pointer is released over the object that
// got the press, once per press and release. Moving past the drag threshold starts a drag
// on the nearest object that handles drags; a drag that starts on another object than the
// pressed one (a scroll view around a button) takes the press away, so no click follows.
//
// Selection and navigation: pressing an object selects its selectable (or clears the
// selection when it has none); the direction actions (arrows, WASD, d-pad) move the
// selection between selectables, Confirm submits and Back cancels the selected object. A
// direction pressed while nothing is selected selects the first selectable (firstSelected,
// else the one nearest the top-left corner), so every screen can be driven without a
// pointer. A held direction repeats after repeatDelay every repeatInterval seconds.
//
// It runs in BeginFrame, after Input's (it must be added after Input), so handlers run
// before any behaviour's steps in the same frame the input arrives.

#include "engine/core/engine.hpp"
#include "engine/ui/ui_events.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class Input;
class UiSystem;
class Graphic;
class Selectable;

/// The engine's event system (Engine::GetService<EventSystem>()), also an EngineSystem.
/// Made after Input and the UiSystem; registers itself on construction and installs the
/// input's pointer-over-interface query.
class EventSystem final : public EngineSystem {
public:
    /// Most pointers tracked at once: the mouse and the touches Input tracks.
    static constexpr std::size_t kMaxPointers = 17;

    explicit EventSystem(Engine& engine);
    /// Leaves the engine and removes the input's query (where it is still ours).
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    /// Pixels a pointer must move from its press before a drag begins.
    float dragThreshold = 10.0f;
    /// Whether keys and controller buttons navigate and submit.
    bool sendNavigationEvents = true;
    /// A held direction repeats after this many real seconds, then every repeatInterval.
    float repeatDelay = 0.5f;
    float repeatInterval = 0.1f;
    /// Two clicks closer than this (real seconds) count as a double click.
    float doubleClickTime = 0.3f;
    /// Selected when navigation starts with nothing selected.
    Ref<SceneObject> firstSelected;

    // --- selection ---
    /// The selected object, or null.
    SceneObject* Selected() const { return selected_.Get(); }
    /// The most recently selected object that still exists, even after the selection was
    /// cleared: how a handler learns which button was pressed.
    SceneObject* LastSelected() const { return lastSelected_.Get(); }
    /// Selects `object` (null clears): the old selection gets OnDeselect, the new one
    /// OnSelect. Selecting from inside an OnSelect or OnDeselect is refused with an
    /// error line, since it would recurse.
    void SetSelected(SceneObject* object);

    // --- pointers ---
    /// Whether a screen point (pixels, y up) is over a raycast target of the interface.
    bool IsPointOverInterface(Vector2 screen) const;
    /// Whether a pointer (Input::kMouseTouchId, or a touch id) is over the interface.
    bool IsPointerOverInterface(std::int32_t pointerId) const;
    /// The state of a pointer seen this frame, or null.
    const PointerInfo* Pointer(std::int32_t pointerId) const;

    /// Handles the frame's input (the engine calls it after Input::BeginFrame).
    void BeginFrame() override;

    // --- dispatch helpers, for widgets that forward events ---
    /// The nearest object at or above `object` with an enabled, active component handling
    /// `bit` (a PointerEventBit), or null.
    static SceneObject* FindPointerHandler(SceneObject* object, std::uint32_t bit);
    /// Sends a pointer event to the handlers on `object` itself; false when none took it.
    static bool SendPointer(SceneObject& object, std::uint32_t bit, PointerInfo& data);
    /// Sends it to the nearest handling object at or above `object`, returned (or null).
    static SceneObject* SendPointerUp(SceneObject* object, std::uint32_t bit, PointerInfo& data);
    /// Sends a selection event (a SelectEventBit) to the nearest handling object at or
    /// above `object`; returns it, or null.
    static SceneObject* SendSelect(SceneObject* object, std::uint32_t bit,
                                   MoveDirection direction = MoveDirection::None);

private:
    struct PointerState {
        PointerInfo data;
        bool inUse = false;
        bool seen = false;
        Ref<SceneObject> lastPressed; // for counting double clicks
        // The objects the pointer is over, innermost first, for enter and exit.
        std::vector<Ref<SceneObject>> hoverChain;
    };

    PointerState* StateFor(std::int32_t id);
    void ProcessPointer(PointerState& p, Vector2 position, bool pressed, bool released,
                        bool canceled, bool keepsHover);
    void Hover(PointerState& p, SceneObject* target);
    void Press(PointerState& p);
    void Release(PointerState& p, bool canceled);
    void Drag(PointerState& p);
    void ProcessNavigation();
    void SelectFirst();
    SceneObject* RaycastTop(Vector2 screen, Ref<Graphic>& graphic) const;

    Engine& engine_;
    Input* input_ = nullptr;
    Ref<SceneObject> selected_;
    Ref<SceneObject> lastSelected_;
    bool selecting_ = false;
    bool mouseSeen_ = false;
    std::array<PointerState, kMaxPointers> pointers_;
    mutable std::vector<Graphic*> hits_;
    std::vector<Ref<SceneObject>> newChain_;
    MoveDirection heldDirection_ = MoveDirection::None;
    double nextRepeat_ = 0.0;
};

} // namespace engine
