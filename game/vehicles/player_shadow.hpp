#pragma once
// The flat shadow under a car ("veh_shadow"): it stays at the road's height while the car
// rises and falls, and turns with the car's heading only.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

namespace game {

/// On the car's shadow child. Every frame it stands at `terrainHeight` +
/// `shadowVerticalOffset` in the world, under the car where its start position (x and z)
/// puts it, and turns with the car's heading only, however the car leans. At the highest
/// quality level it switches itself off when enabled (the renderer's own shadows take over
/// there).
class PlayerShadow : public engine::Behaviour {
public:
    /// The car object (set in the scene; the parent when unset).
    engine::Ref<engine::SceneObject> playerRef;
    float shadowVerticalOffset = -0.5f;
    float terrainHeight = 0.0f;
    /// The local position at start.
    engine::Vector3 baseOffset{};

    /// Switches the shadow's object on or off (message "ActivateShadow").
    void ActivateShadow(bool active);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnStart() override;
    void OnFrame() override;
};

} // namespace game
