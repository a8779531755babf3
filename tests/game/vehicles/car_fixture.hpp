#pragma once
// The player's car on its own: a copy of a real car template (body, collider, wheels,
// shadow, follower, driving controls) below a level root, on a road segment its follower
// already stands on, with a stand-in race session whose answers are plain fields and which
// counts what the car asks of it. Physics runs with the engine's input and the game clock.

#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/template_library.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/player_sounds_type.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "game/track/endless_player.hpp"
#include "game/track/level_manager.hpp"
#include "game/track/mark.hpp"
#include "game/vehicles/player_movement.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lanefire::test {

/// The race session as the car sees it, answered by the test.
class StandInSession : public game::RaceSession {
public:
    game::GameplayStates state = game::GameplayStates::Racing;
    game::GameMode mode = game::GameMode::Single;
    bool started = true;
    std::int32_t health = 2;
    float protectionTime = 1.0f;
    float scale = 1.0f;
    bool nitroPressed = false;
    bool slowmo = false;

    // What the car and its controls asked.
    int backToDefaultCar = 0;
    int endExtend = 0;
    int activateNitro = 0;
    int gaugesEmptied = 0;
    std::vector<bool> wrongLaneSigns;
    std::vector<bool> nitroPresses;
    std::vector<bool> slowmoWrites;

    void OnInitGameplayTime() override {}
    std::int32_t CoinsCollected() const override { return 0; }
    void NitroEndCloseToGameOver() override { ++gaugesEmptied; }
    void QuitGame() override {}
    game::GameplayStates GameState() const override { return state; }
    game::GameMode RunMode() const override { return mode; }
    bool GamePlayStarted() const override { return started; }
    std::int32_t CarHealth() const override { return health; }
    void SetCarHealth(std::int32_t value) override { health = value < 0 ? 0 : value; }
    bool IsInWrongDirection(std::int32_t trafficLane) const override {
        return mode == game::GameMode::Double && trafficLane > 2;
    }
    void ShowWrongLaneSign(bool show) override { wrongLaneSigns.push_back(show); }
    void EndExtendGameplay() override { ++endExtend; }
    void BackToDefaultCar() override { ++backToDefaultCar; }
    float CollisionProtectionTime() const override { return protectionTime; }
    void ActivateNitro() override { ++activateNitro; }
    float CurrScaleValue() const override { return scale; }
    const game::PlayerMovement* CarToFollow() const override { return nullptr; }
    game::PlayerMovement* CurrentCar() override { return nullptr; }
    bool NitroButtonPressed() const override { return nitroPressed; }
    void SetNitroButtonPressed(bool value) override {
        nitroPresses.push_back(value);
        nitroPressed = value;
    }
    bool slowmoed() const override { return slowmo; }
    void Setslowmoed(bool value) override {
        slowmoWrites.push_back(value);
        slowmo = value;
    }
};

/// Hears what the car asks of its effects and sounds, and the level's notices.
class CarEars : public engine::Behaviour {
public:
    std::vector<std::string> heard;
    int drifts = 0;
    void NitroFx(bool on) { heard.push_back(on ? "ActivateNitroFx on" : "ActivateNitroFx off"); }
    void Blink() { heard.push_back("BlinkCar"); }
    void EndDraft() { heard.push_back("EndDraft"); }
    void Drift(const game::PlayerMovement::DriftState&) { ++drifts; }
    void Sound(game::PlayerSoundsType type) {
        heard.push_back(type == game::PlayerSoundsType::Hit ? "PlayPlayerSound Hit"
                                                            : "PlayPlayerSound Nitro");
    }
    void Dead() { heard.push_back("OnDead"); }
    void PlayerDead() { heard.push_back("PlayerIsDead"); }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&CarEars::NitroFx>("ActivateNitroFx");
        b.Message<&CarEars::Blink>("BlinkCar");
        b.Message<&CarEars::EndDraft>("EndDraft");
        b.Message<&CarEars::Drift>("ShowDrift");
        b.Message<&CarEars::Sound>("PlayPlayerSound");
        b.Message<&CarEars::Dead>("OnDead");
        b.Message<&CarEars::PlayerDead>("PlayerIsDead");
    }
};

class CarTest : public EngineTest {
protected:
    static constexpr float kStep = 0.02f;

    engine::Input input{engine};
    engine::InputDriver drive{input};
    engine::PhysicsSystem physics{engine};
    engine::Resources resources{AssetsDir()};
    engine::TemplateLibrary templates{engine, AssetsDir(), &resources};
    StandInSession session;
    game::TimeManager* time = nullptr;
    game::LevelManager* level = nullptr;
    game::Mark* road = nullptr;

    CarTest() {
        game::Setup(engine);
        engine.SetService(&resources);
        engine.SetService<game::RaceSession>(&session);
        game::PlayerDataPersistant::ResetInstance();
        time = &Make("TimeManager").AddComponent<game::TimeManager>();
        level = &Make("LevelManager").AddComponent<game::LevelManager>();
        road = &Make("Road").AddComponent<game::Mark>();
        SetInputMode(game::InputMode::AutoAccelerate);
    }
    ~CarTest() override {
        engine.SetService<game::RaceSession>(nullptr);
        engine.SetService<engine::Resources>(nullptr);
        game::PlayerDataPersistant::ResetInstance();
    }

    void SetInputMode(game::InputMode mode) {
        prefs.SetInt(game::INPUT_MODE, static_cast<std::int32_t>(mode));
    }

    /// The profile lists the catalogue's first car with every stat at `level`.
    void ProfileLevels(std::int32_t level) {
        game::PlayerDataPersistant::ResetInstance();
        game::PlayerCustomizeData record;
        record.carId = game::CarID::Car1;
        record.acceleration = record.speed = record.resistance = record.nitroSpeed = level;
        record.maxAcceleration = record.maxSpeed = record.maxResistance = 10;
        record.maxNitroSpeed = record.maxGrip = 10;
        const game::CatalogueCar catalogue[] = {{&record, "Hatchback", 0}};
        game::PlayerDataPersistant::Instance().Load(catalogue, {});
    }

    /// A copy of car template `name` below the level, at the origin, started, its
    /// follower on the road. `before` runs on the fresh car before its start. Steps one
    /// frame (the car's first frame only clears a flag).
    game::PlayerMovement& MakeCar(const std::function<void(game::PlayerMovement&)>& before = {},
                                  const std::string& name = "templates/cars/Car1") {
        std::string error;
        engine::SceneObject* templ = templates.Get(name, &error);
        EXPECT_NE(templ, nullptr) << error;
        engine::SceneObject& copy = engine.Copy(*templ, &level->Object());
        copy.SetName("Player");
        copy.SetTag("Player");
        auto* follower = copy.FindComponent<game::EndlessPlayer>();
        EXPECT_NE(follower, nullptr);
        follower->lastToken = road;
        auto& car = *copy.FindComponent<game::PlayerMovement>();
        if (before)
            before(car);
        Frame();
        return car;
    }

    static engine::RigidBody& Body(game::PlayerMovement& car) { return *car.PlayerBody(); }

    /// Places the car at (x, 0, z) with this velocity and its last step's velocity.
    static void Place(game::PlayerMovement& car, float x, float z, engine::Vector3 velocity) {
        car.Object().GetTransform().SetPosition({x, 0.0f, z});
        Body(car).SetVelocity(velocity);
        car.prevVel = velocity;
    }

    /// Frames of exactly one physics step each.
    void Frame(int frames = 1) { Step(frames, static_cast<double>(kStep)); }
};

} // namespace lanefire::test
