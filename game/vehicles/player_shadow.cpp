#include "game/vehicles/player_shadow.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/renderer.hpp"

namespace game {

void PlayerShadow::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerShadow::playerRef>("playerRef");
    b.Field<&PlayerShadow::shadowVerticalOffset>("shadowVerticalOffset");
    b.Field<&PlayerShadow::terrainHeight>("terrainHeight");
    b.Message<&PlayerShadow::ActivateShadow>("ActivateShadow");
}

void PlayerShadow::OnEnable() {
    const engine::Renderer* renderer = GetEngine().GetService<engine::Renderer>();
    if (renderer && renderer->QualityLevel() >= engine::Renderer::kMaxQualityLevel)
        Object().SetActive(false);
}

void PlayerShadow::OnStart() {
    baseOffset = Object().GetTransform().LocalPosition();
    if (!playerRef)
        if (engine::SceneObject* parent = Object().GetTransform().Parent())
            playerRef = parent;
}

void PlayerShadow::OnFrame() {
    engine::SceneObject* car = playerRef.Get();
    if (!car)
        return;
    const engine::Transform& carPose = car->GetTransform();
    engine::Transform& t = Object().GetTransform();
    t.SetLocalPosition(
        {baseOffset.x, terrainHeight + shadowVerticalOffset - carPose.Position().y, baseOffset.z});
    t.SetRotation(engine::Quaternion::Euler(0.0f, carPose.EulerAngles().y, 0.0f));
}

void PlayerShadow::ActivateShadow(bool active) {
    Object().SetActive(active);
}

} // namespace game
