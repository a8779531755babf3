#include "game/vehicles/follow_player.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/math/scalar.hpp"
#include "engine/render/camera.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/vehicles/player_movement.hpp"

namespace game {

namespace {
const engine::MessageId kShakeCamera("ShakeCamera");
} // namespace

void FollowPlayer::CamMode::Describe(engine::TypeBuilder& b) {
    b.Field<&CamMode::source>("source");
    b.Field<&CamMode::target>("target");
    b.Field<&CamMode::foV>("foV");
}

void FollowPlayer::ShakeData::Describe(engine::TypeBuilder& b) {
    b.Field<&ShakeData::duration>("duration");
    b.Field<&ShakeData::noise>("noise");
    b.Field<&ShakeData::smoothTime>("smoothTime");
}

void FollowPlayer::Describe(engine::TypeBuilder& b) {
    b.Field<&FollowPlayer::thisCam>("thisCam");
    b.Field<&FollowPlayer::camModes>("camModes");
    b.Field<&FollowPlayer::camSlowMo>("camSlowMo");
    b.Field<&FollowPlayer::hitShake>("hitShake");
    b.Field<&FollowPlayer::speedFovFrom>("speedFovFrom");
    b.Field<&FollowPlayer::speedFovFull>("speedFovFull");
    b.Field<&FollowPlayer::speedFovGain>("speedFovGain");
    b.Field<&FollowPlayer::nitroFovGain>("nitroFovGain");
    b.Field<&FollowPlayer::fovSmoothTime>("fovSmoothTime");
    b.Message<&FollowPlayer::ChangeCamera>("ChangeCamera");
    b.Message<&FollowPlayer::ChangeCameraMode>("ChangeCameraMode");
    b.Message<&FollowPlayer::OnSlowMoActive>("OnSlowMoActive");
    b.Message<&FollowPlayer::ShakeCamera>("ShakeCamera");
    b.Message<&FollowPlayer::OnFollowCharaEnter>("OnFollowCharaEnter");
    b.Message<&FollowPlayer::OnFollowCharaExec>("OnFollowCharaExec");
    b.Message<&FollowPlayer::OnFollowCharaExit>("OnFollowCharaExit");
}

TimeSource& FollowPlayer::Clock() const {
    return TimeManager::Instance()->MasterSource();
}

engine::Camera* FollowPlayer::Cam() {
    if (!thisCam)
        thisCam = Object().FindComponent<engine::Camera>();
    return thisCam.Get();
}

const PlayerMovement* FollowPlayer::pD() const {
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    return session ? session->CarToFollow() : nullptr;
}

void FollowPlayer::RequestHitShake(engine::Engine& engine) {
    // Optional: a car driven without a chase camera (a test, a menu) shakes nothing.
    if (engine::Camera* main = engine::Camera::Main(engine))
        main->Object().Send(kShakeCamera, engine::Receiver::Optional);
}

// --- life cycle ---

void FollowPlayer::OnCreate() {
    Cam();
}

void FollowPlayer::OnStart() {
    goalSourceOffset = lastSourceOffset = camModes[0].source;
    goalTargetOffset = lastTargetOffset = camModes[0].target;
    currentShakeData = ShakeData(0.0f, 0.0f, 0.0f);
    // The start sequence: from view 0 through 1 to the cinematic view 2.
    ChangeCamera();
    ChangeCameraMode();
    ChangeCameraMode();
}

void FollowPlayer::OnEnable() {
    ResetTime();
}

void FollowPlayer::OnDisable() {
    ResetTime();
}

void FollowPlayer::ResetTime() {
    // Only slow motion ends: a game paused meanwhile stays paused. FindInstance: a camera
    // torn down with its scene must not make a clock.
    if (TimeManager* clock = TimeManager::FindInstance())
        clock->SetSlowMotion(false);
    if (inSlowMoView && Started())
        ChangeCamera();
}

// --- views ---

void FollowPlayer::SetcameraIndex(int index) {
    c_Index = (index >= 0 && index < kViewCount) ? index : 0;
}

void FollowPlayer::ChangeCamera() {
    const CamMode& view = camModes[static_cast<std::size_t>(c_Index)];
    viewFov = view.foV;
    ApplyFov();
    inSlowMoView = false;
    StartEasing(view.source, view.target, cameraSwitchTime);
}

void FollowPlayer::ChangeCameraMode() {
    SetcameraIndex(c_Index + 1);
    ChangeCamera();
}

void FollowPlayer::OnSlowMoActive(bool active) {
    SetSlowmo(active);
    if (active) {
        inSlowMoView = true;
        StartEasing(camSlowMo.source, camSlowMo.target, slowmoEnterTime);
    } else {
        ChangeCamera();
    }
}

void FollowPlayer::SetSlowmo(bool on) {
    TimeManager::Instance()->SetSlowMotion(on);
}

void FollowPlayer::StartEasing(const engine::Vector3& goalSource, const engine::Vector3& goalTarget,
                               float duration) {
    interpolating = true;
    startEaseTime = Clock().TotalTime();
    easeTimeDuration = duration;
    goalSourceOffset = goalSource;
    goalTargetOffset = goalTarget;
}

float FollowPlayer::EaseTo(float current, float goal) {
    if (!interpolating)
        return goal;
    // Ease in and out over the two halves of the duration, applied to what is left of the
    // way each frame; once the time is up the remaining axes snap to their goals.
    const float elapsed = Clock().TotalTime() - startEaseTime;
    const float d = elapsed / (easeTimeDuration * 0.5f);
    float result;
    if (d < 1.0f) {
        result = current + (goal - current) * 0.5f * d * d;
    } else {
        const float u = d - 1.0f;
        result = current + (goal - current) * -0.5f * (u * (u - 2.0f) - 1.0f);
    }
    if (easeTimeDuration <= elapsed)
        interpolating = false;
    return result;
}

engine::Vector3 FollowPlayer::EaseTo(const engine::Vector3& current, const engine::Vector3& goal) {
    const float x = EaseTo(current.x, goal.x);
    const float y = EaseTo(current.y, goal.y);
    const float z = EaseTo(current.z, goal.z);
    return {x, y, z};
}

// --- shakes ---

void FollowPlayer::StartShakeCamera(const ShakeData& sData) {
    if (shakeCameraActive && currentShakeData.noise > sData.noise)
        return;
    currentShakeData = sData;
    shakeCameraActive = true;
    shakeStartTime = Clock().TotalTime();
}

void FollowPlayer::StopShakeCamera() {
    currentShakeData = ShakeData(0.0f, 0.0f, 0.0f);
    noiseStrength = 0.0f;
    noise = engine::Vector3::Zero();
    shakeCameraActive = false;
}

void FollowPlayer::ShakeStep(float dt) {
    const float elapsed = Clock().TotalTime() - shakeStartTime;
    if (elapsed <= currentShakeData.duration) {
        if (currentShakeData.smoothTime > 0.0f)
            noiseStrength =
                engine::scalar::SmoothDamp(noiseStrength, currentShakeData.noise, noiseStrengthVel,
                                           currentShakeData.smoothTime, kShakeMaxSpeed, dt);
        else
            noiseStrength = currentShakeData.noise;
        if (noiseStrength > 0.0f) {
            const engine::Vector3 towards = GetEngine().Rng().OnUnitSphere();
            noise = noise + (towards - noise) * (dt * kNoiseFollowRate);
        } else {
            noise = engine::Vector3::Zero();
        }
    }
    if (elapsed >= currentShakeData.duration)
        StopShakeCamera();
}

// --- the sense of speed ---

void FollowPlayer::SpeedFovStep(const PlayerMovement& car, float dt) {
    const float forward = car.Velocity().z;
    float wanted = speedFovGain * engine::scalar::InverseLerp(speedFovFrom, speedFovFull, forward);
    if (car.nitroActive)
        wanted += nitroFovGain;
    // A paused clock gives dt 0: the field of view holds.
    if (dt > 0.0f)
        fovWidening =
            engine::scalar::SmoothDamp(fovWidening, wanted, fovWideningVel, fovSmoothTime, dt);
}

void FollowPlayer::ApplyFov() {
    if (engine::Camera* cam = Cam())
        cam->fieldOfView = viewFov * (1.0f + fovWidening);
}

// --- the frame ---

void FollowPlayer::OnFollowCharaExec(float /*time*/) {
    if (!Enabled())
        return;
    const PlayerMovement* car = pD();
    if (!car)
        return;
    TimeSource& clock = Clock();
    const float dt = GetEngine().GetTime().FixedStep();
    const engine::Vector3 p = car->Object().GetTransform().Position();

    // View 0 holds the middle of the road; the others lean with the car.
    const float sideways = c_Index == 0 ? 0.0f : kSidewaysFollow * p.x;
    const engine::Vector3 pivot{sideways, 0.0f, p.z};

    lastSourceOffset = EaseTo(lastSourceOffset, goalSourceOffset);
    lastTargetOffset = EaseTo(lastTargetOffset, goalTargetOffset);

    engine::Transform& t = Object().GetTransform();
    t.SetPosition(pivot + lastSourceOffset + noise * noiseStrength);
    t.LookAt(pivot + lastTargetOffset, engine::Vector3::Up());

    SpeedFovStep(*car, clock.DeltaTime());
    ApplyFov();

    if (!clock.IsPaused() && shakeCameraActive)
        ShakeStep(dt);
}

} // namespace game
