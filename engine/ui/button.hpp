#pragma once
// Buttons: press, release and click handlers on a selectable.

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_call.hpp"

namespace engine {

/// A selectable that calls `onClick` when clicked (pressed and released over it) or
/// submitted from the keyboard or a controller, `onPress` when a pointer goes down on it
/// and `onRelease` when that pointer comes up (wherever it is, or when a drag of the view
/// around it takes the press away): hold-to-act controls use the last two. Nothing is
/// called while it is not interactable.
class Button : public Selectable {
public:
    UiCallList<> onClick;
    UiCallList<> onPress;
    UiCallList<> onRelease;

    static void Describe(TypeBuilder& b);

    /// Calls onClick as a click would, when interactable.
    void Click();
    /// True between a press on it and that press's release.
    bool IsHeld() const { return held_; }

    std::uint32_t HandledPointerEvents() const override;
    std::uint32_t HandledSelectEvents() const override;
    void OnPointerDown(PointerInfo& data) override;
    void OnPointerUp(PointerInfo& data) override;
    void OnPointerClick(PointerInfo& data) override;
    void OnSubmit() override;

protected:
    void OnDisable() override;

private:
    bool held_ = false;
};

} // namespace engine
