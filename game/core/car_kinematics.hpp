#pragma once
// The player car's motion as its sound and effect components read it.

namespace game {

/// Implemented by the player car's driving component (PlayerMovement). Components on the
/// same car find it among the car's components, so they need not know the car's class.
class CarKinematics {
public:
    /// Forward speed, m/s.
    virtual float ForwardSpeed() const = 0;
    /// The car has crashed for good this run.
    virtual bool IsDead() const = 0;

protected:
    ~CarKinematics() = default;
};

} // namespace game
