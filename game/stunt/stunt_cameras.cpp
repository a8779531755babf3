/*
 * Turns and places the stunt cameras once a frame, from polled input and from the object each one
 * is aimed at. The chase camera works in the after-frame pass: it settles what to follow, eases
 * angle, height and distance towards it, then writes its position and aim. A free look on the same
 * object orbits that transform in the frame pass, and the chase camera reads the result back and
 * suspends its own turn while the drag moves. The orbit and menu cameras stand alone and carry
 * their velocities or fling counters from frame to frame.
 */
#include "game/stunt/stunt_cameras.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/scalar.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/stunt/motorbike_controller.hpp"

#include <cmath>

namespace game {

using engine::Quaternion;
using engine::Vector3;
namespace scalar = engine::scalar;

namespace {

const engine::Input* InputOf(const engine::Engine& engine) {
    return engine.GetService<engine::Input>();
}

// The body an object rides on: its own or one above it.
engine::RigidBody* BodyOf(engine::SceneObject* object) {
    return object ? object->FindComponentAbove<engine::RigidBody>() : nullptr;
}

} // namespace

// Restates the target as the equivalent angle nearest to the current one, then damps towards that:
// from 350 to 10 the delta is 20, so the goal is 370 and the camera turns 20 degrees on, not 340
// back. The result can therefore lie outside 0 to 360. The velocity carries over between calls, so
// each damped angle needs its own.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime) {
    const float goal = current + scalar::DeltaAngle(current, target);
    return scalar::SmoothDamp(current, goal, velocity, smoothTime, scalar::kInfinity, deltaTime);
}

// --- LookAround ---

void LookAround::OnFrame() {
    // Cleared before the early returns, so a frame without a drag reports no movement to the chase
    // camera.
    moving_ = false;
    const engine::Input* input = InputOf(GetEngine());
    if (!input)
        return;
    float dx = 0.0f;
    const auto touches = input->Touches();
    // Exactly one finger turns the view; with two or more, neither branch runs and dx stays zero.
    // The mouse is read only when there is no touch, so one drag is not taken from both sources.
    if (touches.size() == 1) {
        const engine::Touch& t = touches.front();
        if (t.phase == engine::TouchPhase::Moved && !input->IsPointerOverInterface(t.id))
            dx = t.delta.x;
    } else if (touches.empty() && input->GetMouseButton(engine::MouseButton::Left) &&
               !input->IsPointerOverInterface()) {
        dx = input->MouseDelta().x;
    }
    // A finger or button held still counts as not looking, so the chase camera takes up its own
    // turn again during the pause.
    if (dx == 0.0f)
        return;
    moving_ = true;
    engine::Transform& t = Object().GetTransform();
    // Without a target the pivot is the camera's own place, and it turns on the spot. At the
    // default sensitivity a 40 pixel drag turns it 10 degrees.
    const Vector3 pivot = target ? target->GetTransform().Position() : t.Position();
    t.RotateAround(pivot, Vector3::Up(), dx * sensitivity);
}

void LookAround::Describe(engine::TypeBuilder& b) {
    b.Field<&LookAround::target>("target").Field<&LookAround::sensitivity>("sensitivity");
}

// --- HelicopterCamera ---

void HelicopterCamera::OnStart() {
    // Found before the first Follow call, which passes the target on to the free look.
    freeLook_ = Object().FindComponent<LookAround>();
    initialdistanceMultiplier = distanceMultiplier;
    vehicle_ = GetEngine().FindComponent<MotorbikeController>();
    // The vehicle is spawned by the level: without a primary target set in the scene, the
    // camera follows the spawned bike.
    if (!PrimaryTarget && vehicle_)
        PrimaryTarget = &vehicle_->Object();
    Follow(PrimaryTarget.Get());
    prevFallen = vehicle_ && vehicle_->fallen;
    // Marks the present state as dealt with, so SwitchTarget leaves this target alone until the
    // fallen flag changes.
    changed = true;
    const engine::Transform& t = Object().GetTransform();
    currentHeight = t.Position().y;
    currentRotationAngle = t.EulerAngles().y;
    // The distance is eased from its own last value, unlike height and angle, which are read back
    // from the transform. Starting it at the set distance avoids a zoom out from zero.
    usedDistance = distance;
}

// Target, measured body and free-look pivot change together here; setting the target alone would
// leave the speed and the drag tied to the old object. Null clears the target and the body, and
// the camera then stays where it is.
void HelicopterCamera::Follow(engine::SceneObject* object) {
    target = object;
    parentBody = BodyOf(object);
    if (LookAround* look = freeLook_.Get())
        look->target = target;
}

float HelicopterCamera::FollowedSpeed() const {
    const engine::RigidBody* body = parentBody.Get();
    return body ? body->Velocity().Magnitude() : 0.0f;
}

void HelicopterCamera::SwitchTarget() {
    // Looked up again while empty, which covers a bike spawned after OnStart.
    if (!vehicle_)
        vehicle_ = GetEngine().FindComponent<MotorbikeController>();
    const bool fallen = vehicle_ && vehicle_->fallen;
    // Only a change of the fallen flag opens the switch below, so the search by tag runs once per
    // change and not every frame.
    if (fallen != prevFallen)
        changed = false;
    prevFallen = fallen;
    if (changed)
        return;
    // Set before the search, so a ragdoll that is not found now is not looked for again until the
    // flag next changes.
    changed = true;
    if (!fallen) {
        Follow(PrimaryTarget ? PrimaryTarget.Get() : (vehicle_ ? &vehicle_->Object() : nullptr));
        return;
    }
    if (SecondaryTarget)
        return; // a set secondary target keeps the camera where it is
    engine::SceneObject* ragdoll = GetEngine().FindWithTag("Ragdoll");
    engine::SceneObject* hips = ragdoll ? ragdoll->GetTransform().Find("Armature/Hips") : nullptr;
    if (hips)
        Follow(hips); // else it stays on the vehicle
}

void HelicopterCamera::OnAfterFrame() {
    SwitchTarget();
    const engine::SceneObject* followed = target.Get();
    if (!followed)
        return;
    const float dt = GetEngine().GetTime().DeltaTime();
    const engine::Transform& aim = followed->GetTransform();
    engine::Transform& t = Object().GetTransform();
    wantedHeight = aim.Position().y + height;
    wantedRotationAngle = aim.EulerAngles().y;
    // Read back from the transform, so a turn the free look made this frame becomes the starting
    // point of the spring and is not overwritten by an older angle.
    currentHeight = t.Position().y;
    currentRotationAngle = t.EulerAngles().y;
    const float speed = FollowedSpeed();

    if (counterRotation) {
        const engine::Input* input = InputOf(GetEngine());
        using K = engine::KeyCode;
        const bool right = input && (input->GetKey(K::D) || input->GetKey(K::Right));
        const bool left = input && (input->GetKey(K::A) || input->GetKey(K::Left));
        // The swing grows by a third of a degree per frame, and right wins when both keys are
        // down. With neither held it loses a tenth per frame, leaving about 35 percent after ten
        // frames. At 50 m/s the clamp below allows -19 to 21 degrees.
        if (right)
            LateRot += 0.333f;
        else if (left)
            LateRot -= 0.333f;
        else
            LateRot *= 0.9f;
        // The swing allowed shrinks as the speed grows; standing, it is not held.
        if (speed > 0.0f)
            LateRot = scalar::Clamp(LateRot, 1.0f - 1000.0f / speed, 1.0f + 1000.0f / speed);
    }
    const LookAround* look = freeLook_.Get();
    // While the player looks, the angle read from the transform is kept as it is. Once the drag
    // rests, the spring brings the camera back behind the target.
    if (!(look && look->IsMoving()))
        currentRotationAngle = SmoothDampAngle(currentRotationAngle, wantedRotationAngle + LateRot,
                                               yVelocity, rotationSnapTime, dt);
    // With a damping of 2 and a 60th of a second, a thirtieth of the height gap closes per frame.
    // The cap at 1 keeps a very long frame from overshooting the wanted height.
    currentHeight =
        scalar::Lerp(currentHeight, wantedHeight, scalar::Min(1.0f, heightDamping * dt));

    const engine::Input* input = InputOf(GetEngine());
    // This field is overwritten every frame, so the value set in the scene lives on in
    // initialdistanceMultiplier. With distance 20, a multiplier of 0.5 and 10 m/s, holding W eases
    // the camera out to 25 m.
    distanceMultiplier =
        input && input->GetKey(engine::KeyCode::W) ? initialdistanceMultiplier : 0.0f;
    usedDistance = scalar::SmoothDamp(usedDistance, distance + speed * distanceMultiplier,
                                      zVelocity, distanceSnapTime, scalar::kInfinity, dt);

    const Vector3 p = aim.Position();
    // The offset is turned by the heading alone, so a pitching or rolling bike does not swing the
    // camera up or sideways. The height comes from the eased value.
    wantedPosition =
        Vector3{p.x, currentHeight, p.z} +
        Quaternion::Euler(0.0f, currentRotationAngle, 0.0f) * Vector3{0.0f, 0.0f, -usedDistance};
    t.SetPosition(wantedPosition);
    // Aimed after the move, because the direction depends on the new position.
    t.LookAt(p + Vector3{0.0f, lookAtHeight, 0.0f});
}

void HelicopterCamera::Describe(engine::TypeBuilder& b) {
    b.Field<&HelicopterCamera::target>("target")
        .Field<&HelicopterCamera::PrimaryTarget>("PrimaryTarget")
        .Field<&HelicopterCamera::SecondaryTarget>("SecondaryTarget")
        .Field<&HelicopterCamera::distance>("distance")
        .Field<&HelicopterCamera::height>("height")
        .Field<&HelicopterCamera::heightDamping>("heightDamping")
        .Field<&HelicopterCamera::lookAtHeight>("lookAtHeight")
        .Field<&HelicopterCamera::rotationSnapTime>("rotationSnapTime")
        .Field<&HelicopterCamera::distanceSnapTime>("distanceSnapTime")
        .Field<&HelicopterCamera::distanceMultiplier>("distanceMultiplier")
        .Field<&HelicopterCamera::counterRotation>("counterRotation");
}

// --- CameraOrbit ---

void CameraOrbit::Init() {
    // The camera's rotation is not reset, so the pitch limits count from whatever pitch it has at
    // this moment. Setting the target distance to the present one stops a zoom under way.
    y = 0.0f;
    xVelocity = 0.0f;
    yVelocity = 0.0f;
    zoomVelocity = 0.0f;
    targetDistance = distance;
}

void CameraOrbit::OnEnable() {
    Init();
}

void CameraOrbit::ReadTouches() {
    const engine::Input* input = InputOf(GetEngine());
    if (!input)
        return;
    const auto touches = input->Touches();
    for (const engine::Touch& t : touches) {
        if (t.phase != engine::TouchPhase::Moved || input->IsPointerOverInterface(t.id))
            continue;
        if (touches.size() == 1) {
            // Drags feed a velocity that OnFrame applies and then damps, so the turn runs on after
            // the finger stops. Ten pixels add 0.5 degrees per frame, which at a dampening of 0.9
            // adds up to about 5 degrees.
            xVelocity += t.delta.x * kTouchSpeed;
            yVelocity += t.delta.y * -kTouchSpeed;
        }
    }
    // Two fingers: closer together zooms out, further apart zooms in.
    if (touches.size() == 2) {
        // The fingers' previous positions are rebuilt from their deltas, so no pinch state is
        // kept. A gap shrinking from 200 to 150 pixels adds 1 m to the zoom.
        const engine::Touch& a = touches[0];
        const engine::Touch& b = touches[1];
        const float now = (a.position - b.position).Magnitude();
        const float before = ((a.position - a.delta) - (b.position - b.delta)).Magnitude();
        zoomVelocity -= (now - before) * kPinchZoom;
    }
    if (!input->IsPointerOverInterface())
        zoomVelocity -= input->MouseWheel() * kWheelZoom;
}

void CameraOrbit::OnFrame() {
    ReadTouches();
    engine::Transform& t = Object().GetTransform();
    // Yaw goes about the world's vertical and pitch about the camera's own side axis, which keeps
    // the two from building up a roll.
    t.Rotate({0.0f, xVelocity, 0.0f}, engine::Space::World);
    // The step is trimmed, not the sum, so y stays equal to the pitch really applied. At 58
    // degrees with a step of 5 and a limit of 60, the step becomes 2.
    const float lo = yMinLimit + yLimitOffset;
    const float hi = yMaxLimit + yLimitOffset;
    if (y + yVelocity < lo)
        yVelocity = lo - y;
    else if (y + yVelocity > hi)
        yVelocity = hi - y;
    y += yVelocity;
    t.Rotate({yVelocity, 0.0f, 0.0f}, engine::Space::Self);

    if (targetDistance + zoomVelocity < minDistance)
        zoomVelocity = minDistance - targetDistance;
    else if (targetDistance + zoomVelocity > maxDistance)
        zoomVelocity = maxDistance - targetDistance;
    targetDistance += zoomVelocity;
    // Closes a fixed share of the gap per frame: at 0.5, a zoom from 10 to 12 m passes 11 and then
    // 11.5.
    distance = scalar::Lerp(distance, targetDistance, smoothingZoom);

    // Placed after both turns, since the offset uses the new rotation. Without a target the camera
    // only turns.
    if (const engine::SceneObject* aim = target.Get())
        t.SetPosition(aim->GetTransform().Position() + t.Rotation() * Vector3{0, 0, -distance});

    // A zoom step is used once, its easing coming from the lerp above, while the turn velocities
    // fade over the following frames.
    zoomVelocity = 0.0f;
    xVelocity *= dampeningX;
    yVelocity *= dampeningY;
}

void CameraOrbit::Describe(engine::TypeBuilder& b) {
    b.Field<&CameraOrbit::target>("target")
        .Field<&CameraOrbit::distance>("distance")
        .Field<&CameraOrbit::yLimitOffset>("yLimitOffset")
        .Field<&CameraOrbit::yMinLimit>("yMinLimit")
        .Field<&CameraOrbit::yMaxLimit>("yMaxLimit")
        .Field<&CameraOrbit::minDistance>("minDistance")
        .Field<&CameraOrbit::maxDistance>("maxDistance")
        .Field<&CameraOrbit::targetDistance>("targetDistance")
        .Field<&CameraOrbit::dampeningX>("dampeningX")
        .Field<&CameraOrbit::dampeningY>("dampeningY")
        .Field<&CameraOrbit::smoothingZoom>("smoothingZoom");
    b.Message<&CameraOrbit::Init>("Init");
}

// --- TouchCameraRotation ---

void TouchCameraRotation::Turn(float degrees) {
    engine::Transform& t = Object().GetTransform();
    const Vector3 pivot = target ? target->GetTransform().Position() : t.Position();
    t.RotateAround(pivot, Vector3::Up(), degrees);
}

void TouchCameraRotation::OnFrame() {
    const float dt = GetEngine().GetTime().DeltaTime();
    if (AutoRotate2)
        Turn(kIdleSpin * dt);
    if (AutoRotate) {
        // A full fling turns 5 degrees on each of 30 frames, 150 in all, in the direction the last
        // drag step turned. If that step was zero, the frames run out without a turn.
        temp = kFlingTurn;
        if (x > 0.0f)
            Turn(-temp);
        else if (x < 0.0f)
            Turn(temp);
        if (++counter >= kFlingFrames) {
            AutoRotate = false;
            counter = 0;
            temp = 15.0f;
        }
    }
    const engine::Input* input = InputOf(GetEngine());
    if (!input)
        return;
    const auto touches = input->Touches();
    if (!touches.empty()) {
        counter = 0;
        AutoRotate = false;
        AutoRotate2 = false;
        const engine::Touch& first = touches.front();
        if (first.phase == engine::TouchPhase::Began)
            firstPoint = first.position;
        if (first.phase == engine::TouchPhase::Moved) {
            isMoving = true;
            float dx = first.position.x - firstPoint.x;
            float dy = first.position.y - firstPoint.y;
            // firstPoint moves along with the finger, so these are steps since the last movement
            // and not the length of the whole drag.
            if (std::fabs(dx) <= kDeadZone)
                dx = 0.0f;
            if (std::fabs(dy) <= kDeadZone)
                dy = 0.0f;
            x = dx;
            if (dx != 0.0f)
                x1 = dx;
            // Horizontal and vertical steps turn about the same axis with opposite signs, so equal
            // steps cancel. A step of 8 pixels across at 60 frames per second turns a third of a
            // degree.
            Turn(-(sensitivity * dx * dt));
            Turn(sensitivity * dy * dt);
            firstPoint = first.position;
        }
    }
    const bool released =
        (!touches.empty() && (touches.front().phase == engine::TouchPhase::Ended ||
                              touches.front().phase == engine::TouchPhase::Canceled)) ||
        input->GetMouseButtonUp(engine::MouseButton::Left);
    // Checked after the touch block, which switches both spins off even on the frame the finger
    // lifts. A tap brings back only the idle spin; a drag also starts one fling.
    if (released) {
        AutoRotate2 = true;
        if (isMoving) {
            AutoRotate = true;
            counter = 0;
            temp = 15.0f;
            isMoving = false;
        }
    }
}

void TouchCameraRotation::Describe(engine::TypeBuilder& b) {
    b.Field<&TouchCameraRotation::target>("target")
        .Field<&TouchCameraRotation::sensitivity>("sensitivity")
        .Field<&TouchCameraRotation::AutoRotate2>("AutoRotate2");
}

} // namespace game
