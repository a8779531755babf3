#pragma once
// The look of the focused widget for keyboard and controller players: an outline (the
// `frame` child) shows and the widget lifts a little while its selectable is the
// selection.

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

    engine::Ref<engine::SceneObject> frame;

    bool Shown() const { return shown_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;
    void OnDisable() override;

private:
    void Show(bool focused);
    bool shown_ = false;
};

} // namespace game
