#pragma once
// A rider of our own for the stunt levels: it presses the controls a player has (the
// throttle, the two tilt buttons, nitro) from what it sees of the bike and the ground.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <string>

namespace engine {
class Engine;
class RigidBody;
} // namespace engine

namespace game {

class MotorbikeController;
class StuntManager;

/// How a level went for the autopilot, kept up to date while it rides.
struct StuntRunReport {
    /// The level's scene ("Stunt 3").
    std::string level;
    /// It reached the end trigger.
    bool finished = false;
    /// It gave up: every attempt it was allowed ended in a fall or ran out of time.
    bool gaveUp = false;
    /// Riding time of the finishing attempt (or of the last one), s of game time from the
    /// controls coming on to the end trigger.
    float seconds = 0.0f;
    /// Stars picked up in the finishing (or the last) attempt.
    std::int32_t stars = 0;
    /// Attempts that ended in a fall (or past the time limit), and the restarts made.
    std::int32_t crashes = 0;
    std::int32_t restarts = 0;
    /// Where the last fall happened, m along the level.
    float crashZ = 0.0f;

    bool Done() const { return finished || gaveUp; }
};

/// What the rider sees this physics step; filled by Look, read by Decide.
struct StuntView {
    /// The bike's pitch (degrees, negative with the nose up) and its rate (degrees per
    /// second, positive turning the nose down).
    float pitch = 0.0f;
    float pitchRate = 0.0f;
    engine::Vector3 position{};
    engine::Vector3 velocity{};
    /// A wheel touches the ground.
    bool grounded = false;
    /// The pitch the ground under the bike has (degrees, negative going up), when there is
    /// ground under it.
    bool groundBelow = false;
    float groundPitch = 0.0f;
    /// Height of the bike's origin over the ground under it, m (large over a gap).
    float height = 0.0f;
    /// In the air: where the flight comes down with the throttle held and let go, the
    /// ground's pitch there and whether that is riding ground (not the canyon floor).
    bool landsHeld = false;
    bool landsFree = false;
    float landingPitch = 0.0f;
    float landingZ = 0.0f;
    /// Short of riding ground either way: a nitro shot now would bring it there.
    bool landsWithNitro = false;
    /// Distance to the next place ahead where the riding ground ends (a gap or the edge of
    /// a drop), m; a large number when none is in sight.
    float gapAhead = 1e9f;
    /// The level's wall flip has the bike.
    bool flipping = false;
};

/// The controls the rider wants held this step.
struct StuntControls {
    bool throttle = false;
    bool tiltForward = false;
    bool tiltBackward = false;
    bool nitro = false;
};

/// Rides the running stunt level (StuntManager::Instance) as a player would, through the
/// level's own controls: RaceDown/RaceUp, TiltForward/TiltBackward and their releases, and
/// the display's nitro button, which counts the shots.
///
/// Each physics step it looks at the bike (pitch and pitch rate, speed, whether a wheel
/// touches) and at the ground with rays: the slope under it, the next gap ahead, and in
/// the air where the flight comes down with and without the throttle. On the ground it
/// holds the throttle and only catches a wheelie or a nose-dive; in the air it turns the
/// bike to the slope it will land on (a spring on the pitch, damped by the pitch rate)
/// and lets go of the throttle when held it would overshoot the landing. A nitro shot
/// stretches a flight that would come down short, and gets the bike going when stuck.
///
/// It lives across scenes: after a fall it restarts the level (up to `maxRestarts`
/// times); an attempt riding longer than `timeLimit` counts as a fall. When the level is
/// finished or it gives up, the report is final, and with `quitWhenDone` the game ends.
class StuntAutopilot : public engine::Behaviour {
public:
    static constexpr std::int32_t kMaxRestarts = 3;
    /// Seconds of riding an attempt may take.
    static constexpr float kTimeLimit = 150.0f;
    /// Frames between a fall and the restart (the failed panel shows), and between the
    /// end and quitting.
    static constexpr std::int32_t kRestartFrames = 60;

    std::int32_t maxRestarts = kMaxRestarts;
    float timeLimit = kTimeLimit;
    bool quitWhenDone = false;

    /// Kept up to date; must outlive the rider (or be null).
    StuntRunReport* report = nullptr;

    /// What the rider sees of a bike on a level (the physics of the active scene).
    static StuntView Look(const engine::Engine& engine, const MotorbikeController& bike,
                          const engine::RigidBody& body);
    /// The controls for what it sees; `stuckSeconds` is how long the bike has been nearly
    /// standing on the ground.
    static StuntControls Decide(const StuntView& view, float stuckSeconds);

    /// The report being kept (`report`, or the rider's own without one).
    const StuntRunReport& Report() const { return report ? *report : own_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    void NewAttempt(StuntManager& level);
    void Press(StuntManager& level, const StuntControls& want);
    void Release(StuntManager& level);
    void EndAttempt(StuntManager& level, bool finished);
    StuntRunReport& Rep();

    StuntRunReport own_;
    engine::Ref<StuntManager> level_;
    StuntControls held_;
    bool riding_ = false;
    bool attemptOver_ = false;
    float startedAt_ = 0.0f;
    std::int32_t starsAtStart_ = 0;
    float stuck_ = 0.0f;
    std::int32_t waitFrames_ = 0;
};

/// Puts a stunt autopilot on a level scene that is loaded (kept across its restarts), or
/// on the stunt front end ("Loading", "CarSelection", "CarSelection2"), where it waits for
/// the level the player picks. False, with `error` saying why, in any other scene.
bool StartStuntAutopilot(engine::Engine& engine, StuntRunReport* report, bool quitWhenDone,
                         std::string& error);

} // namespace game
