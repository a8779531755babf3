#include "game/core/time_source.hpp"

#include "engine/core/engine.hpp"
#include "game/core/time_manager.hpp"

#include <algorithm>

namespace game {

TimeSource::TimeSource()
    : engine_(engine::Engine::Current()) {}

double TimeSource::Now() const {
    return engine_ ? engine_->GetTime().RealSinceStart() : 0.0;
}

bool TimeSource::IsMaster() const {
    TimeManager* manager = TimeManager::Instance();
    return manager && &manager->MasterSource() == this;
}

void TimeSource::SetTimeMultiplier(float value) {
    timeMultiplier = std::max(value, 0.0f);
    if (IsMaster())
        TimeManager::Instance()->ApplyEngineTime();
}

void TimeSource::Pause() {
    if (pauseCounter == 0 && !lockPause) {
        // A pause issued from inside the notification only counts.
        lockPause = true;
        if (IsMaster()) {
            TimeManager* manager = TimeManager::Instance();
            manager->ApplyEngineTime();
            manager->OnGamePaused();
        }
        OnPause();
        lockPause = false;
    }
    ++pauseCounter;
}

void TimeSource::Resume() {
    --pauseCounter;
    if (pauseCounter != 0)
        return;
    if (IsMaster()) {
        TimeManager* manager = TimeManager::Instance();
        manager->ApplyEngineTime();
        manager->OnGameResumed();
    }
    OnResume();
}

void TimeSource::Reset() {
    realTime = static_cast<float>(Now());
    totalTime = 0;
    deltaTime = 0;
    timeMultiplier = 1.0f;
}

void TimeSource::Advance() {
    // A paused clock keeps its realTime, so the first advance after a resume measures the
    // whole pause and the cap below keeps it to one frame's worth.
    if (IsPaused())
        return;
    const float now = static_cast<float>(Now());
    float dt = now - realTime;
    realTime = now;
    dt = std::min(dt, maxDeltaTime);
    dt *= timeMultiplier;
    totalTime += dt;
    deltaTime = dt;
}

} // namespace game
