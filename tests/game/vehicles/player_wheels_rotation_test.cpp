// The wheels of the player's car turn with its speed, rolling forwards.

#include "game/vehicles/player_wheels_rotation.hpp"

#include "tests/game/vehicles/car_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using lanefire::test::CarTest;

TEST_F(CarTest, EachWheelRollsAtTheCarsSpeed) {
    SetInputMode(game::InputMode::Buttons); // no push: the speed stays as placed
    game::PlayerMovement& car = MakeCar();
    std::vector<game::PlayerWheelsRotation*> wheels;
    car.Object().FindComponentsBelow(wheels);
    ASSERT_EQ(wheels.size(), 4u);
    for (const float speed : {10.0f, 25.0f}) {
        SCOPED_TRACE(speed);
        for (game::PlayerWheelsRotation* w : wheels)
            w->Object().GetTransform().SetLocalRotation(engine::Quaternion::Identity());
        Place(car, 0.0f, 100.0f, {0.0f, 0.0f, speed});
        Frame();
        // 0.02 s × v / r radians about the wheel's own sideways axis.
        const float degrees = kStep * speed / wheels[0]->wheelRadius * 57.29578f;
        for (game::PlayerWheelsRotation* w : wheels) {
            const engine::Vector3 top =
                w->Object().GetTransform().LocalRotation() * engine::Vector3::Up();
            EXPECT_NEAR(engine::Vector3::Angle(engine::Vector3::Up(), top), degrees, 0.05f);
            EXPECT_GT(top.z, 0.0f) << "the top of the wheel moves forwards";
            EXPECT_NEAR(top.x, 0.0f, 1e-5f);
        }
    }
    // A wheel with no car above it stays as it is.
    auto& loose = Make("Loose").AddComponent<game::PlayerWheelsRotation>();
    Frame(3);
    EXPECT_EQ(loose.Object().GetTransform().LocalRotation(), engine::Quaternion::Identity());
}

} // namespace
