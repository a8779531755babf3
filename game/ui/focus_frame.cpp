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
}

void FocusFrame::OnDisable() {
    if (shown_)
        Show(false);
}

void FocusFrame::Show(bool focused) {
    shown_ = focused;
    if (engine::SceneObject* outline = frame.Get())
        outline->SetActive(focused);
    if (auto* rect = Object().FindComponent<engine::RectTransform>()) {
        engine::Vector2 at = rect->anchoredPosition;
        at.y += focused ? kLift : -kLift;
        rect->SetAnchoredPosition(at);
    }
}

void FocusFrame::Describe(engine::TypeBuilder& b) {
    b.Field<&FocusFrame::frame>("frame");
}

} // namespace game
