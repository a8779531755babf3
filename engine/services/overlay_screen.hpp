#pragma once
// The root of a screen a platform back end lays over the game: an advert, the inspector,
// the leaderboards, the achievements.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Button;
class SceneObject;
class Selectable;

/// Makes a copied screen behave as a screen of its own: it takes the selection on its
/// first selectable (so the keyboard and a controller work at once), its close button and
/// the Back action (Escape, a controller's B, the phone's back button) ask whoever opened
/// it to close it, and the selection goes back where it was when it goes.
class OverlayScreen final : public Behaviour {
public:
    /// Clicking it asks to close the screen.
    Ref<Button> closeButton;
    /// Selected when the screen opens (the close button when none).
    Ref<Selectable> firstSelected;

    /// Called (once per request) when the player asks to close the screen.
    std::function<void()> closeRequested;

    static void Describe(TypeBuilder& b);

    /// Asks to close, as the close button does.
    void RequestClose();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    // Enabled screens, oldest first: Back is for the last.
    static inline std::vector<OverlayScreen*> open_;
    // The frame whose Back press closed a screen: it closes no second one.
    static inline std::uint64_t backTakenFrame_ = ~std::uint64_t{0};
    Ref<SceneObject> selectedBefore_;
    int closeListener_ = 0;
};

} // namespace engine
