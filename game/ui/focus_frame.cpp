/*
 * Polls the selectable on its own object each frame and changes the look only when the focused or
 * pressed state flips, both of which need the selectable to be interactable.
 */
#include "game/ui/focus_frame.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace game {

void FocusFrame::OnFrame() {
    const auto* selectable = Object().FindComponent<engine::Selectable>();
    const bool focused = selectable && selectable->IsSelected() && selectable->IsInteractable();
    if (focused != shown_)
        Show(focused);
    const bool pressed = selectable && selectable->IsInteractable() &&
                         selectable->CurrentState() == engine::SelectionState::Pressed;
    if (pressed != pressed_)
        Press(pressed);
}

void FocusFrame::OnDisable() {
    // The looks are undone here because OnFrame is what normally clears them; otherwise the lift
    // would stay in the widget's position.
    if (shown_)
        Show(false);
    if (pressed_)
        Press(false);
}

void FocusFrame::Press(bool pressed) {
    pressed_ = pressed;
    const float scale = pressed ? kPressedScale : 1.0f;
    Object().GetTransform().SetLocalScale({scale, scale, 1.0f});
}

void FocusFrame::Show(bool focused) {
    shown_ = focused;
    engine::SceneObject* outline = frame.Get();
    // Without an outline (a driving control, which never takes the keyboard focus but is
    // selected by its press) only the press shows.
    if (!outline)
        return;
    outline->SetActive(focused);
    if (auto* rect = Object().FindComponent<engine::RectTransform>()) {
        engine::Vector2 at = rect->anchoredPosition;
        // The lift is relative, so calls must alternate: two focused calls in a row would raise
        // the widget by 12 units instead of 6.
        at.y += focused ? kLift : -kLift;
        rect->SetAnchoredPosition(at);
    }
}

void FocusFrame::Describe(engine::TypeBuilder& b) {
    b.Field<&FocusFrame::frame>("frame");
}

} // namespace game
