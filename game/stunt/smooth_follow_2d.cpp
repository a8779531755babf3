/*
 * Slides the camera so that its target stays at a fixed viewport point, without ever turning it
 * toward the target. Creation fixes the angle, a delayed routine looks the target up by tag, and
 * each frame repeats the same follow step, which does nothing while there is no target.
 */
#include "game/stunt/smooth_follow_2d.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"

namespace game {

SmoothFollow2D* SmoothFollow2D::Instance() {
    return instance_.Get();
}

void SmoothFollow2D::OnCreate() {
    instance_ = this;
    Object().GetTransform().SetEulerAngles(kViewAngles);
}

void SmoothFollow2D::OnStart() {
    StartRoutine(FindTarget());
}

engine::Routine SmoothFollow2D::FindTarget() {
    co_await engine::WaitSeconds{0.1f};
    target = GetEngine().FindWithTag(targetTag);
    Object().GetTransform().SetEulerAngles(kViewAngles);
    // Placed at once, so the first frame that sees the target already frames it.
    Follow();
}

void SmoothFollow2D::OnFrame() {
    Follow();
}

void SmoothFollow2D::Follow() {
    const engine::SceneObject* followed = target.Get();
    const auto* camera = Object().FindComponent<engine::Camera>();
    if (!isFollow || !followed || !camera)
        return;
    engine::Transform& t = Object().GetTransform();
    const engine::Vector3 seen = camera->ViewportToWorldPoint(position);
    // With the angle unchanged, shifting the camera shifts the seen point equally: a target at z 7
    // and a seen point at z 4 move it by +3.
    const engine::Vector3 goal = t.Position() + (followed->GetTransform().Position() - seen);
    t.SetPosition(engine::Vector3::SmoothDamp(t.Position(), goal, velocity, 0.0f,
                                              GetEngine().GetTime().DeltaTime()));
}

void SmoothFollow2D::Describe(engine::TypeBuilder& b) {
    b.Field<&SmoothFollow2D::targetTag>("targetTag")
        .Field<&SmoothFollow2D::position>("position")
        .Field<&SmoothFollow2D::isFollow>("isFollow");
}

} // namespace game
