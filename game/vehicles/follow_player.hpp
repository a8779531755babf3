#pragma once
// The chase camera.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"

#include <array>

namespace engine {
class Camera;
}

namespace game {

class PlayerMovement;
class TimeSource;

/// The race camera on the camera object, beside a FiniteStateMachine whose one state
/// delivers "OnFollowCharaEnter" at start and "OnFollowCharaExec" every frame after every
/// other frame step; the following happens in the latter. It follows the car the race
/// session names (RaceSession::CarToFollow) from one of three views set in the scene,
/// eases between views, moves to a view of its own in slow motion and shakes on request.
///
/// Views and slow motion only set goals and a start time; the frame handler moves. The
/// offsets ease on the master clock, so a view change finishes in game time and stands
/// still while the game is paused; the car is still followed then, but no shake advances.
///
/// On top of each view's field of view the camera widens a little with the car's speed
/// and more under nitro (`speedFov*`, `nitroFovGain`), in proportion to the view's own, so
/// a long lens widens as much to the eye as a wide one; the widening eases on the master
/// clock and holds while the game is paused.
///
/// "ShakeCamera" (no argument; one sent with an argument is accepted and the argument
/// ignored) shakes the camera with `hitShake`: a car that hits something sends it to the
/// main camera's object, most simply through RequestHitShake.
class FollowPlayer : public engine::Behaviour {
public:
    /// One view: where the camera stands and where it looks, both relative to the pivot
    /// under the car, and its field of view.
    struct CamMode {
        engine::Vector3 source;
        engine::Vector3 target;
        /// Full vertical angle, degrees.
        float foV = 60.0f;
        static void Describe(engine::TypeBuilder& b);
    };

    /// One shake: how long (s), how strong (metres of offset at full strength), and how
    /// long its strength takes to build up (s; 0: at once).
    struct ShakeData {
        float duration = 0.0f;
        float noise = 0.0f;
        float smoothTime = 0.0f;
        ShakeData() = default;
        ShakeData(float duration_, float noise_, float smoothTime_)
            : duration(duration_)
            , noise(noise_)
            , smoothTime(smoothTime_) {}
        static void Describe(engine::TypeBuilder& b);
    };

    static constexpr int kViewCount = 3;
    /// Seconds of the ease to a view, and to the slow-motion view.
    static constexpr float cameraSwitchTime = 0.7f;
    static constexpr float slowmoEnterTime = 1.2f;
    /// The speed limit of the shake strength's smoothing.
    static constexpr float kShakeMaxSpeed = 300.0f;
    /// Per second of physics step, the fraction of the way the shake's direction moves to
    /// a new random point.
    static constexpr float kNoiseFollowRate = 8.0f;
    /// In views 1 and 2 the camera follows this much of the car's sideways position.
    static constexpr float kSidewaysFollow = 0.8f;

    // --- set in the scene ---
    /// The camera it drives; when not set, the camera on its own object.
    engine::Ref<engine::Camera> thisCam;
    std::array<CamMode, kViewCount> camModes{};
    CamMode camSlowMo;
    /// The shake of a hit ("ShakeCamera").
    ShakeData hitShake{0.35f, 0.18f, 0.05f};
    /// The field of view widens by up to speedFovGain of the view's own (0.12: 12 %) as the
    /// car's forward speed goes from speedFovFrom to speedFovFull (m/s), and by
    /// nitroFovGain more under nitro; the widening eases with a smoothing time of
    /// fovSmoothTime (s).
    float speedFovFrom = 30.0f;
    float speedFovFull = 90.0f;
    float speedFovGain = 0.12f;
    float nitroFovGain = 0.10f;
    float fovSmoothTime = 0.4f;

    // --- views ---
    /// The current view, 0 to 2.
    int cameraIndex() const { return c_Index; }
    /// Out-of-range writes (3 or more, and negative ones) select view 0.
    void SetcameraIndex(int index);
    /// The view's field of view at once, and an ease of the offsets to the view over 0.7 s.
    void ChangeCamera();
    /// The next view (after view 2, view 0), then ChangeCamera.
    void ChangeCameraMode();
    /// On: slow motion, and an ease to the slow-motion view over 1.2 s (the field of view
    /// stays). Off: normal speed, and back to the current view.
    void OnSlowMoActive(bool active);
    /// Slow motion on or off through the game clock, which owns the engine's time.
    void SetSlowmo(bool on);
    void StartEasing(const engine::Vector3& goalSource, const engine::Vector3& goalTarget,
                     float duration);

    // --- shakes ---
    /// Ignored while a stronger shake runs; otherwise this shake starts over now.
    void StartShakeCamera(const ShakeData& sData);
    void StopShakeCamera();
    /// The hit shake (the handler of "ShakeCamera").
    void ShakeCamera() { StartShakeCamera(hitShake); }
    /// Sends "ShakeCamera" to the engine's main camera, if there is one that answers it.
    static void RequestHitShake(engine::Engine& engine);

    // --- what the frame handler works with, for the display and tests ---
    bool Interpolating() const { return interpolating; }
    bool ShakeCameraActive() const { return shakeCameraActive; }
    const ShakeData& CurrentShakeData() const { return currentShakeData; }
    float NoiseStrength() const { return noiseStrength; }
    const engine::Vector3& LastSourceOffset() const { return lastSourceOffset; }
    const engine::Vector3& LastTargetOffset() const { return lastTargetOffset; }
    /// The view's own field of view (what ChangeCamera set), before the speed's widening.
    float ViewFov() const { return viewFov; }
    /// The widening for speed and nitro this frame, as a fraction of the view's field of view.
    float FovWidening() const { return fovWidening; }
    /// The car followed (the session's), or null.
    const PlayerMovement* pD() const;

    // --- the state machine's messages ---
    void OnFollowCharaEnter(float /*time*/) {}
    void OnFollowCharaExec(float time);
    void OnFollowCharaExit(float /*time*/) {}

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    TimeSource& Clock() const;
    engine::Camera* Cam();
    /// One axis of the ease from the previous frame's value towards the goal.
    float EaseTo(float current, float goal);
    engine::Vector3 EaseTo(const engine::Vector3& current, const engine::Vector3& goal);
    void ShakeStep(float dt);
    /// Eases the speed's widening towards what the car's speed and nitro ask for.
    void SpeedFovStep(const PlayerMovement& car, float dt);
    void ApplyFov();
    /// Back to normal time, and out of the slow-motion view if the camera was in it.
    void ResetTime();

    int c_Index = 0;
    engine::Vector3 goalSourceOffset;
    engine::Vector3 goalTargetOffset;
    engine::Vector3 lastSourceOffset;
    engine::Vector3 lastTargetOffset;
    bool interpolating = false;
    float startEaseTime = 0.0f;
    float easeTimeDuration = 1.0f;
    engine::Vector3 noise;
    float noiseStrength = 0.0f;
    float noiseStrengthVel = 0.0f;
    ShakeData currentShakeData;
    bool shakeCameraActive = false;
    float shakeStartTime = 0.0f;
    float viewFov = 60.0f;
    float fovWidening = 0.0f;
    float fovWideningVel = 0.0f;
    /// The offsets are going to (or at) the slow-motion view.
    bool inSlowMoView = false;
};

} // namespace game
