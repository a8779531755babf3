/*
 * Starts two small back-and-forth tweens on its object, a vertical punch and a roll shake, both in
 * local space; without a tween system it stays still.
 */
#include "game/stunt/vibration.hpp"

#include "engine/core/engine.hpp"
#include "engine/tween/tween_system.hpp"

namespace game {

void vibration::OnStart() {
    engine::TweenSystem* tweens = engine::TweenSystem::Current();
    if (!tweens)
        return;
    engine::Random& random = GetEngine().Rng();
    engine::TweenOptions punch;
    // Drawn per object, so several started together fall out of step.
    punch.duration = random.Range(0.8f, 1.2f);
    punch.loop = engine::LoopType::PingPong;
    punch.local = true;
    tweens->PunchPosition(Object(), {0.0f, 0.01f, 0.0f}, punch);
    engine::TweenOptions shake;
    shake.duration = random.Range(0.6f, 0.9f);
    shake.loop = engine::LoopType::PingPong;
    shake.local = true;
    tweens->ShakeRotation(Object(), {0.0f, 0.0f, 0.2f}, shake);
}

} // namespace game
