#pragma once
// A component that tweens its object whenever the object shows.

#include "game/tween/tween_helper.hpp"

namespace game {

/// Scales its object to FinalScale with easeType.
class ScaleHelper2 final : public TweenHelper {
public:
    static void Describe(engine::TypeBuilder& b) { TweenHelper::Describe(b); }

protected:
    void StartTween(engine::TweenSystem& tweens, engine::TweenOptions options) override;
};

} // namespace game
