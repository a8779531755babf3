// Checkpoint gates on a physics scene: the player's and the rival's first pass count, later
// passes do not until the gate is reused, and other cars are ignored.

#include "game/track/checkpoint.hpp"

#include "game/game.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/rival_car.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

using engine::SceneObject;

struct GateCase {
    const char* name;
    const char* tag;         // of the car driving through
    bool reuseGate;          // the pool takes the gate back and places it again between the passes
    std::size_t screenCalls; // "Checkpoint Entered" from the screen manager over both passes
    bool rivalReachedAfterSecond; // `reached` after it was cleared between the passes
};
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckpointTest : public lanefire::test::PhysicsTest,
                       public ::testing::WithParamInterface<GateCase> {
protected:
    SceneObject* gate = nullptr;
    game::Checkpoint* checkpoint = nullptr;

    CheckpointTest() {
        game::Setup(engine);
        Make("UIManager").AddComponent<game::UIManager>();
        gate = &MakeBox("Checkpoint", {0, 0, 0}, {20, 4, 1});
        gate->FindComponent<engine::Collider>()->isTrigger = true;
        checkpoint = &gate->AddComponent<game::Checkpoint>();
    }

    /// Through the gate and out again: the car stands in it, then well beyond it.
    void Pass(SceneObject& car) {
        car.GetTransform().SetPosition({0, 0, 0});
        StepPhysics(3);
        car.GetTransform().SetPosition({0, 0, 20});
        StepPhysics(3);
        car.GetTransform().SetPosition({0, 0, -20});
        StepPhysics(2);
    }
};

// Each gate reports a car's first pass only; reusing the gate (switched off and on again, as
// the pool does) lets it report again.
TEST_P(CheckpointTest, ReportsTheFirstPassOfThePlayerAndTheRival) {
    const GateCase& c = GetParam();
    SceneObject& car = MakeBox("Car", {0, 0, -20}, {2, 1, 4}, 1.0f);
    car.FindComponent<engine::RigidBody>()->isKinematic = true;
    car.SetTag(c.tag);
    // The rival's collider sits on a child of the car that carries the rival component.
    SceneObject& rivalRoot = Make("Rival");
    auto& rival = rivalRoot.AddComponent<game::RivalCar>();
    if (std::string(c.tag) == "RivalCar")
        car.GetTransform().SetParent(&rivalRoot);
    StepPhysics(2);

    Pass(car);
    const bool rivalCase = std::string(c.tag) == "RivalCar";
    EXPECT_EQ(rival.reached, rivalCase);
    EXPECT_EQ(checkpoint->entered, std::string(c.tag) == "Player");
    EXPECT_EQ(checkpoint->rivalEntered, rivalCase);

    rival.reached = false;
    if (c.reuseGate) {
        gate->SetActive(false);
        StepPhysics();
        gate->SetActive(true);
    }
    Pass(car);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Checkpoint Entered"), c.screenCalls);
    EXPECT_EQ(rival.reached, c.rivalReachedAfterSecond);
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Passes, CheckpointTest,
    ::testing::Values(GateCase{"PlayerTwice", "Player", false, 1, false},
                      GateCase{"PlayerAgainAfterReuse", "Player", true, 2, false},
                      GateCase{"RivalTwice", "RivalCar", false, 0, false},
                      GateCase{"RivalAgainAfterReuse", "RivalCar", true, 0, true},
                      GateCase{"TrafficIsIgnored", "Traffic", true, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
