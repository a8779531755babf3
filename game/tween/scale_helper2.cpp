#include "game/tween/scale_helper2.hpp"

namespace game {

void ScaleHelper2::StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) {
    tweens.ScaleTo(Object(), FinalScale, options);
}

} // namespace game
