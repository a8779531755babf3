#pragma once
// Toggles (on/off switches) and the groups that keep one of several on.

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_call.hpp"

#include <vector>

namespace engine {

class Graphic;
class ToggleGroup;

/// A switch: a click or a submit flips `isOn` and calls onValueChanged with the new
/// state. `graphic` (a check mark, an "on" image) is shown while it is on. In a group,
/// turning one on turns the others off, and the last one on cannot be switched off
/// unless the group allows it.
class Toggle : public Selectable {
public:
    bool isOn = true;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    UiCallList<bool> onValueChanged;

    static void Describe(TypeBuilder& b);

    bool IsOn() const { return isOn; }
    /// Sets the state; onValueChanged runs when it changes.
    void SetIsOn(bool value) { Set(value, true); }
    /// Sets the state without calling onValueChanged.
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    /// Moves it to another group (null: none).
    void SetGroup(ToggleGroup* value);

    std::uint32_t HandledPointerEvents() const override;
    std::uint32_t HandledSelectEvents() const override;
    void OnPointerClick(PointerInfo& data) override;
    void OnSubmit() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void Flip();
    void ShowGraphic();
    ToggleGroup* registered_ = nullptr;
};

/// Keeps at most one of its toggles on; with allowSwitchOff false, exactly one once any
/// is (the first is turned on at start when none is).
class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff = false;

    static void Describe(TypeBuilder& b);

    /// The toggles of the group that are active and enabled, in the order they joined.
    const std::vector<Toggle*>& Toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    /// The first toggle that is on, or null.
    Toggle* ActiveToggle() const;
    /// Turns every toggle off (even when switching off is not allowed).
    void SetAllTogglesOff(bool notify = true);
    /// Turns `toggle` on and the others off.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    /// At most one on; with allowSwitchOff false, one on when there are toggles.
    void EnsureValidState();

protected:
    void OnStart() override;

private:
    friend class Toggle;
    std::vector<Toggle*> toggles_;
    bool switchingOff_ = false;
};

} // namespace engine
