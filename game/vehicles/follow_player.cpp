#include "game/vehicles/follow_player.hpp"

#include "engine/core/engine.hpp"

namespace game {

void FollowPlayer::OnSlowMoActive(bool active) {
    slowMoCamera = active;
    if (active) {
        GetEngine().GetTime().SetTimeScale(kSlowTimeScale);
        GetEngine().GetTime().SetFixedStep(kSlowFixedStep);
    }
}

void FollowPlayer::Describe(engine::TypeBuilder& b) {
    b.Message<&FollowPlayer::ChangeCamera>("ChangeCamera");
}

} // namespace game
