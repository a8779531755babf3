/*
 * Hides the object by deactivating it when either of two animation messages arrives; both handlers
 * do the same.
 */
#include "game/stunt/disable_anim.hpp"

#include "engine/core/engine.hpp"

namespace game {

void DisableAnim::EndAnim() {
    Object().SetActive(false);
}

void DisableAnim::EndAnimMission() {
    Object().SetActive(false);
}

void DisableAnim::Describe(engine::TypeBuilder& b) {
    b.Message<&DisableAnim::EndAnim>("EndAnim").Message<&DisableAnim::EndAnimMission>(
        "EndAnimMission");
}

} // namespace game
