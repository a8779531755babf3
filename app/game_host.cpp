#include "app/game_host.hpp"

namespace app {

GameHost::GameHost(engine::Engine& engine, const HostFolders& folders)
    : engine_(engine)
    , input_(engine)
    , physics_(engine)
    , tweens_(engine)
    , prefs_(engine::PreferenceStore::Open(folders.data))
    , prefsSystem_(prefs_)
    , resources_(folders.assets)
    , templates_(engine, folders.assets, &resources_)
    , scenes_(engine, folders.assets / "scenes" / "scenes.json", &resources_) {
    prefsSystem_.Attach(engine);
    engine.SetService(&resources_);
}

GameHost::~GameHost() {
    engine_.SetService<engine::Resources>(nullptr);
    prefsSystem_.Detach(engine_);
}

void GameHost::StartAudio(engine::AudioBackend sound) {
    if (!audio_)
        audio_ = engine::AudioSystem::Create(engine_, sound);
}

bool GameHost::StartScene(std::string_view name) {
    return scenes_.LoadSceneNow(name);
}

} // namespace app
