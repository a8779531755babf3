#pragma once
// What the event system tells interface components: the pointer's state for one press or
// hover, and the handler interfaces a component takes on beside Component or Behaviour to
// hear about it.
//
// A pointer event goes to the object under the pointer (the topmost raycast target) and, if
// nothing there handles that kind of event, up to the nearest ancestor that does: pressing
// the label of a button presses the button; dragging a button inside a scroll view drags
// the view, because the button handles no drag.

#include "engine/core/handle.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>

namespace engine {

class SceneObject;
class Graphic;

/// A direction of keyboard or controller navigation.
enum class MoveDirection : std::uint8_t { None, Left, Right, Up, Down };

/// Bits naming the kinds of pointer event; a handler returns those it handles.
enum PointerEventBit : std::uint32_t {
    kPointerEnter = 1u << 0,
    kPointerExit = 1u << 1,
    kPointerDown = 1u << 2,
    kPointerUp = 1u << 3,
    kPointerClick = 1u << 4,
    /// Sent on press to the object that will get the drag, before any movement.
    kPointerPrepareDrag = 1u << 5,
    kPointerBeginDrag = 1u << 6,
    kPointerDrag = 1u << 7,
    kPointerEndDrag = 1u << 8,
    kPointerScroll = 1u << 9,
};

/// Bits naming the kinds of selection event.
enum SelectEventBit : std::uint32_t {
    kSelect = 1u << 0,
    kDeselect = 1u << 1,
    kSubmit = 1u << 2,
    kCancel = 1u << 3,
    kMove = 1u << 4,
};

/// One pointer (the mouse, or one finger) as the event system tracks it from press to
/// release. Positions are screen pixels from the bottom-left corner, y up.
struct PointerInfo {
    /// Input::kMouseTouchId for the mouse, else the touch id.
    std::int32_t pointerId = 0;
    Vector2 position;
    /// Movement since the last frame.
    Vector2 delta;
    /// Where the current press began.
    Vector2 pressPosition;
    /// Wheel notches this frame (y), positive away from the player.
    Vector2 scrollDelta;
    /// The object under the pointer (the topmost raycast target), and its graphic.
    Ref<SceneObject> hovered;
    Ref<Graphic> hoveredGraphic;
    /// The object the press went to (the handler of the press or click), if any.
    Ref<SceneObject> pressed;
    /// The object under the pointer when the press began, handler or not.
    Ref<SceneObject> rawPressed;
    /// The object that gets this press's drag events, if any.
    Ref<SceneObject> dragged;
    /// Handlers that get kPointerPrepareDrag may clear it to start the drag at once.
    bool dragAfterThreshold = true;
    bool dragging = false;
    /// Still a click when released over the pressed object (a drag ends that).
    bool countsAsClick = false;
    bool pressing = false;
    /// Consecutive clicks close in time (2 for a double click).
    int clickCount = 0;
    double clickTime = -1.0;
};

/// Mixed into a component that answers pointer events. Only the kinds named by
/// HandledPointerEvents() reach it; the others pass up to its ancestors.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// A mask of PointerEventBit.
    virtual std::uint32_t HandledPointerEvents() const = 0;

    virtual void OnPointerEnter(PointerInfo&) {}
    virtual void OnPointerExit(PointerInfo&) {}
    virtual void OnPointerDown(PointerInfo&) {}
    virtual void OnPointerUp(PointerInfo&) {}
    virtual void OnPointerClick(PointerInfo&) {}
    virtual void OnPrepareDrag(PointerInfo&) {}
    virtual void OnBeginDrag(PointerInfo&) {}
    virtual void OnDrag(PointerInfo&) {}
    virtual void OnEndDrag(PointerInfo&) {}
    virtual void OnScroll(PointerInfo&) {}
};

/// Mixed into a component that answers selection and navigation (keyboard, controller).
/// Submit, cancel and move go to the selected object, then up to the nearest ancestor
/// that handles them.
class SelectHandler {
public:
    virtual ~SelectHandler() = default;
    /// A mask of SelectEventBit.
    virtual std::uint32_t HandledSelectEvents() const = 0;

    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    /// Confirm pressed while selected.
    virtual void OnSubmit() {}
    /// Back pressed while selected.
    virtual void OnCancel() {}
    /// A navigation direction pressed while selected.
    virtual void OnMove(MoveDirection) {}
};

} // namespace engine
