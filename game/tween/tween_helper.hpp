#pragma once
// The shared part of the components that start one tween on their object when it shows.

#include "engine/core/behaviour.hpp"
#include "engine/math/vector3.hpp"
#include "engine/tween/tween_system.hpp"

namespace game {

/// Each time its object becomes active, resumes the tweens paused on it and starts one
/// tween towards `FinalScale` (what it tweens is the derived class's); when the object
/// goes inactive or the component is disabled, it pauses the object's tweens, so a
/// panel shown again carries on instead of jumping.
class TweenHelper : public engine::Behaviour {
public:
    /// The target: a position, a scale or Euler angles in degrees, by the derived class.
    engine::Vector3 FinalScale{};
    engine::EaseType easeType = engine::EaseType::Linear;
    engine::LoopType loopType = engine::LoopType::None;
    /// Seconds for one run.
    float time = 1.0f;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Starts the tween, with `options` holding `time`, `easeType` and `loopType`.
    virtual void StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) = 0;
};

} // namespace game
