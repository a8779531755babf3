#pragma once
// Gives a screen its focused default: whenever the screen shows, `first` becomes the
// selection, so keys and controllers start from it and the player sees where they are.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace game {

class FocusOnShow : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> first;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    bool pending_ = false;
};

} // namespace game
