#include "engine/services/overlay_screen.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

void OverlayScreen::Describe(TypeBuilder& b) {
    b.Field<&OverlayScreen::closeButton>("closeButton");
    b.Field<&OverlayScreen::firstSelected>("firstSelected");
}

void OverlayScreen::RequestClose() {
    // Copied so that a handler that destroys this screen does not destroy the function
    // while it runs.
    if (std::function<void()> request = closeRequested)
        request();
}

void OverlayScreen::OnEnable() {
    open_.push_back(this);
    if (Button* close = closeButton.Get())
        closeListener_ = close->onClick.AddListener([this] { RequestClose(); });
    if (auto* events = GetEngine().GetService<EventSystem>()) {
        selectedBefore_ = events->Selected();
        Selectable* first = firstSelected.Get();
        if (!first)
            first = closeButton.Get();
        if (first)
            events->SetSelected(&first->Object());
    }
}

void OverlayScreen::OnDisable() {
    std::erase(open_, this);
    if (Button* close = closeButton.Get())
        close->onClick.RemoveListener(closeListener_);
    closeListener_ = 0;
    auto* events = GetEngine().GetService<EventSystem>();
    if (!events)
        return;
    // Only a selection still inside this screen goes back: one the player moved elsewhere
    // (a screen opened over this one) stays.
    SceneObject* selected = events->Selected();
    if (!selected || selected->GetTransform().IsChildOf(Object()))
        events->SetSelected(selectedBefore_.Get());
}

void OverlayScreen::OnFrame() {
    const auto* input = GetEngine().GetService<Input>();
    const std::uint64_t frame = GetEngine().GetTime().FrameCount();
    if (!input || !input->BackPressed() || open_.empty() || open_.back() != this ||
        backTakenFrame_ == frame)
        return;
    backTakenFrame_ = frame;
    RequestClose();
}

} // namespace engine
