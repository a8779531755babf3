#include "engine/ui/toggle.hpp"

#include "engine/ui/graphic.hpp"

#include <algorithm>

namespace engine {

void Toggle::Describe(TypeBuilder& b) {
    Selectable::Describe(b);
    b.Field<&Toggle::isOn>("isOn")
        .Field<&Toggle::group>("group")
        .Field<&Toggle::graphic>("graphic")
        .Field<&Toggle::onValueChanged>("onValueChanged");
}

void Toggle::SetGroup(ToggleGroup* value) {
    if (registered_) {
        std::erase(registered_->toggles_, this);
        registered_ = nullptr;
    }
    group = Ref<ToggleGroup>(value);
    if (value && IsLive()) {
        registered_ = value;
        value->toggles_.push_back(this);
        if (isOn)
            value->NotifyToggleOn(*this, false);
    }
}

void Toggle::Set(bool value, bool notify) {
    if (isOn == value)
        return;
    ToggleGroup* g = registered_;
    // The group keeps its last toggle on unless it allows none.
    if (g && !value && !g->allowSwitchOff && !g->switchingOff_) {
        bool otherOn = false;
        for (Toggle* t : g->toggles_)
            otherOn = otherOn || (t != this && t->isOn);
        if (!otherOn)
            return;
    }
    isOn = value;
    ShowGraphic();
    if (value && g)
        g->NotifyToggleOn(*this, notify);
    if (notify && !IsDestroyed())
        onValueChanged.Invoke(isOn);
}

void Toggle::Flip() {
    if (IsInteractable())
        SetIsOn(!isOn);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get())
        g->FadeAlphaTo(isOn ? 1.0f : 0.0f, 0.0f, true);
}

std::uint32_t Toggle::HandledPointerEvents() const {
    return Selectable::HandledPointerEvents() | kPointerClick;
}

std::uint32_t Toggle::HandledSelectEvents() const {
    return Selectable::HandledSelectEvents() | kSubmit;
}

void Toggle::OnPointerClick(PointerInfo&) {
    Flip();
}

void Toggle::OnSubmit() {
    Flip();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.Get()) {
        registered_ = g;
        g->toggles_.push_back(this);
        if (isOn)
            g->NotifyToggleOn(*this, false);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (registered_) {
        std::erase(registered_->toggles_, this);
        registered_ = nullptr;
    }
    Selectable::OnDisable();
}

void ToggleGroup::Describe(TypeBuilder& b) {
    b.Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff");
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn)
            return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    switchingOff_ = true;
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        toggles_[i]->Set(false, notify);
    switchingOff_ = false;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    switchingOff_ = true;
    // Index loop: a handler may leave the group while we go.
    for (std::size_t i = 0; i < toggles_.size(); ++i)
        if (toggles_[i] != &toggle)
            toggles_[i]->Set(false, notify);
    switchingOff_ = false;
}

void ToggleGroup::EnsureValidState() {
    if (Toggle* on = ActiveToggle()) {
        NotifyToggleOn(*on, false);
    } else if (!allowSwitchOff && !toggles_.empty()) {
        toggles_.front()->SetIsOnWithoutNotify(true);
    }
}

void ToggleGroup::OnStart() {
    EnsureValidState();
}

} // namespace engine
