#pragma once
// The chase camera: the members the race session calls.

#include "engine/core/behaviour.hpp"

namespace game {

/// Follows the player's car. So far only what the race session uses: the slow-motion
/// switch, which slows the engine (time scale 0.5, physics step 0.01 s), and the message
/// that slow motion is over; the camera views and their easing come with the camera itself.
class FollowPlayer : public engine::Behaviour {
public:
    static constexpr float kSlowTimeScale = 0.5f;
    static constexpr float kSlowFixedStep = 0.01f;

    void OnSlowMoActive(bool active);

    // Session messages.
    /// Eases back to the current view after slow motion (the views come with the camera).
    void ChangeCamera() {}

    bool slowMoCamera = false;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
