#include "app/game_host.hpp"

#include "engine/platform/window.hpp"
#include "game/services/service_settings.hpp"

namespace app {

namespace {
// Mixed into the run's seed for the simulated adverts ("adverts!").
constexpr std::uint64_t kAdvertStream = 0x6164766572747321ull;
} // namespace

GameHost::GameHost(engine::Engine& engine, const HostFolders& folders)
    : engine_(engine)
    , input_(engine)
    , physics_(engine)
    , tweens_(engine)
    , prefs_(engine::PreferenceStore::Open(folders.data))
    , prefsSystem_(prefs_)
    , resources_(folders.assets)
    , templates_(engine, folders.assets, &resources_)
    , scenes_(engine, folders.assets / "scenes" / "scenes.json", &resources_)
    , dataFolder_(folders.data) {
    prefsSystem_.Attach(engine);
    engine.SetService(&resources_);
    engine.SetService<engine::Calendar>(&calendar_);
    engine.SetService<game::WebPageOpener>(&browser_);
}

bool GameHost::Browser::OpenWebPage(const std::string& address) {
    return engine::OpenUrl(address);
}

GameHost::~GameHost() {
    // The back ends take their screens away while the engine is still there.
    gameServices_.reset();
    adverts_.reset();
    engine_.SetService<game::WebPageOpener>(nullptr);
    engine_.SetService<engine::Calendar>(nullptr);
    engine_.SetService<engine::Resources>(nullptr);
    prefsSystem_.Detach(engine_);
}

void GameHost::StartAudio(engine::AudioBackend sound) {
    if (!audio_)
        audio_ = engine::AudioSystem::Create(engine_, sound);
}

void GameHost::StartServices(const ServiceOptions& options) {
    const game::ServiceSettings& settings = game::ServiceSettings::Instance();
    if (options.adverts && !adverts_)
        // A stream of its own, apart from the engine's generator, from the run's seed.
        adverts_ = std::make_unique<engine::LocalAdvertising>(engine_, settings.localAdverts,
                                                              options.seed ^ kAdvertStream);
    if (!gameServices_)
        gameServices_ = std::make_unique<engine::LocalGameServices>(
            engine_,
            dataFolder_.empty() ? engine::ScoreBook::InMemory()
                                : engine::ScoreBook::Open(dataFolder_),
            calendar_, settings.localServices, settings.gpgsIds.Leaderboards(),
            settings.gpgsIds.Achievements());
}

bool GameHost::StartScene(std::string_view name) {
    return scenes_.LoadSceneNow(name);
}

} // namespace app
