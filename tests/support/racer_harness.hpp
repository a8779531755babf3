#pragma once
// The racer from its real files on a headless engine: the modules a run of the game wires
// (input, physics, tweens, preferences in memory, resources, templates, scenes), the racer
// scene loaded and a run started the way `--race` starts one. For whole-race tests and the
// race benchmark.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/tween/tween_system.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "game/session/game_play.hpp"
#include "game/session/race_start.hpp"
#include "tests/support/source_dir.hpp"

#include <cstdint>
#include <string>

namespace lanefire::test {

/// One engine with the racer loaded. Frames are 1/60 s of a fake clock.
class RacerHarness {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit RacerHarness(std::uint64_t seed = 1234)
        : engine_(clock_, seed)
        , input_(engine_)
        , physics_(engine_)
        , tweens_(engine_)
        , prefsSystem_(prefs_)
        , resources_(AssetsDir())
        , templates_(engine_, AssetsDir(), &resources_)
        , scenes_(engine_, AssetsDir() / "scenes" / "scenes.json", &resources_) {
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        prefsSystem_.Attach(engine_);
        engine_.SetService(&resources_);
        game::Setup(engine_);
    }
    ~RacerHarness() {
        engine_.Shutdown();
        engine_.SetService<engine::Resources>(nullptr);
        prefsSystem_.Detach(engine_);
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
    }
    RacerHarness(const RacerHarness&) = delete;
    RacerHarness& operator=(const RacerHarness&) = delete;

    /// Loads the racer scene and starts a run as `--race` does; false with `error`. With
    /// `bought`, the profile owns the run's world first (a priced world races once bought).
    bool Start(const game::RaceRequest& request, std::string& error, bool bought = false) {
        if (!scenes_.LoadSceneNow("Racer")) {
            error = "the racer scene did not load";
            return false;
        }
        if (bought && request.world)
            game::PlayerDataPersistant::Instance().UnlockWorld(*request.world);
        return game::StartRace(engine_, request, error);
    }

    /// Runs frames until the run is racing (at most `limit` frames); false if it never is.
    bool StepUntilRacing(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            const game::GamePlay* session = game::GamePlay::FindInstance();
            if (session && session->GamePlayStarted())
                return true;
            Step();
        }
        return false;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock_.Advance(kFrame);
            engine_.RunFrame();
        }
    }

    engine::Engine& Engine() { return engine_; }
    engine::Input& Input() { return input_; }

private:
    engine::ManualClock clock_;
    engine::Engine engine_;
    engine::Input input_;
    engine::PhysicsSystem physics_;
    engine::TweenSystem tweens_;
    engine::PreferenceStore prefs_ = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem_;
    engine::Resources resources_;
    engine::TemplateLibrary templates_;
    engine::SceneManager scenes_;
};

} // namespace lanefire::test
