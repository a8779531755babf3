#include "game/tween/tween_helper.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace game {

void TweenHelper::Describe(engine::TypeBuilder& b) {
    b.Field<&TweenHelper::FinalScale>("FinalScale");
    b.Field<&TweenHelper::easeType>("easeType");
    b.Field<&TweenHelper::loopType>("loopType");
    b.Field<&TweenHelper::time>("time");
}

void TweenHelper::OnEnable() {
    engine::TweenSystem* tweens = engine::TweenSystem::Current();
    if (!tweens) {
        engine::log::Error("{}: no tween system is running; '{}' does not animate", Type().Name(),
                           Object().Name());
        return;
    }
    tweens->Resume(Object());
    engine::TweenOptions options;
    options.duration = time;
    options.ease = easeType;
    options.loop = loopType;
    StartTween(*tweens, options);
}

void TweenHelper::OnDisable() {
    if (engine::TweenSystem* tweens = engine::TweenSystem::Current())
        tweens->Pause(Object());
}

} // namespace game
