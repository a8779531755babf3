#pragma once
// A component that tweens its object whenever the object shows.

#include "game/tween/tween_helper.hpp"

namespace game {

/// Moves its object to FinalScale in its parent's coordinates at an even pace (easeType is not
/// used).
class MoveHelperGen final : public TweenHelper {
public:
    static void Describe(engine::TypeBuilder& b) { TweenHelper::Describe(b); }

protected:
    void StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) override;
};

} // namespace game
