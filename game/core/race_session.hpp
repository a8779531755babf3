#pragma once
// What the cars and the interface tell the race session, and read from it.

#include "game/core/game_mode.hpp"

#include <cstdint>

namespace engine {
class SceneObject;
}

namespace game {

class PlayerMovement;

/// The race session as the folders below it see it. Every question has a plain answer: a
/// run being raced, at full health, with no car, nothing to tell. A stand-in for tests
/// answers only what it is asked; GamePlay answers them all. The session is the engine's
/// RaceSession service while it lives (`GetService<RaceSession>()`; see engine_role.hpp);
/// without one (a bare scene, a test of one car) there is no run to tell.
class RaceSession {
public:
    /// The in-race page has come up: health, coins and the continue start over, and on a
    /// fresh run so does the checkpoint count; the timer stands still for a moment.
    virtual void OnInitGameplayTime() {}
    /// The coins picked up this run.
    virtual std::int32_t CoinsCollected() const { return {}; }
    /// The car's time is up: both boost gauges are emptied.
    virtual void NitroEndCloseToGameOver() {}
    /// Leaves the run for the menus: the run's clock stops and the level is reset.
    virtual void QuitGame() {}

    // --- what the player's car asks ---
    /// The run's state: the car steers and pushes only while it is Racing.
    virtual GameplayStates GameState() const { return GameplayStates::Racing; }
    /// The mode of the run being set up or driven.
    virtual GameMode RunMode() const { return {}; }
    /// The run's clock is running; the car counts its distance while it does.
    virtual bool GamePlayStarted() const { return true; }
    /// Hits left. Writing 0 or less finishes the run.
    virtual std::int32_t CarHealth() const { return 2; }
    virtual void SetCarHealth(std::int32_t) {}
    /// Adds `value` near misses to the run's count (the results' "Overtakes").
    virtual void UpdateNearMiss(std::int32_t) {}
    /// Whether traffic lane `trafficLane` (0 to 4) carries oncoming traffic in this run.
    virtual bool IsInWrongDirection(std::int32_t) const { return {}; }
    /// Shows or hides the in-race display's wrong-lane sign.
    virtual void ShowWrongLaneSign(bool) {}
    /// Nitro has ended: a run that only nitro kept going ends with it.
    virtual void EndExtendGameplay() {}
    /// The car has stopped for good: a fresh copy of the run's car takes over.
    virtual void BackToDefaultCar() {}
    /// How long (s) a car is spared damage after its nitro ends and when it comes back.
    virtual float CollisionProtectionTime() const { return 1.0f; }
    /// A car swapped in while nitro was on asks for it again: it is resumed while the
    /// nitro control is still held and the gauge lasts.
    virtual void ActivateNitro() {}
    /// The cars' scale in the loaded world (all three axes).
    virtual float CurrScaleValue() const { return 1.0f; }
    /// The nitro control: held drains the gauge; a press with more than 0.1 of it starts
    /// nitro.
    virtual bool NitroButtonPressed() const { return {}; }
    virtual void SetNitroButtonPressed(bool) {}
    /// Slow motion: on with gauge left slows the game; off restores normal time.
    virtual bool slowmoed() const { return {}; }
    virtual void Setslowmoed(bool) {}

    // --- what the camera asks ---
    /// The car the chase camera follows: the run's car, or the menus' car outside a run;
    /// null before the first one is made and once it is destroyed. A car swap changes it,
    /// so the camera asks again every frame instead of keeping it.
    virtual const PlayerMovement* CarToFollow() const { return {}; }

    // --- what the autopilot asks ---
    /// The car the run is driven with (the one the controls steer); null outside a run's
    /// car. A car swap changes it, so ask every step.
    virtual PlayerMovement* CurrentCar() { return {}; }

    // --- what the traffic asks ---
    // The spawner, the traffic cars, the coins and the road timer sheets read the run
    // through these; the session starts the spawner itself (it holds it as a field).

    // (The mode, the wrong-direction lanes and the cars' scale: see the car's block.)
    /// The run's car (the menus' car outside a run); null before the first one is made.
    virtual engine::SceneObject* PlayerCar() const { return {}; }
    /// The length of the chosen online bet in kilometres; 0 when the choice names no bet.
    virtual float BetDistanceKm() const { return {}; }
    /// How hard the road is where the car drives: the track follower's difficulty (0 at
    /// the start of a run, rising to 100 as it goes on); 0 without a follower.
    virtual std::int32_t DifficultyValue() const { return {}; }
    /// The car has driven onto (`show`) or off a road timer sheet that adds time
    /// (`isPostive`) or takes it: the in-race display shows or hides its sheet indicator.
    virtual void ShowHideOnTimerSheet(bool, bool) {}

    // --- what the in-race display and the results ask ---
    /// Seconds left on the run's timer; a write is floored at 0.
    virtual float GamePlayTime() const { return {}; }
    virtual void SetGamePlayTime(float) {}
    /// Sets the run's state (the pause panel: Paused, then Racing again).
    virtual void ChangeState(GameplayStates) {}
    /// Resumes the master clock if it is paused.
    virtual void ResumeGameplay() {}
    /// The run that has ended may be continued once more.
    virtual bool CanRessurect() const { return {}; }
    /// Goes on with the run that ended, with `extraTime` more seconds on its timer.
    virtual void RessurectingPlayerNow(float) {}
    /// Near misses of the run.
    virtual std::int32_t nearMissCount() const { return {}; }
    /// The race camera's object, shown with the in-race display; null without one.
    virtual engine::SceneObject* RaceCamera() const { return {}; }
    /// Starts the run again from its ready phase in the same mode and world, as the play
    /// button of the menus does.
    virtual void RestartRun() {}

protected:
    ~RaceSession() = default;
};

} // namespace game
