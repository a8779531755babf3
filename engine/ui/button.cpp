#include "engine/ui/button.hpp"

#include "engine/math/scalar.hpp"

namespace engine {

void Button::Describe(TypeBuilder& b) {
    Selectable::Describe(b);
    b.Field<&Button::onClick>("onClick")
        .Field<&Button::onPress>("onPress")
        .Field<&Button::onRelease>("onRelease");
}

void Button::Click() {
    if (IsInteractable())
        onClick.Invoke();
}

std::uint32_t Button::HandledPointerEvents() const {
    return Selectable::HandledPointerEvents() | kPointerClick;
}

std::uint32_t Button::HandledSelectEvents() const {
    return Selectable::HandledSelectEvents() | kSubmit;
}

void Button::OnPointerDown(PointerInfo& data) {
    Selectable::OnPointerDown(data);
    if (!IsInteractable() || held_)
        return;
    held_ = true;
    onPress.Invoke();
}

void Button::OnPointerUp(PointerInfo& data) {
    Selectable::OnPointerUp(data);
    if (!held_)
        return;
    held_ = false;
    onRelease.Invoke();
}

void Button::OnPointerClick(PointerInfo&) {
    Click();
}

void Button::OnSubmit() {
    if (!IsInteractable())
        return;
    FlashPressed(scalar::Max(colors.fadeDuration, 0.1f));
    Click();
}

void Button::OnDisable() {
    // A button hidden while held lets go: a hold-to-act control must not stay on.
    if (held_) {
        held_ = false;
        onRelease.Invoke();
    }
    Selectable::OnDisable();
}

} // namespace engine
