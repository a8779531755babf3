#pragma once
// Banners and pop-ups that hide themselves when their animation ends.

#include "engine/core/behaviour.hpp"

namespace game {

/// `EndAnim` and `EndAnimMission`, sent by events at the end of its object's animations,
/// hide its object.
class DisableAnim : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder& b);

    void EndAnim();
    void EndAnimMission();
};

} // namespace game
