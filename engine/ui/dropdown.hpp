#pragma once
// Drop-downs: a caption showing the chosen option, and a list of every option shown on
// a click.

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_call.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RectTransform;
class Text;
class Toggle;

/// One choice of a drop-down.
struct DropdownOption {
    std::string text;

    static void Describe(TypeBuilder& b);
};

/// A selectable showing `options[value]` in `captionText`. A click or submit opens the
/// list: a copy of `listTemplate` (an inactive child laid out where the list should
/// appear, holding a scroll view whose content holds one item: a Toggle with the Text
/// `itemText` somewhere inside it) with one item per option, the current one on. The
/// list is placed on top of the whole canvas, over a full-screen blocker that closes it
/// when pressed. Choosing an item sets `value`, calls onValueChanged with the index and
/// closes the list; Back closes it without a change. The list selects the current item,
/// so the keyboard and controllers can choose too.
class Dropdown : public Selectable {
public:
    Ref<RectTransform> listTemplate;
    Ref<Text> captionText;
    Ref<Text> itemText;
    std::vector<DropdownOption> options;
    int value = 0;
    UiCallList<int> onValueChanged;

    static void Describe(TypeBuilder& b);

    int Value() const { return value; }
    /// Limits the index to the options; onValueChanged runs when it changes.
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    void AddOption(std::string_view text);
    void ClearOptions();
    /// Writes the chosen option into the caption.
    void RefreshShownValue();

    /// Opens the list (nothing when open already, not interactable or without a
    /// template: that logs one error line).
    void Show();
    /// Closes the list.
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    /// The list's items while it is open, in option order.
    const std::vector<Ref<Toggle>>& Items() const { return items_; }

    std::uint32_t HandledPointerEvents() const override;
    std::uint32_t HandledSelectEvents() const override;
    void OnPointerClick(PointerInfo& data) override;
    void OnSubmit() override;
    void OnCancel() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(int index, bool notify);
    void Choose(int index);
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
    std::vector<Ref<Toggle>> items_;
};

/// The open list of a drop-down (on the list's root) and its blocker: pressing the
/// blocker, or Back on an item, closes the list.
class DropdownList : public Component, public PointerHandler, public SelectHandler {
public:
    Ref<Dropdown> owner;
    /// The full-screen blocker behind the list, rather than the list itself.
    bool blocker = false;

    std::uint32_t HandledPointerEvents() const override { return kPointerClick; }
    std::uint32_t HandledSelectEvents() const override { return kCancel; }
    void OnPointerClick(PointerInfo& data) override;
    void OnCancel() override;
};

} // namespace engine
