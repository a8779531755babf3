#pragma once
// The look of a widget's states beyond its colour tints: for keyboard and controller
// players an outline (the `frame` child) shows and the widget lifts a little while its
// selectable is the selection; under a press (a finger, the mouse, Return or A) it shrinks
// a little, as a pressed key would.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class RectTransform;
class Selectable;
} // namespace engine

namespace game {

class FocusFrame : public engine::Behaviour {
public:
    /// Reference-resolution units the focused widget rises by.
    static constexpr float kLift = 6.0f;
    /// Its scale while pressed.
    static constexpr float kPressedScale = 0.95f;

    engine::Ref<engine::SceneObject> frame;

    bool Shown() const { return shown_; }
    bool PressedLook() const { return pressed_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;
    void OnDisable() override;

private:
    void Show(bool focused);
    void Press(bool pressed);
    bool shown_ = false;
    bool pressed_ = false;
};

} // namespace game
