#include "game/tween/rotate_helper.hpp"

namespace game {

void RotateHelper::StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) {
    tweens.RotateTo(Object(), FinalScale, options);
}

} // namespace game
