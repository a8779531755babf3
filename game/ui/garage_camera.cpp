/*
 * Keeps a glided pose and the player's turn apart and combines them anew each frame. GlideTo sets
 * the two ends of a move, OnFrame advances it and adds drag and stick input to the turn, and Place
 * writes the result to the transform. Capture has to come before any of this, so that the scene's
 * own pose is the starting point.
 */
#include "game/ui/garage_camera.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/math/scalar.hpp"

#include <algorithm>

namespace game {

using engine::Quaternion;
using engine::Vector3;

void GarageCamera::Capture() {
    // Taken once: later the transform also holds the turn, and reading it back would add that turn
    // to the pose.
    if (posed_)
        return;
    const engine::Transform& t = Object().GetTransform();
    pos_ = t.LocalPosition();
    rot_ = t.LocalRotation();
    posed_ = true;
}

void GarageCamera::GlideTo(const engine::SceneObject& pose, float duration) {
    Capture();
    fromPos_ = pos_;
    fromRot_ = rot_;
    toPos_ = pose.GetTransform().LocalPosition();
    toRot_ = pose.GetTransform().LocalRotation();
    duration_ = std::max(duration, 0.0f);
    elapsed_ = 0.0f;
    et = 0.0f;
    gliding_ = true;
    // A zero or negative duration jumps to the end pose, which also keeps OnFrame from dividing by
    // zero.
    if (duration_ <= 0.0f) {
        pos_ = toPos_;
        rot_ = toRot_;
        gliding_ = false;
        et = 1.0f;
    }
    Place();
}

void GarageCamera::OnFrame() {
    const engine::Engine& engine = GetEngine();
    Capture();
    if (gliding_) {
        elapsed_ += engine.GetTime().FrameDeltaTime();
        et = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
        // Eases in and out: a quarter of the time gives 0.0625 * 2.5, about 0.16 of the way.
        const float s = et * et * (3.0f - 2.0f * et);
        pos_ = Vector3::Lerp(fromPos_, toPos_, s);
        rot_ = Quaternion::Slerp(fromRot_, toRot_, s);
        if (et >= 1.0f) {
            pos_ = toPos_;
            rot_ = toRot_;
            gliding_ = false;
        }
    }
    if (const engine::Input* input = engine.GetService<engine::Input>()) {
        float dx = 0.0f;
        const auto touches = input->Touches();
        if (touches.size() == 1) {
            const engine::Touch& t = touches.front();
            // The mouse is read only when there are no touches, so two fingers do not turn the
            // view.
            if (t.phase == engine::TouchPhase::Moved && !input->IsPointerOverInterface(t.id))
                dx = t.delta.x * sensitivity;
        } else if (touches.empty() && input->GetMouseButton(engine::MouseButton::Left) &&
                   !input->IsPointerOverInterface()) {
            dx = input->MouseDelta().x * sensitivity;
        }
        dx += input->GetControllerAxis(engine::ControllerAxis::RightX) * stickSpeed *
              engine.GetTime().RealDeltaTime();
        // Wrapped to one full circle: 350 plus 20 becomes 10.
        turn_ = engine::scalar::Repeat(turn_ + dx, 360.0f);
    }
    Place();
}

void GarageCamera::Place() {
    // The glided pose, then turned about the vertical through the target.
    engine::Transform& t = Object().GetTransform();
    // The unturned pose is written first, as RotateAround works on the current transform and would
    // otherwise pile up turns from frame to frame.
    t.SetLocalPosition(pos_);
    t.SetLocalRotation(rot_);
    if (const engine::SceneObject* pivot = target.Get())
        t.RotateAround(pivot->GetTransform().Position(), Vector3::Up(), turn_);
}

void GarageCamera::Describe(engine::TypeBuilder& b) {
    b.Field<&GarageCamera::target>("target")
        .Field<&GarageCamera::sensitivity>("sensitivity")
        .Field<&GarageCamera::stickSpeed>("stickSpeed");
}

} // namespace game
