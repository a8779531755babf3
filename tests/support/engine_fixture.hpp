#pragma once
// The headless engine fixture: a fresh engine on a fake clock, with the log captured.
//
//   TEST_F(EngineTest, Something) {
//       auto& car = Make("Car");
//       auto& probe = car.AddComponent<MyBehaviour>();
//       Step(10);                       // ten frames of 1/60 s
//       EXPECT_EQ(probe.frames, 10);
//   }

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/prefs/preference_system.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace lanefire::test {

/// A fresh engine per test on a ManualClock, with an in-memory preference store as its
/// PreferenceStore service; every log line is captured.
class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    engine::LogCapture log;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    engine::PreferenceStore prefs = engine::PreferenceStore::InMemory();
    engine::PreferenceSystem prefsSystem{prefs};

    EngineTest() { prefsSystem.Attach(engine); }
    ~EngineTest() override { prefsSystem.Detach(engine); }

    engine::Scene& ActiveScene() { return engine.ActiveScene(); }

    /// A new active object at the root of the active scene, or under `parent`.
    engine::SceneObject& Make(std::string_view name, engine::SceneObject* parent = nullptr) {
        return engine.CreateObject(name, parent);
    }

    /// Runs `frames` frames, each `realSeconds` of real time long.
    void Step(int frames = 1, double realSeconds = kFrame) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(realSeconds);
            engine.RunFrame();
        }
    }

    /// Fails the test if any error line was logged (call where none is expected).
    void ExpectNoErrors() {
        EXPECT_TRUE(log.Errors().empty()) << "first error: " << log.Errors().front();
    }
};

} // namespace lanefire::test
