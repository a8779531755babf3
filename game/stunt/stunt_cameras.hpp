#pragma once
// The stunt levels' and menus' cameras beside the side camera: a chase camera that follows
// the bike (and the rider's body after a fall), a free look the player drags, an orbit
// camera turned and zoomed by touches, and a menu camera that spins around the vehicle.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>

namespace engine {
class RigidBody;
class SceneObject;
} // namespace engine

namespace game {

class MotorbikeController;

/// Lets the player look around with the camera it sits on: a drag of the mouse's primary
/// button or of one finger (not over the interface) turns the camera about the vertical
/// axis through its target. A chase camera on the same object stops steering its own turn
/// while the player looks.
class LookAround : public engine::Behaviour {
public:
    /// The point turned around (the chase camera sets it to what it follows).
    engine::Ref<engine::SceneObject> target;
    /// Degrees per pixel of drag.
    float sensitivity = 0.25f;

    /// The player moved the view this frame.
    bool IsMoving() const { return moving_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;

private:
    bool moving_ = false;
};

/// The chase camera, run after every frame's updates: it keeps `distance` behind and
/// `height` above what it follows, turning with it (a critically damped spring of
/// `rotationSnapTime` on the turn), and looks at it raised by `lookAtHeight`. It follows the
/// vehicle (`PrimaryTarget`, or the spawned bike when that is unset); when the rider falls it
/// switches to the rider's body (the "Armature/Hips" of the object tagged "Ragdoll") unless a
/// `SecondaryTarget` is set, and back to the vehicle when the fall is over, once per change.
/// Without a ragdoll or hips it stays on the vehicle.
///
/// With `counterRotation` the left and right keys swing the camera round (`LateRot`); while
/// W is held the distance grows with the speed (`distanceMultiplier` metres per m/s).
class HelicopterCamera : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::SceneObject> PrimaryTarget;
    engine::Ref<engine::SceneObject> SecondaryTarget;
    float distance = 20.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float lookAtHeight = 1.0f;
    float rotationSnapTime = 0.3f;
    float distanceSnapTime = 0.5f;
    float distanceMultiplier = 0.0f;
    bool counterRotation = false;

    // --- working state ---
    engine::Ref<engine::RigidBody> parentBody;
    float initialdistanceMultiplier = 0.0f;
    float usedDistance = 0.0f;
    float wantedRotationAngle = 0.0f;
    float wantedHeight = 0.0f;
    float currentRotationAngle = 0.0f;
    float currentHeight = 0.0f;
    engine::Vector3 wantedPosition{};
    float yVelocity = 0.0f;
    float zVelocity = 0.0f;
    float LateRot = 0.0f;
    bool changed = false;
    bool prevFallen = false;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    void Follow(engine::SceneObject* object);
    void SwitchTarget();
    float FollowedSpeed() const;

    engine::Ref<LookAround> freeLook_;
    engine::Ref<MotorbikeController> vehicle_;
};

/// A camera turned about its target by touches and zoomed by a pinch or the mouse wheel,
/// with the turn and the zoom easing out. The pitch is held within `yMinLimit` to
/// `yMaxLimit` (shifted by `yLimitOffset`), the distance within `minDistance` to
/// `maxDistance`.
class CameraOrbit : public engine::Behaviour {
public:
    /// Degrees of turn per pixel of touch movement.
    static constexpr float kTouchSpeed = 0.05f;
    /// Metres of zoom per notch of the wheel and per pixel of pinch.
    static constexpr float kWheelZoom = 1.0f;
    static constexpr float kPinchZoom = 0.02f;

    engine::Ref<engine::SceneObject> target;
    float distance = 10.0f;
    float yLimitOffset = 0.0f;
    float yMinLimit = -60.0f;
    float yMaxLimit = 60.0f;
    float minDistance = 5.0f;
    float maxDistance = 15.0f;
    float targetDistance = 10.0f;
    float dampeningX = 0.9f;
    float dampeningY = 0.9f;
    float smoothingZoom = 0.5f;
    float zoomVelocity = 0.0f;
    float xVelocity = 0.0f;
    float yVelocity = 0.0f;
    /// The pitch turned so far, degrees.
    float y = 0.0f;

    /// Back to no turn and no zoom moving, at the present distance.
    void Init();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    void ReadTouches();
};

/// A menu camera that turns around its target about the vertical axis: slowly by itself
/// until touched, with a drag (a finger or the mouse), and for half a second after a drag
/// ends in the direction it went (a fling); it spins by itself again once let go.
class TouchCameraRotation : public engine::Behaviour {
public:
    /// The idle spin, degrees per second; the fling's turn per frame, degrees, and its frames.
    static constexpr float kIdleSpin = 5.0f;
    static constexpr float kFlingTurn = 5.0f;
    static constexpr std::int32_t kFlingFrames = 30;
    /// Movement smaller than this does not count, pixels.
    static constexpr float kDeadZone = 0.5f;

    engine::Ref<engine::SceneObject> target;
    float sensitivity = 2.5f;
    bool AutoRotate2 = true;
    bool AutoRotate = false;
    std::int32_t counter = 0;
    float temp = 15.0f;
    /// The last horizontal drag step (and the last one that was not zero), pixels.
    float x = 0.0f;
    float x1 = 0.0f;
    engine::Vector2 firstPoint{};
    bool isMoving = false;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;

private:
    void Turn(float degrees);
};

/// Smooth-damp of an angle, degrees: the way round that is shorter.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime);

} // namespace game
