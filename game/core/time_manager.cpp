#include "game/core/time_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "game/core/level_root.hpp"

#include <algorithm>

namespace game {

namespace {
const engine::MessageId kOnPause("OnPause");
const engine::MessageId kOnResume("OnResume");
} // namespace

TimeManager::TimeManager()
    : masterSource(std::make_shared<TimeSource>()) {
    sources.push_back(masterSource);
}

void TimeManager::Describe(engine::TypeBuilder& b) {
    b.Field<&TimeManager::manageFocus>("manageFocus");
    b.Field<&TimeManager::runInBackground>("runInBackground");
}

void TimeManager::AddSource(std::shared_ptr<TimeSource> source) {
    if (source)
        sources.push_back(std::move(source));
}

void TimeManager::RemoveSource(const TimeSource* source) {
    auto it = std::find_if(sources.begin(), sources.end(),
                           [&](const std::shared_ptr<TimeSource>& s) { return s.get() == source; });
    if (it != sources.end())
        sources.erase(it);
}

void TimeManager::TellLevel(engine::MessageId notice) const {
    if (const LevelRoot* level = GetEngine().GetService<LevelRoot>())
        level->Root().Broadcast(notice, engine::Receiver::Optional);
}

void TimeManager::OnGamePaused() {
    TellLevel(kOnPause);
}

void TimeManager::OnGameResumed() {
    TellLevel(kOnResume);
}

void TimeManager::PauseGame() {
    masterSource->Pause();
}

void TimeManager::ResumeGame() {
    if (masterSource->IsPaused())
        masterSource->Resume();
}

bool TimeManager::IsGamePaused() const {
    return masterSource->IsPaused();
}

void TimeManager::SetSlowMotion(bool on) {
    slowMotion = on;
    ApplyEngineTime();
}

float TimeManager::EngineTimeScale() const {
    // While the master delivers its pause notice its count is still 0, but those who hear
    // it must already find the engine stopped.
    if (masterSource->PausedOrPausing())
        return 0.0f;
    const float multiplier = masterSource->TimeMultiplier();
    return slowMotion ? multiplier * kSlowMotionScale : multiplier;
}

float TimeManager::EngineFixedStep() const {
    return slowMotion ? kNormalFixedStep * kSlowMotionScale : kNormalFixedStep;
}

void TimeManager::ApplyEngineTime() {
    engine::Time& time = GetEngine().GetTime();
    time.SetTimeScale(EngineTimeScale());
    time.SetFixedStep(EngineFixedStep());
}

void TimeManager::OnDestroy() {
    // What this clock slowed or stopped must not outlive it into the next scene.
    if (slowMotion || masterSource->IsPaused()) {
        engine::Time& time = GetEngine().GetTime();
        time.SetTimeScale(1.0f);
        time.SetFixedStep(kNormalFixedStep);
    }
}

void TimeManager::OnFrame() {
    for (const std::shared_ptr<TimeSource>& source : sources)
        source->Advance();
}

void TimeManager::OnAppPause(bool pause) {
    const bool was = appIsPaused;
    appIsPaused = pause;
    if (!was && pause)
        masterSource->Pause();
    else if (was && !pause)
        masterSource->Resume();
}

void TimeManager::OnAppFocus(bool focus) {
    if (runInBackground || !manageFocus || ignoreFocusOnThisPlatform)
        return;
    const bool was = appIsFocused;
    appIsFocused = focus;
    if (was && !focus)
        masterSource->Pause();
    else if (!was && focus)
        masterSource->Resume();
}

} // namespace game
