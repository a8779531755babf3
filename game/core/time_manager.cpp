#include "game/core/time_manager.hpp"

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
