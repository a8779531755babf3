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
class TimeManager : public Singleton<TimeManager> {
public:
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

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;
    void OnAppPause(bool pause) override;
    void OnAppFocus(bool focus) override;

private:
    void TellLevel(engine::MessageId notice) const;

    std::shared_ptr<TimeSource> masterSource;
    std::vector<std::shared_ptr<TimeSource>> sources;
};

} // namespace game
