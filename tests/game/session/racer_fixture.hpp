#pragma once
// The racer scene from its real files, headless: physics, resources, templates and the
// scene manager on the engine fixture, with a fresh profile and configuration.

#include "engine/physics/physics_system.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template_library.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/session/configurations.hpp"
#include "tests/support/engine_fixture.hpp"

#include <filesystem>

namespace lanefire::test {

class RacerSceneTest : public EngineTest {
protected:
    std::filesystem::path assets = engine::FindAssetsFolder("lanefire_game_tests");
    engine::PhysicsSystem physics{engine};
    engine::Resources resources{assets};
    engine::TemplateLibrary templates{engine, assets, &resources};
    engine::SceneManager scenes{engine, assets / "scenes" / "scenes.json", &resources};

    RacerSceneTest() {
        game::Setup(engine);
        engine.SetService(&resources);
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
    }
    ~RacerSceneTest() override {
        engine.SetService<engine::Resources>(nullptr);
        game::Configurations::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
    }
};

} // namespace lanefire::test
