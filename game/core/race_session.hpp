#pragma once
// What the cars and the interface tell the race session, and read from it.

#include "game/core/game_mode.hpp"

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

    // --- what the player's car asks ---
    /// The run's state: the car steers and pushes only while it is Racing.
    virtual GameplayStates GameState() const = 0;
    /// The mode of the run being set up or driven.
    virtual GameMode RunMode() const = 0;
    /// The run's clock is running; the car counts its distance while it does.
    virtual bool GamePlayStarted() const = 0;
    /// Hits left. Writing 0 or less finishes the run.
    virtual std::int32_t CarHealth() const = 0;
    virtual void SetCarHealth(std::int32_t value) = 0;
    /// Whether traffic lane `trafficLane` (0 to 4) carries oncoming traffic in this run.
    virtual bool IsInWrongDirection(std::int32_t trafficLane) const = 0;
    /// Shows or hides the in-race display's wrong-lane sign.
    virtual void ShowWrongLaneSign(bool show) = 0;
    /// Nitro has ended: a run that only nitro kept going ends with it.
    virtual void EndExtendGameplay() = 0;
    /// The car has stopped for good: a fresh copy of the run's car takes over.
    virtual void BackToDefaultCar() = 0;
    /// How long (s) a car is spared damage after its nitro ends and when it comes back.
    virtual float CollisionProtectionTime() const = 0;
    /// A car swapped in while nitro was on asks for it again: it is resumed while the
    /// nitro control is still held and the gauge lasts.
    virtual void ActivateNitro() = 0;
    /// The cars' scale in the loaded world (all three axes).
    virtual float CurrScaleValue() const = 0;
    /// The nitro control: held drains the gauge; a press with more than 0.1 of it starts
    /// nitro.
    virtual bool NitroButtonPressed() const = 0;
    virtual void SetNitroButtonPressed(bool value) = 0;
    /// Slow motion: on with gauge left slows the game; off restores normal time.
    virtual bool slowmoed() const = 0;
    virtual void Setslowmoed(bool value) = 0;

    // --- what the camera asks ---
    /// The car the chase camera follows: the run's car, or the menus' car outside a run;
    /// null before the first one is made and once it is destroyed. A car swap changes it,
    /// so the camera asks again every frame instead of keeping it.
    virtual const PlayerMovement* CarToFollow() const = 0;

    // --- what the autopilot asks ---
    /// The car the run is driven with (the one the controls steer); null outside a run's
    /// car. A car swap changes it, so ask every step.
    virtual PlayerMovement* CurrentCar() = 0;

protected:
    ~RaceSession() = default;
};

} // namespace game
