#pragma once
// Stunt levels as the game runs them: the engine's modules on null back ends and the
// assets folder's scene list (StuntWorld, StuntLevelTest), and a rider that presses keys
// from what the bike shows (LevelRider).

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/stunt/motorbike_controller.hpp"
#include "game/stunt/my_ui.hpp"
#include "game/stunt/stunt_manager.hpp"
#include "tests/support/game_modules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lanefire::test {

/// One run of the game's stunt levels: an engine on a fake clock with the modules the
/// executable makes, an in-memory preference store and the assets folder's scenes.
class StuntWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem{prefs};
    GameModules modules{engine};
    engine::Input& input = modules.input;
    engine::PhysicsSystem& physics = modules.physics;
    engine::SceneManager& scenes = modules.scenes;
    engine::InputDriver drive{input};

    StuntWorld() { prefsSystem.Attach(engine); }
    ~StuntWorld() { prefsSystem.Detach(engine); }
    StuntWorld(const StuntWorld&) = delete;
    StuntWorld& operator=(const StuntWorld&) = delete;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(kFrame);
            engine.RunFrame();
        }
    }
    /// Loads a level and runs its first frame (the vehicle is spawned by then).
    bool Load(const std::string& scene) {
        if (!scenes.LoadSceneNow(scene))
            return false;
        Step();
        return true;
    }
    game::StuntManager* Level() const { return game::StuntManager::Instance(); }
    game::MotorbikeController* Bike() const { return Level() ? Level()->Car() : nullptr; }
    engine::RigidBody* Body() const { return Level() ? Level()->CarBody() : nullptr; }
    game::MyUI* Display() const { return game::MyUI::Instance(); }
    bool Grounded() const {
        const game::MotorbikeController* bike = Bike();
        return bike && ((bike->WColForward && bike->WColForward->IsGrounded()) ||
                        (bike->WColBack && bike->WColBack->IsGrounded()));
    }
    /// Runs frames until the countdown has ended (the controls are on), at most 10 s.
    void WaitForControls() {
        for (int i = 0; i < 600 && !(Display() && Display()->isStarted); ++i)
            Step();
    }
    /// Seconds of scaled time since the engine started.
    float Now() const { return engine.GetTime().SinceStart(); }
};

/// A test on a StuntWorld, with the log captured.
class StuntLevelTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    StuntWorld world;
    engine::Engine& engine = world.engine;
    engine::PreferenceStore& prefs = world.prefs;
    engine::InputDriver& drive = world.drive;

    bool Load(const std::string& scene) { return world.Load(scene); }
    void Step(int frames = 1) { world.Step(frames); }
    game::StuntManager* Level() const { return world.Level(); }
    game::MotorbikeController* Bike() const { return world.Bike(); }
    engine::RigidBody* Body() const { return world.Body(); }
    game::MyUI* Display() const { return world.Display(); }
    void WaitForControls() { world.WaitForControls(); }
    float Now() const { return world.Now(); }
    /// Runs frames until `seconds` of scaled time have passed, or as many frames as that
    /// takes at full speed (scaled time stops while the level is paused or failed).
    void StepSeconds(float seconds) {
        const float until = Now() + seconds;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) + 2 && Now() < until - 1e-4f; ++i)
            Step();
    }
    void ExpectNoErrors() {
        for (const std::string& line : log.Errors())
            ADD_FAILURE() << line;
    }
};

/// Holds the throttle and keeps the bike level in the air with the tilt keys: what a
/// player does on the first levels.
class LevelRider {
public:
    explicit LevelRider(engine::InputDriver& drive)
        : drive_(drive) {}
    /// Presses and lets go of keys for the next frame from what the bike shows now.
    void Ride(const game::MotorbikeController& bike, bool grounded) {
        Hold(engine::KeyCode::W, true, throttle_);
        const float pitch = bike.turnAngleX; // negative: nose up
        Hold(engine::KeyCode::D, !grounded && pitch < -8.0f, forward_);
        Hold(engine::KeyCode::A, !grounded && pitch > 8.0f, back_);
    }

private:
    void Hold(engine::KeyCode key, bool want, bool& held) {
        if (want && !held)
            drive_.KeyDown(key);
        if (!want && held)
            drive_.KeyUp(key);
        held = want;
    }
    engine::InputDriver& drive_;
    bool throttle_ = false, forward_ = false, back_ = false;
};

} // namespace lanefire::test
