#include "game/stunt/rotation_around.hpp"

#include "engine/core/engine.hpp"

namespace game {

void RotationAround::OnCreate() {
    originalABAngles = ABAngles;
}

float RotationAround::SwingAngle() const {
    const engine::Vector3 e = Object().GetTransform().LocalEulerAngles();
    const float a = RotateX ? e.x : (RotateY ? e.y : e.z);
    return a < 0.0f ? a + 360.0f : a;
}

void RotationAround::Step(float seconds) {
    engine::Transform& t = Object().GetTransform();
    t.SetPosition(t.Position() + t.Rotation() * Pivot);
    const float turn = speed * static_cast<float>(rotationDir) * seconds;
    if (RotateX)
        t.Rotate({turn, 0.0f, 0.0f}, engine::Space::Self);
    if (RotateY)
        t.Rotate({0.0f, turn, 0.0f}, engine::Space::Self);
    if (RotateZ)
        t.Rotate({0.0f, 0.0f, turn}, engine::Space::Self);
    t.SetPosition(t.Position() - t.Rotation() * Pivot);
}

void RotationAround::OnPhysicsStep() {
    const float seconds = GetEngine().GetTime().DeltaTime();
    if (type == RotationType::Loop) {
        Step(seconds);
        return;
    }
    if (ABAngles.size() < 2)
        return;
    Step(seconds);
    // Past either end the swing is sent back towards 0: set, not flipped, so a step that
    // lands a little beyond the end does not flip it again on the next step and hold it
    // there.
    const float angle = SwingAngle();
    const int up = speed >= 0.0f ? 1 : -1; // the direction that raises the angle
    if (angle < 180.0f && angle > ABAngles[0])
        rotationDir = -up;
    else if (angle > 180.0f && angle < ABAngles[1])
        rotationDir = up;
}

void RotationAround::Describe(engine::TypeBuilder& b) {
    // Scene files name a component by its "type" key, so this field is "rotationType" there.
    b.Field<&RotationAround::type>("rotationType")
        .Field<&RotationAround::Pivot>("Pivot")
        .Field<&RotationAround::RotateX>("RotateX")
        .Field<&RotationAround::RotateY>("RotateY")
        .Field<&RotationAround::RotateZ>("RotateZ")
        .Field<&RotationAround::speed>("speed")
        .Field<&RotationAround::ABAngles>("ABAngles")
        .Field<&RotationAround::originalABAngles>("originalABAngles")
        .Field<&RotationAround::initAngle>("initAngle")
        .Field<&RotationAround::rotationDir>("rotationDir");
}

} // namespace game
