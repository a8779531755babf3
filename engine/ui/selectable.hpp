#pragma once
// Selectables: the base of every widget the player can press, select and navigate to.

#include "engine/core/behaviour.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/ui_events.hpp"

#include <vector>

namespace engine {

class Graphic;
class RectTransform;

/// The tints a selectable puts on its target graphic in each state (multiplied by
/// `colorMultiplier`), blended over `fadeDuration` real seconds.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    static void Describe(TypeBuilder& b);
};

/// How a selectable finds its neighbours for keyboard and controller navigation.
enum class NavigationMode : std::uint8_t {
    /// None: navigation never leaves it (nor reaches it).
    None,
    /// Left and right only, to the nearest selectable that way.
    Horizontal,
    /// Up and down only.
    Vertical,
    /// All four directions, to the nearest selectable that way.
    Automatic,
    /// The four neighbours set in `selectOnUp` and the others.
    Explicit,
};

template <>
struct EnumNames<NavigationMode> {
    static constexpr EnumName<NavigationMode> kNames[] = {
        {"None", NavigationMode::None},
        {"Horizontal", NavigationMode::Horizontal},
        {"Vertical", NavigationMode::Vertical},
        {"Automatic", NavigationMode::Automatic},
        {"Explicit", NavigationMode::Explicit}};
};

/// How a selectable shows its state.
enum class SelectableTransition : std::uint8_t { None, ColorTint };

template <>
struct EnumNames<SelectableTransition> {
    static constexpr EnumName<SelectableTransition> kNames[] = {
        {"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint}};
};

/// The state a selectable shows.
enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

/// A widget the pointer presses and navigation selects. It tints `targetGraphic` (the
/// graphic on its own object when none is set) for its state: disabled when not
/// interactable (its own switch, or a CanvasGroup above it), pressed while a press on it
/// is held with the pointer over it, selected while it is the event system's selection,
/// highlighted while a pointer is over it, else normal.
class Selectable : public Behaviour, public PointerHandler, public SelectHandler {
public:
    bool interactable = true;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    NavigationMode navigation = NavigationMode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;

    static void Describe(TypeBuilder& b);

    /// Its own switch and every CanvasGroup above it allow interaction, and it is active
    /// and enabled.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    /// The state it shows now.
    SelectionState CurrentState() const;
    /// Makes it the event system's selection.
    void Select();
    /// True while it is the event system's selection.
    bool IsSelected() const { return selected_; }

    /// The selectable navigation reaches from here in `direction`, or null.
    Selectable* FindNeighbour(MoveDirection direction) const;
    /// Every active, enabled selectable of the engine, in the order they were enabled.
    static const std::vector<Selectable*>& All() { return all_; }
    /// Its rectangle on the screen (the axis-aligned box around its corners).
    Rect ScreenRect() const;

    std::uint32_t HandledPointerEvents() const override;
    std::uint32_t HandledSelectEvents() const override;
    void OnPointerEnter(PointerInfo&) override;
    void OnPointerExit(PointerInfo&) override;
    void OnPointerDown(PointerInfo&) override;
    void OnPointerUp(PointerInfo&) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnMove(MoveDirection direction) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    /// Applies the look of `state` (instantly when asked); derived widgets extend it.
    virtual void ApplyState(SelectionState state, bool instant);
    /// Re-applies the current state now.
    void RefreshState(bool instant);
    /// Moves the selection to the neighbour in `direction`, if there is one.
    void Navigate(MoveDirection direction);
    Graphic* TargetGraphic() const;
    /// Shows the pressed look for `seconds` of real time (a submit from the keyboard has
    /// no press to show otherwise).
    void FlashPressed(float seconds);

private:
    static inline std::vector<Selectable*> all_;
    SelectionState shown_ = SelectionState::Normal;
    bool hasShown_ = false;
    int hovers_ = 0; // pointers over it
    bool pointerDown_ = false;
    bool selected_ = false;
    double flashUntil_ = -1.0; // real time until which it shows pressed
};

} // namespace engine
