// The flat shadow under the player's car: at the road's height whatever the car's, turned
// with the car's heading only, and off at the highest quality level.

#include "game/vehicles/player_shadow.hpp"

#include "engine/render/renderer.hpp"
#include "tests/game/vehicles/car_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using lanefire::test::CarTest;

TEST_F(CarTest, TheShadowStaysOnTheRoadAndTurnsWithTheCarsHeadingOnly) {
    SetInputMode(game::InputMode::Buttons);
    game::PlayerMovement& car = MakeCar();
    auto* shadow = car.Object().FindComponentBelow<game::PlayerShadow>();
    ASSERT_NE(shadow, nullptr);
    // Steering to a lane on the right leans the car: pitch, yaw and roll.
    car.currentLane = car.prevLane = 11;
    // At height 2 the car is clear of the road, so a shadow that copied the car's height would
    // fail the check below.
    car.Object().GetTransform().SetPosition({0.0f, 2.0f, 100.0f});
    Body(car).SetVelocity({0.0f, 0.0f, 40.0f});
    Frame(3);
    const engine::Transform& carPose = car.Object().GetTransform();
    const engine::Transform& shadowPose = shadow->Object().GetTransform();
    // Without a real roll the upright check on the shadow would pass even if it copied the car's
    // whole rotation.
    ASSERT_GT(std::abs(carPose.EulerAngles().z), 1.0f) << "the car should lean";
    EXPECT_NEAR(carPose.Position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(shadowPose.Position().y, shadow->terrainHeight + shadow->shadowVerticalOffset,
                1e-4f);
    EXPECT_NEAR(shadowPose.Up().y, 1.0f, 1e-5f);
    engine::Vector3 heading = carPose.Forward();
    // The pitched forward vector has shortened x and z; dropping y and normalising again gives the
    // pure heading, a unit vector like that of the level shadow.
    heading.y = 0.0f;
    const engine::Vector3 expected = heading.Normalized();
    EXPECT_NEAR(shadowPose.Forward().x, expected.x, 1e-4f);
    EXPECT_NEAR(shadowPose.Forward().z, expected.z, 1e-4f);
}

TEST_F(CarTest, TheShadowIsOffAtTheHighestQualityAndAnswersItsSwitch) {
    const auto renderer = engine::Renderer::CreateNull(engine);
    // Set before the car is made, because the shadow is expected to be off from the start.
    renderer->SetQualityLevel(engine::Renderer::kMaxQualityLevel);
    game::PlayerMovement& car = MakeCar();
    // The shadow's object is already inactive here, so the search is passed true to find it.
    auto* shadow = car.Object().FindComponentBelow<game::PlayerShadow>(true);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->Object().ActiveSelf());
    renderer->SetQualityLevel(2);
    car.Object().Broadcast(engine::MessageId("ActivateShadow"), true);
    EXPECT_FALSE(shadow->Object().ActiveSelf()) << "an inactive child hears no broadcast";
    // A direct call reaches the inactive shadow; once it is active, the broadcast below can switch
    // it off.
    shadow->ActivateShadow(true);
    EXPECT_TRUE(shadow->Object().ActiveSelf());
    car.Object().Broadcast(engine::MessageId("ActivateShadow"), false);
    EXPECT_FALSE(shadow->Object().ActiveSelf());
}

} // namespace
