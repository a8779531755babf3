/*
 * Fills the stunt scenes' captions anew each frame, from the bike's live state and from the real
 * frame time. The bike readout looks up its captions once at start, but retries the bike and its
 * wheels each frame until they are found. Its values go through one helper, which skips a caption
 * that was not found. The frame-time readout works alone and shares no state with it.
 */
#include "game/stunt/stunt_readouts.hpp"

#include "engine/core/engine.hpp"
#include "engine/math/color.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/text.hpp"
#include "game/stunt/motorbike_controller.hpp"

#include <cmath>
#include <cstdio>

namespace game {

namespace {

constexpr engine::Color kWarning{1.0f, 0.0f, 0.0f, 1.0f};

engine::Text* TextNamed(const engine::Engine& engine, const char* name) {
    engine::SceneObject* object = engine.Find(name);
    return object ? object->FindComponent<engine::Text>() : nullptr;
}

// "Velocity [Km/h] : " and the value with one decimal.
void Show(engine::Text* text, const char* label, float value, bool warn) {
    if (!text)
        return;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(value));
    text->text.assign(label).append(number);
    text->SetColor(warn ? kWarning : engine::Color::White());
}

engine::WheelCollider* WheelAt(const engine::SceneObject& bike, const char* path) {
    engine::SceneObject* holder = bike.GetTransform().Find(path);
    return holder ? holder->FindComponent<engine::WheelCollider>() : nullptr;
}

} // namespace

// --- MotorDetails ---

void MotorDetails::OnStart() {
    velocityText = TextNamed(GetEngine(), "Velocity");
    leanText = TextNamed(GetEngine(), "Lean");
    omegaText = TextNamed(GetEngine(), "Omega");
    steerText = TextNamed(GetEngine(), "Steer");
    rearText = TextNamed(GetEngine(), "Rear");
    FindParts();
}

void MotorDetails::FindParts() {
    if (!vehicle)
        vehicle = GetEngine().FindComponent<MotorbikeController>();
    const MotorbikeController* bike = vehicle.Get();
    if (!bike)
        return;
    // Looked up only while unset; the wheel under the bike's holder wins over the controller's
    // own.
    if (!frontWheel) {
        engine::WheelCollider* found = WheelAt(bike->Object(), "WheelHolderForward/WCollider");
        frontWheel = found ? found : bike->WColForward.Get();
    }
    if (!rearWheel) {
        engine::WheelCollider* found = WheelAt(bike->Object(), "WheelHolderBack/WCollider");
        rearWheel = found ? found : bike->WColBack.Get();
    }
}

void MotorDetails::OnFrame() {
    FindParts(); // the level spawns its bike: it may come after this readout starts
    const MotorbikeController* bike = vehicle.Get();
    if (!bike)
        return;
    const engine::RigidBody* body = bike->Body();
    // Metres per second to km/h: 25 m/s gives 90.0, which still shows white because the test is
    // strictly greater.
    const float kmh = body ? body->Velocity().Magnitude() * 3.6f : 0.0f;
    Show(velocityText.Get(), "Velocity [Km/h] : ", kmh, kmh > kFastKmh);
    // Angles above 180 wrap to negative so that the size of the lean can be tested: 350 becomes
    // -10 and stays white, 300 becomes -60 and turns red.
    float roll = bike->Object().GetTransform().EulerAngles().z;
    if (roll > 180.0f)
        roll -= 360.0f;
    Show(leanText.Get(), "Lean Angle [deg] : ", roll, std::fabs(roll) > kSteepLean);
    Show(omegaText.Get(), "Control \u03c9 [rad\u22c5s\u22121] : ", bike->controlAngle, false);
    const engine::WheelCollider* front = frontWheel.Get();
    Show(steerText.Get(), "Steer Angle [deg] : ", front ? front->steerAngle : 0.0f, false);
    // With no rear wheel the contact query is skipped and hit stays as it was.
    if (const engine::WheelCollider* rear = rearWheel.Get(); rear && !rear->GetGroundHit(hit))
        hit = {}; // in the air the tyre carries nothing
    Show(rearText.Get(), "Rear Grip Force [N] : ", hit.force, false);
}

void MotorDetails::Describe(engine::TypeBuilder& b) {
    b.Field<&MotorDetails::vehicle>("vehicle");
}

// --- FPSDisplay ---

std::string FPSDisplay::Format(float seconds) {
    char line[48];
    // Guards the division: a zero time reads 0 fps, while 0.02 s gives "20.0 ms (50 fps)".
    const double fps = seconds > 0.0f ? 1.0 / static_cast<double>(seconds) : 0.0;
    std::snprintf(line, sizeof line, "%.1f ms (%.0f fps)", static_cast<double>(seconds) * 1000.0,
                  fps);
    return line;
}

void FPSDisplay::OnStart() {
    if (!fpsText)
        fpsText = Object().FindComponent<engine::Text>();
}

void FPSDisplay::OnFrame() {
    // Each frame closes a tenth of the gap to the newest time: from 0, steady 0.020 s frames give
    // 0.002, then 0.0038, so the reading climbs at first.
    deltaTime += (GetEngine().GetTime().RealDeltaTime() - deltaTime) * 0.1f;
    if (engine::Text* text = fpsText.Get())
        text->text = Format(deltaTime);
}

void FPSDisplay::Describe(engine::TypeBuilder& b) {
    b.Field<&FPSDisplay::fpsText>("fpsText");
}

} // namespace game
