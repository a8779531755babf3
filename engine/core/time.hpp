#pragma once
// Frame time, scaled time and the fixed physics step.

#include <cstdint>

namespace engine {

class Clock;

/// The engine's time service. Scaled time (time scale applied) drives game logic, the
/// fixed physics steps and routine waits; real time comes from the injected Clock.
class Time {
public:
    static constexpr float kDefaultFixedStep = 0.02f;
    static constexpr float kDefaultMaxFrameTime = 1.0f / 3.0f;

    explicit Time(const Clock& clock);

    /// Scale applied to real time; 0 freezes scaled time (and so physics) while frames go on.
    float TimeScale() const { return timeScale_; }
    /// Negative scales are stored as 0; NaN and infinity are refused with an error line.
    void SetTimeScale(float scale);

    /// Length of one physics step in scaled seconds; may change at run time.
    float FixedStep() const { return fixedStep_; }
    /// Values below 0.0001 s are raised to it, so a step can never be empty.
    void SetFixedStep(float seconds);

    /// Cap on one frame's scaled time, so a long stall does not run a burst of catch-up steps.
    float MaxFrameTime() const { return maxFrameTime_; }
    void SetMaxFrameTime(float seconds);

    /// Scaled length of the current frame; inside a physics step, the fixed step.
    float DeltaTime() const { return inPhysicsStep_ ? fixedStep_ : deltaTime_; }
    /// Scaled length of the current frame, also inside a physics step.
    float FrameDeltaTime() const { return deltaTime_; }
    /// Real length of the current frame, unaffected by the time scale and the cap.
    float RealDeltaTime() const { return realDeltaTime_; }
    /// Scaled seconds since the engine started (inside a physics step: the step's time).
    float SinceStart() const {
        return static_cast<float>(inPhysicsStep_ ? fixedTime_ : scaledTime_);
    }
    /// SinceStart() in double precision, for deadlines that must not drift in long runs.
    double ScaledNow() const { return inPhysicsStep_ ? fixedTime_ : scaledTime_; }
    /// Scaled time that the current (or last) physics step brings the simulation up to:
    /// the first 0.02 s step reads 0.02.
    float FixedTime() const { return static_cast<float>(fixedTime_); }
    /// Real seconds since the engine started, read from the clock now.
    double RealSinceStart() const;
    /// Scaled seconds since the active scene was loaded.
    float SinceSceneLoad() const { return static_cast<float>(scaledTime_ - sceneLoadTime_); }
    /// Frames begun since start; the first frame is 1.
    std::uint64_t FrameCount() const { return frameCount_; }
    /// Physics steps run since start.
    std::uint64_t FixedStepCount() const { return fixedStepCount_; }

    /// Frames per second the runner paces to; 0 or below means as fast as possible.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    /// True while behaviours' physics steps and the physics world step run.
    bool InPhysicsStep() const { return inPhysicsStep_; }

    // --- driven by the engine's frame loop ---
    /// Reads the clock and computes this frame's real and scaled lengths.
    void BeginFrame();
    /// True (and advances fixed time) while another physics step is due this frame.
    bool NextFixedStep();
    void SetInPhysicsStep(bool on) { inPhysicsStep_ = on; }
    /// Marks the moment the active scene was loaded.
    void MarkSceneLoaded() { sceneLoadTime_ = scaledTime_; }

private:
    static bool Accept(float value, const char* what);

    const Clock& clock_;
    double startReal_;
    double lastReal_;
    double scaledTime_ = 0;
    double fixedTime_ = 0;
    double sceneLoadTime_ = 0;
    float timeScale_ = 1;
    float fixedStep_ = kDefaultFixedStep;
    float maxFrameTime_ = kDefaultMaxFrameTime;
    float deltaTime_ = 0;
    float realDeltaTime_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t fixedStepCount_ = 0;
    int targetFrameRate_ = 60;
    bool inPhysicsStep_ = false;
};

} // namespace engine
