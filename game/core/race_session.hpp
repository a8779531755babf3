#pragma once
// What the cars and the interface tell the race session, and read from it.

#include <cstdint>

namespace game {

class PlayerMovement;

/// The race session as the folders below it see it. The session is the engine's
/// RaceSession service while it lives (`GetService<RaceSession>()`; see engine_role.hpp);
/// without one (a bare scene, a test of one car) there is no run to tell.
class RaceSession {
public:
    /// The in-race page has come up: health, coins and the continue start over, and on a
    /// fresh run so does the checkpoint count; the timer stands still for a moment.
    virtual void OnInitGameplayTime() = 0;
    /// The coins picked up this run.
    virtual std::int32_t CoinsCollected() const = 0;
    /// The car's time is up: both boost gauges are emptied.
    virtual void NitroEndCloseToGameOver() = 0;
    /// Leaves the run for the menus: the run's clock stops and the level is reset.
    virtual void QuitGame() = 0;

    // --- what the camera asks ---
    /// The car the chase camera follows: the run's car, or the menus' car outside a run;
    /// null before the first one is made and once it is destroyed. A car swap changes it,
    /// so the camera asks again every frame instead of keeping it.
    virtual const PlayerMovement* CarToFollow() const = 0;

protected:
    ~RaceSession() = default;
};

} // namespace game
