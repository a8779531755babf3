#pragma once
// The engine modules the game's executable runs with, on the null renderer and the
// loopback mixer, over the source tree's assets, in the order its host makes them: for
// tests that load the game's own scenes and templates.

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_library.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/game.hpp"
#include "tests/support/source_dir.hpp"

#include <memory>

namespace lanefire::test {

/// Made after the engine and gone before it. Sets the game up on the engine (tags,
/// layers, components) and serves the assets folder's resources.
struct GameModules {
    engine::Engine& engine;
    engine::Input input{engine};
    engine::PhysicsSystem physics{engine};
    engine::TweenSystem tweens{engine};
    std::unique_ptr<engine::AudioSystem> audio =
        engine::AudioSystem::Create(engine, engine::AudioBackend::Loopback);
    engine::Resources resources{AssetsDir()};
    engine::TemplateLibrary templates{engine, AssetsDir(), &resources};
    engine::SceneManager scenes{engine, AssetsDir() / "scenes/scenes.json", &resources};
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::CreateNull(engine);
    std::unique_ptr<engine::UiSystem> ui = engine::UiSystem::Create(engine);
    engine::EventSystem events{engine};

    explicit GameModules(engine::Engine& e)
        : engine(e) {
        game::Setup(engine);
        engine.SetService(&resources);
    }
    ~GameModules() { engine.SetService<engine::Resources>(nullptr); }
    GameModules(const GameModules&) = delete;
    GameModules& operator=(const GameModules&) = delete;
};

} // namespace lanefire::test
