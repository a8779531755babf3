#pragma once
// A pausable, scalable game clock.

namespace engine {
class Engine;
}

namespace game {

class TimeManager;

/// A game clock advanced once per frame by the TimeManager. Game logic that must stop
/// while the game is paused reads its time here instead of from the engine.
///
/// Pauses are counted: the clock is paused while more pauses than resumes were issued.
/// Only the first pause and the resume that brings the count back to exactly 0 notify;
/// on the master clock they also have the TimeManager set the engine's time scale (0 while
/// paused; after, the multiplier, halved in slow motion) and broadcast "OnPause" /
/// "OnResume" to the level.
class TimeSource {
public:
    /// Cap on one advance, before scaling (the float nearest 1/12 s).
    static constexpr float kDefaultMaxDeltaTime = 1.0f / 12.0f;

    /// A clock on the current engine's real time.
    TimeSource();
    virtual ~TimeSource() = default;
    TimeSource(const TimeSource&) = delete;
    TimeSource& operator=(const TimeSource&) = delete;

    float TotalTime() const { return totalTime; }
    /// 0 while paused.
    float DeltaTime() const { return IsPaused() ? 0.0f : deltaTime; }
    /// 0 while paused.
    float TimeMultiplier() const { return IsPaused() ? 0.0f : timeMultiplier; }
    /// Negative values are stored as 0; on the master the engine's time scale follows at once
    /// (through the TimeManager, which also applies slow motion).
    void SetTimeMultiplier(float value);
    bool IsPaused() const { return pauseCounter > 0; }
    /// True when this is the TimeManager's master source.
    bool IsMaster() const;

    void Pause();
    /// Callers resume only after a pause of their own: a resume at count 0 drives the
    /// count negative, and the clock then runs through later pauses until it is back at 0.
    void Resume();
    /// Restarts the clock at the engine's real time now; the pause count is kept.
    void Reset();

    int PauseCounter() const { return pauseCounter; }
    /// Paused, or delivering the notice of its first pause (the count rises after it).
    bool PausedOrPausing() const { return IsPaused() || lockPause; }
    float MaxDeltaTime() const { return maxDeltaTime; }

protected:
    virtual void OnPause() {}
    virtual void OnResume() {}

private:
    friend class TimeManager;
    /// One frame's advance; only the manager calls it.
    void Advance();
    double Now() const;

    engine::Engine* engine_;
    // 32-bit like the rest of the game's clock arithmetic.
    float realTime = 0;
    float totalTime = 0;
    float deltaTime = 0;
    float timeMultiplier = 1.0f;
    int pauseCounter = 0;
    float maxDeltaTime = kDefaultMaxDeltaTime;
    bool lockPause = false;
};

} // namespace game
