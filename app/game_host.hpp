#pragma once
// The engine's modules wired to one engine for a run of the game: input, the physics system,
// tweens, audio, the preference store, the resource cache, the template library, the scene
// manager, the calendar, and the advert network and game services (their local back ends). Each
// registers itself as the engine's service (and system where it has per-frame work) and leaves
// again when the host goes, so the host must be made after the engine and go before it.

#include "engine/audio/audio_system.hpp"
#include "engine/core/calendar.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/services/local_advertising.hpp"
#include "engine/services/local_game_services.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/ui/race_front_end.hpp"

#include <cstdint>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace app {

/// Where a run finds its data.
struct HostFolders {
    /// The assets folder (already found: engine::FindAssetsFolder).
    std::filesystem::path assets;
    /// The data folder of settings and saves (engine::ResolveDataFolder).
    std::filesystem::path data;
};

/// What the platform services of a run do.
struct ServiceOptions {
    /// Simulated adverts (off with --no-ads, and in headless runs, which have no screen).
    bool adverts = true;
    /// The run's seed: the simulated adverts' loads and failures follow it.
    std::uint64_t seed = engine::Engine::kDefaultSeed;
};

/// Owns the modules of one run, attached to `engine` while it lives.
class GameHost {
public:
    GameHost(engine::Engine& engine, const HostFolders& folders);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    /// Starts the sound system: `sound` is where the mix goes, the sound device when playing,
    /// the loopback renderer (nothing heard) in runs nobody listens to. Call it once the
    /// window is up (a run refused for want of a display never probes the sound devices)
    /// and before the first scene.
    void StartAudio(engine::AudioBackend sound);

    /// Starts the advert network (unless `options` turns it off) and the game services, on
    /// the settings of the game's ServiceSettings asset, the services keeping their record
    /// in the data folder. Call it once, before the first scene.
    void StartServices(const ServiceOptions& options);

    /// Loads the first scene at once (before the first frame). False, with an error line,
    /// when the name is not on the scene list or its file cannot be read.
    bool StartScene(std::string_view name);

    engine::PreferenceStore& Prefs() { return prefs_; }
    engine::Resources& GetResources() { return resources_; }
    engine::SceneManager& Scenes() { return scenes_; }
    engine::PhysicsSystem& Physics() { return physics_; }
    engine::TweenSystem& Tweens() { return tweens_; }
    engine::Input& GetInput() { return input_; }
    /// Null when not even the loopback renderer could start: the game runs silent.
    engine::AudioSystem* Audio() { return audio_.get(); }

private:
    /// The menus' store and web pages open in the system's browser.
    class Browser final : public game::WebPageOpener {
    public:
        bool OpenWebPage(const std::string& address) override;
    };

    engine::Engine& engine_;
    // First of the systems: its BeginFrame applies the frame's input before any step.
    engine::Input input_;
    // First in, last out: scenes loaded by the manager below may hold bodies.
    engine::PhysicsSystem physics_;
    engine::TweenSystem tweens_;
    std::unique_ptr<engine::AudioSystem> audio_;
    engine::PreferenceStore prefs_;
    engine::PreferenceSystem prefsSystem_;
    engine::Resources resources_;
    engine::TemplateLibrary templates_;
    engine::SceneManager scenes_;
    engine::SystemCalendar calendar_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<engine::LocalAdvertising> adverts_;
    std::unique_ptr<engine::LocalGameServices> gameServices_;
    Browser browser_;
};

} // namespace app
