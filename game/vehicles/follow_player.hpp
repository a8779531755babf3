#pragma once
// The chase camera: the members the race session calls.

#include "engine/core/behaviour.hpp"

namespace game {

/// Follows the player's car. So far only the slow-motion switch the race session uses:
/// it slows the engine (time scale 0.5, physics step 0.01 s); the camera views and their
/// easing come with the camera itself.
class FollowPlayer : public engine::Behaviour {
public:
    static constexpr float kSlowTimeScale = 0.5f;
    static constexpr float kSlowFixedStep = 0.01f;

    void OnSlowMoActive(bool active);
    /// Eases back to the current view after slow motion.
    void ChangeCamera() { ++cameraChanges; }

    bool slowMoCamera = false;
    int cameraChanges = 0;
};

} // namespace game
