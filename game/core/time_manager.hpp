#pragma once
// The owner of the game clocks.

#include "game/core/singleton.hpp"
#include "game/core/time_source.hpp"

#include <memory>
#include <vector>

namespace game {

/// Owns the master game clock (made with the manager, never replaced) and any other
/// sources, advances them all once per frame, and pauses the master while the
/// application is in the background.
///
/// It is also the one writer of the engine's time scale and physics step during play.
/// Two wishes meet here, and the engine gets what follows from both: the game's pause (the
/// master clock's counted pause) and slow motion. So a pause and resume during slow motion
/// comes back to slow motion, and slow motion that ends during a pause leaves the game
/// paused, to resume at normal speed.
class TimeManager : public Singleton<TimeManager> {
public:
    /// The physics step at normal speed, seconds.
    static constexpr float kNormalFixedStep = 0.02f;
    /// Slow motion runs the engine at this fraction of real time, and the physics step
    /// shrinks by the same factor (0.01 s), so physics keeps its steps per real second.
    static constexpr float kSlowMotionScale = 0.5f;

    /// Whether losing and regaining focus pauses and resumes the master clock.
    bool manageFocus = true;
    /// Mirrors the platform setting that keeps the game running in the background; focus
    /// changes are then ignored.
    bool runInBackground = false;
    /// Phones report focus changes around every system popup: they are ignored there.
    bool ignoreFocusOnThisPlatform = kFocusIgnoredByPlatform;
    bool appIsPaused = false;
    bool appIsFocused = true;

#if defined(__ANDROID__)
    static constexpr bool kFocusIgnoredByPlatform = true;
#else
    static constexpr bool kFocusIgnoredByPlatform = false;
#endif

    TimeManager();

    /// The game clock read by the race, the cars, the camera and the displays.
    TimeSource& MasterSource() const {
        return *masterSource;
    }
    std::shared_ptr<TimeSource> SharedMasterSource() const {
        return masterSource;
    }
    /// Adds a source advanced every frame after those already there.
    void AddSource(std::shared_ptr<TimeSource> source);
    /// Removes the first occurrence of `source`.
    void RemoveSource(const TimeSource* source);
    std::size_t SourceCount() const {
        return sources.size();
    }

    /// Tells the level (the tree of the engine's LevelRoot) that the game paused / resumed.
    void OnGamePaused();
    void OnGameResumed();

    // --- the engine's time scale and physics step ---
    /// The game's pause: one more pause of the master clock (pauses are counted, and the
    /// application's own pauses share the count).
    void PauseGame();
    /// Takes back one pause of the master clock, and only when it is paused, so a stray
    /// resume cannot run the count below 0.
    void ResumeGame();
    bool IsGamePaused() const;
    /// Slow motion on or off; it holds through a pause, and a pause holds through it.
    void SetSlowMotion(bool on);
    bool SlowMotion() const {
        return slowMotion;
    }
    /// The engine's time scale as the pause and slow motion make it: 0 while the master is
    /// paused (or pausing), else its multiplier, halved in slow motion.
    float EngineTimeScale() const;
    /// 0.02 s, or 0.01 s in slow motion, paused or not, so a resume changes only the scale.
    float EngineFixedStep() const;
    /// Writes both to the engine. The master clock calls it on its pause edges and when
    /// its multiplier is written; nothing else in the game writes them.
    void ApplyEngineTime();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnDestroy() override;
    void OnFrame() override;
    void OnAppPause(bool pause) override;
    void OnAppFocus(bool focus) override;

private:
    void TellLevel(engine::MessageId notice) const;

    std::shared_ptr<TimeSource> masterSource;
    std::vector<std::shared_ptr<TimeSource>> sources;
    bool slowMotion = false;
};

} // namespace game
