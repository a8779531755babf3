#pragma once
// The run starter.

#include "engine/core/behaviour.hpp"

namespace game {

/// Starts a run each time it is enabled (the menus enable it on the booster screen): it
/// resets the session's counters, loads the world if needed and, once the world is there,
/// sets up the car and hands over to the session's ready phase, then switches itself off.
class GameInitializer : public engine::Behaviour {
public:
    void OnClickedPlay();
    /// The world is ready: show the in-race page, place the car, start the ready phase.
    void LevelLoaded();
    void GoNow();
    /// Shows or hides a car object and switches its collider, follower, sounds and shadow.
    static void ActivatePlayer(engine::SceneObject* playerRef, bool activate);

protected:
    void OnEnable() override;
};

} // namespace game
