#include "game/tween/move_helper_gen.hpp"

namespace game {

void MoveHelperGen::StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) {
    // Slides always run at an even pace, whatever the scene set as the ease.
    options.ease = engine::EaseType::Linear;
    options.local = true;
    tweens.MoveTo(Object(), FinalScale, options);
}

} // namespace game
