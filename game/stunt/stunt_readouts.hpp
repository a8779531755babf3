#pragma once
// Readouts and small display helpers of the stunt scenes: the bike's telemetry, the frame
// time, and an object shown or hidden by a button.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/wheel_collider.hpp"

#include <string>

namespace engine {
class Text;
} // namespace engine

namespace game {

class MotorbikeController;

/// The bike's telemetry on five captions found by their objects' names: "Velocity" (km/h,
/// red above kFastKmh), "Lean" (the roll, degrees in -180 … 180, red beyond kSteepLean),
/// "Omega" (the lean controller's lean gain), "Steer" (the front wheel's steering, degrees)
/// and "Rear" (the rear tyre's load, N). The bike is the level's; its wheels are found by
/// their paths on the bike, else taken from the bike's controller.
class MotorDetails : public engine::Behaviour {
public:
    static constexpr float kFastKmh = 90.0f;
    static constexpr float kSteepLean = 40.0f;

    engine::Ref<MotorbikeController> vehicle;
    engine::Ref<engine::Text> velocityText;
    engine::Ref<engine::Text> leanText;
    engine::Ref<engine::Text> omegaText;
    engine::Ref<engine::Text> steerText;
    engine::Ref<engine::Text> rearText;
    engine::Ref<engine::WheelCollider> frontWheel;
    engine::Ref<engine::WheelCollider> rearWheel;
    /// The rear wheel's last ground contact.
    engine::WheelHit hit;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    void FindParts();
};

/// The frame time and rate on its text, smoothed: "16.7 ms (60 fps)". Real time, so it
/// reads the same while the game is paused.
class FPSDisplay : public engine::Behaviour {
public:
    /// The smoothed frame time, s.
    float deltaTime = 0.0f;
    /// Its own object's text when unset.
    engine::Ref<engine::Text> fpsText;

    /// The readout for a frame time in seconds.
    static std::string Format(float seconds);

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;
};

} // namespace game
