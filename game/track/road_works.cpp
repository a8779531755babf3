/*
 * Scatters the child objects of a road closure when it is knocked and puts them back when its
 * block is about to move. Remember stores each child's rest pose, OnKnocked gives the pieces
 * random velocities and starts a countdown, and OnFrame moves them by hand until it runs out and
 * then hides them. ObjectOnMoveBefore restores the poses and allows the next knock.
 */
#include "game/track/road_works.hpp"

#include "engine/core/component_type.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"

#include <cmath>

namespace game {

void RoadWorks::Describe(engine::TypeBuilder& b) {
    b.Message<&RoadWorks::OnKnocked>("OnKnocked");
    b.Message<&RoadWorks::ObjectOnMoveBefore>("ObjectOnMoveBefore");
}

void RoadWorks::OnCreate() {
    Remember();
}

// Must run while the children stand in place, since their current poses become the rest poses.
// These are local, so they stay right after the parent moves. Only direct children become pieces;
// deeper objects travel with them.
void RoadWorks::Remember() {
    pieces_.clear();
    engine::Transform& t = Object().GetTransform();
    pieces_.reserve(t.ChildCount());
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        engine::SceneObject& child = t.Child(i);
        pieces_.push_back({&child,
                           child.GetTransform().LocalPosition(),
                           child.GetTransform().LocalRotation(),
                           {},
                           {}});
    }
}

void RoadWorks::SetCollidersEnabled(engine::SceneObject& object, bool enabled) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* collider = dynamic_cast<engine::Collider*>(&object.ComponentAt(i)))
            collider->SetEnabled(enabled);
    engine::Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        SetCollidersEnabled(t.Child(i), enabled);
}

void RoadWorks::SetRenderersEnabled(engine::SceneObject& object, bool enabled) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* renderer = dynamic_cast<engine::MeshRenderer*>(&object.ComponentAt(i)))
            renderer->SetEnabled(enabled);
    engine::Transform& t = object.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        SetRenderersEnabled(t.Child(i), enabled);
}

void RoadWorks::OnKnocked(const engine::Vector3& carVelocity) {
    // The flag outlasts the flight, so further knocks are ignored until ObjectOnMoveBefore clears
    // it.
    if (knocked_)
        return;
    knocked_ = true;
    flightLeft_ = kFlightSeconds;
    // Off the road on the side the closure is nearer to; a closure in the middle goes
    // either way.
    const float x = Object().GetTransform().Position().x;
    engine::Random& rng = GetEngine().Rng();
    // At x = 3 the side is +1 and at x = -2 it is -1, giving a sideways speed between -9 and -5;
    // at exactly 0.5 the choice is random.
    const float side =
        std::abs(x) > 0.5f ? (x > 0.0f ? 1.0f : -1.0f) : (rng.Range(0, 2) == 0 ? -1.0f : 1.0f);
    // A NaN or infinite speed would spread into every piece's position, so it counts as zero.
    const float forward = std::isfinite(carVelocity.z) ? carVelocity.z * kCarSpeedShare : 0.0f;
    SetCollidersEnabled(Object(), false);
    for (Piece& p : pieces_) {
        p.velocity = {side * rng.Range(5.0f, 9.0f), rng.Range(5.0f, 8.0f),
                      forward + rng.Range(-2.0f, 2.0f)};
        p.spin = {rng.Range(-540.0f, 540.0f), rng.Range(-360.0f, 360.0f),
                  rng.Range(-540.0f, 540.0f)};
    }
}

void RoadWorks::OnFrame() {
    if (flightLeft_ <= 0.0f)
        return;
    const float dt = GetEngine().GetTime().DeltaTime();
    // Counted down before the loop so that the frame that ends the flight also hides the pieces:
    // 0.01 left with a 0.02 step gives -0.01. The next frame returns early and could not do it.
    flightLeft_ -= dt;
    for (Piece& p : pieces_) {
        engine::SceneObject* object = p.object.Get();
        // A piece whose object is gone is skipped; the others fly on.
        if (!object)
            continue;
        engine::Transform& t = object->GetTransform();
        p.velocity.y -= kGravity * dt;
        t.SetPosition(t.Position() + p.velocity * dt);
        t.SetRotation(engine::Quaternion::Euler(p.spin * dt) * t.Rotation());
        // Gone once the flight is over: nothing is left lying on the road.
        if (flightLeft_ <= 0.0f)
            SetRenderersEnabled(*object, false);
    }
}

void RoadWorks::ObjectOnMoveBefore() {
    knocked_ = false;
    // Ends a flight still under way, or OnFrame would go on moving the restored pieces.
    flightLeft_ = 0.0f;
    for (Piece& p : pieces_) {
        engine::SceneObject* object = p.object.Get();
        if (!object)
            continue;
        // Scale is not part of the remembered pose, so the current one is passed back in.
        object->GetTransform().SetLocalPose(p.restPosition, p.restRotation,
                                            object->GetTransform().LocalScale());
        // Showing or hiding for the block's layer comes next, colliders included.
        SetRenderersEnabled(*object, true);
        SetCollidersEnabled(*object, true);
    }
}

} // namespace game
