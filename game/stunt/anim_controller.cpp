/*
 * Picks the rider's animation each frame from the speed and roll of the root object. OnStart looks
 * up the animator, OnFrame chooses states, and Fade turns a fraction of a clip into a fade time.
 * The speed fades are issued before the lean fades, so in a frame where both apply the lean is
 * requested last.
 */
#include "game/stunt/anim_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/animator.hpp"

namespace game {

void animController::OnStart() {
    anim = Object().FindComponent<engine::Animator>();
}

// Needs a live animator, which OnFrame checks first. A fraction of 0.3 on a 2 s clip fades over
// 0.6 s; an unknown state or an empty clip counts as 1 s long.
void animController::Fade(const char* state, float fraction, float normalizedTime) {
    engine::Animator* animator = anim.Get();
    float length = 1.0f;
    for (const engine::AnimatorState& s : animator->states)
        if (s.name == state)
            length = s.Length() > 0.0f ? s.Length() : 1.0f;
    animator->CrossFade(state, fraction * length, normalizedTime);
}

void animController::OnFrame() {
    if (!anim)
        return;
    const engine::SceneObject& root = Object().GetTransform().Root();
    const auto* body = root.FindComponent<engine::RigidBody>();
    const float v = body ? body->Velocity().Magnitude() : 0.0f;
    const float z = root.GetTransform().EulerAngles().z;
    constexpr float keep = engine::Animator::kKeepTime;
    if (v < 1.0f)
        Fade("Idle", 0.3f, keep);
    if (v > 1.0f && v < 5.0f)
        Fade("acc", 0.3f, keep);
    if (v > 5.0f && v < 10.0f)
        Fade("InSpeed", 0.3f, keep);
    // A roll of 339 degrees leans 20 past the edge and gives (359 - 339) / 40 = 0.5, halfway along
    // the clip; 21 degrees gives the same on the left.
    if (z > 271.0f && z < 359.0f)
        Fade("RightTurn", 0.05f, (359.0f - z) / 40.0f);
    else if (z > 1.0f && z < 89.0f)
        Fade("LeftTurn", 0.05f, (z - 1.0f) / 40.0f);
    else if (((z > 0.0f && z < 1.0f) || (z > 359.1f && z < 359.9f)) && v > 10.0f)
        Fade("InSpeedCont", 0.5f, keep);
}

void animController::Describe(engine::TypeBuilder& b) {
    b.Field<&animController::anim>("anim");
}

} // namespace game
