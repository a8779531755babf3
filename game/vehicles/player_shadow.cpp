/*
 * Rebuilds the shadow's whole world pose each frame from the car's transform, the offset saved in
 * OnStart and the two height fields, so no error builds up between frames.
 */
#include "game/vehicles/player_shadow.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/renderer.hpp"

#include <cmath>

namespace game {

void PlayerShadow::Describe(engine::TypeBuilder& b) {
    b.Field<&PlayerShadow::playerRef>("playerRef");
    b.Field<&PlayerShadow::shadowVerticalOffset>("shadowVerticalOffset");
    b.Field<&PlayerShadow::terrainHeight>("terrainHeight");
    b.Message<&PlayerShadow::ActivateShadow>("ActivateShadow");
}

void PlayerShadow::OnEnable() {
    const engine::Renderer* renderer = GetEngine().GetService<engine::Renderer>();
    // Without a renderer service the shadow stays on.
    if (renderer && renderer->QualityLevel() >= engine::Renderer::kMaxQualityLevel)
        Object().SetActive(false);
}

void PlayerShadow::OnStart() {
    // Read before OnFrame first moves the object, since that changes the local position too.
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
    // Placed in the world, not in the car's axes: the car leans (and may be scaled), and a
    // height given in its axes would tilt with it.
    engine::Vector3 p = carPose.TransformPoint({baseOffset.x, 0.0f, baseOffset.z});
    // Replaces the transformed height, so with the defaults y is 0 + (-0.5) = -0.5 however high
    // the car is.
    p.y = terrainHeight + shadowVerticalOffset;
    engine::Vector3 heading = carPose.Forward();
    heading.y = 0.0f;
    // A flattened heading of (1, 0, 1) gives 45 degrees. A car pointing straight up or down leaves
    // almost no flat heading, so the Euler yaw is used instead.
    const float yaw = heading.SqrMagnitude() > 1e-12f ? std::atan2(heading.x, heading.z) * 57.29578f
                                                      : carPose.EulerAngles().y;
    t.SetPositionAndRotation(p, engine::Quaternion::Euler(0.0f, yaw, 0.0f));
}

void PlayerShadow::ActivateShadow(bool active) {
    Object().SetActive(active);
}

} // namespace game
