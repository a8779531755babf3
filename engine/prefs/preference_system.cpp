#include "engine/prefs/preference_system.hpp"

#include "engine/prefs/preference_store.hpp"

namespace engine {

void PreferenceSystem::Attach(Engine& engine) {
    engine.SetService(&store_);
    engine.AddSystem(*this);
}

void PreferenceSystem::Detach(Engine& engine) {
    if (engine.GetService<PreferenceStore>() == &store_)
        engine.SetService<PreferenceStore>(nullptr);
    engine.RemoveSystem(*this);
}

void PreferenceSystem::AppPause(bool paused) {
    if (paused)
        store_.Save();
}

void PreferenceSystem::AppQuit() {
    store_.Save();
}

} // namespace engine
