#include "game/tween/arrive_on_show.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/tween/extension_methods.hpp"

namespace game {

void ArriveOnShow::OnEnable() {
    // Without a tween system (a bare test engine) it simply shows at its size.
    if (engine::TweenSystem::Current())
        ExtensionMethods::arriveIn(Object(), startScale, time);
}

void ArriveOnShow::OnDisable() {
    if (engine::TweenSystem* tweens = engine::TweenSystem::Current())
        tweens->Stop(Object());
    Object().GetTransform().SetLocalScale(engine::Vector3::One());
}

void ArriveOnShow::Describe(engine::TypeBuilder& b) {
    b.Field<&ArriveOnShow::startScale>("startScale");
    b.Field<&ArriveOnShow::time>("time");
}

} // namespace game
