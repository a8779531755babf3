#pragma once
// The showroom's camera: the player turns it around the car by dragging (mouse or one
// finger, not over the interface) or with a controller's right stick, and it glides from
// one pose to another (the landing view, the garage view, close to the rims ...).

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace game {

class GarageCamera : public engine::Behaviour {
public:
    /// The point turned around (the turntable under the car).
    engine::Ref<engine::SceneObject> target;
    /// Degrees per pixel of drag, and per second at a full push of the right stick.
    float sensitivity = 0.3f;
    float stickSpeed = 120.0f;

    /// Moves the camera to `pose` (an object beside it in the showroom) over `duration`
    /// seconds, easing in and out; the turn the player gave is kept. A glide started over
    /// one in progress starts from where the camera is.
    void GlideTo(const engine::SceneObject& pose, float duration);
    /// Stops a glide where it is.
    void StopGlide() { gliding_ = false; }
    bool Gliding() const { return gliding_; }
    /// Progress of the glide, 0 to 1.
    float Progress() const { return et; }
    /// Degrees the player has turned the view about the car.
    float Turn() const { return turn_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;

private:
    /// Takes the camera's pose in the scene as the one turned, the first time.
    void Capture();
    void Place();

    // The pose glided from and to, as local position and rotation, before the turn.
    engine::Vector3 fromPos_{};
    engine::Quaternion fromRot_ = engine::Quaternion::Identity();
    engine::Vector3 toPos_{};
    engine::Quaternion toRot_ = engine::Quaternion::Identity();
    engine::Vector3 pos_{};
    engine::Quaternion rot_ = engine::Quaternion::Identity();
    bool posed_ = false;
    bool gliding_ = false;
    float elapsed_ = 0.0f;
    float duration_ = 0.5f;
    float et = 0.0f;
    float turn_ = 0.0f;
};

} // namespace game
