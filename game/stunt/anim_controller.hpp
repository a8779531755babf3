#pragma once
// The rider's animation: states picked from the vehicle's speed and lean.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace engine {
class Animator;
}

namespace game {

/// Cross-fades the rider's animator (on the same object) every frame by the speed v of the
/// body at the root of its object and the root's roll z (0 … 360 degrees): "Idle" below
/// 1 m/s, "acc" from 1 to 5, "InSpeed" from 5 to 10; then the lean: "RightTurn" for a
/// roll between 271 and 359 (the pose (359 - z) / 40 of the way along its clip), "LeftTurn"
/// between 1 and 89 ((z - 1) / 40 along), else "InSpeedCont" when riding upright above
/// 10 m/s. Fade lengths are fractions of the state's clip, as the animation data gives
/// them. The animator must hold all six states.
class animController : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void Fade(const char* state, float fraction, float normalizedTime);
};

} // namespace game
