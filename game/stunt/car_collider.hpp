#pragma once

#include "engine/math/quaternion.hpp"
// The stunt vehicle's contact handler: walls to flip from, the end trigger, stars, nitro
// refills and obstacles.

#include "engine/core/behaviour.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class RigidBody;
} // namespace engine

namespace game {

class MotorbikeController;

/// On a child object of the stunt vehicle that carries a trigger volume (and, for the
/// obstacles, a solid collider): the body and the motorbike controller are its parent's.
///
/// What enters the trigger, by tag: a "Wall" flips the vehicle backwards when it comes at
/// kFlipSpeed or faster (a strong back spin for 0.5 s, then a push down and a short
/// levelling torque, then riding as before); the "EndCollider" ends the level; a "point"
/// goes; a "star" is counted and flies off; a "Bonus" is a nitro refill. An "Obstacle" it
/// runs into is cleared away 5 s later.
class CarCollider : public engine::Behaviour {
public:
    /// m/s from which a wall flips the vehicle.
    static constexpr float kFlipSpeed = 15.0f;
    /// The flip's back spin, rad/s^2, and the levelling torque, N m.
    static constexpr float kFlipSpin = -16000.0f;
    static constexpr float kLevelTorque = 37000.0f;

    /// The flip's back spin is on.
    bool RotForward = false;
    /// The landing's levelling torque is on.
    bool isSetting = false;

    engine::RigidBody* Body() const;
    MotorbikeController* Bike() const;
    /// The flip runs (and has not yet given the controls back).
    bool Flipping() const { return IsRoutineRunning(flip_); }
    /// The sensor's world rotation as it has turned step by step: q and -q are the same
    /// turn, and the one kept is the nearer to the last step's, so a turn past half a
    /// revolution (a flip) reads on instead of jumping to the other sign.
    engine::Quaternion TrackedRotation() const { return tracked_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine RotWait();
    engine::Routine LevelEnding();

    engine::RoutineHandle flip_;
    engine::Quaternion tracked_ = engine::Quaternion::Identity();
    bool trackedSet_ = false;
};

} // namespace game
