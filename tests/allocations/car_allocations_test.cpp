// The player's car allocates nothing in a frame once warm: steering from held keys, lane
// orders, the pedals, nitro on and off, the drift and nitro messages to its effects.

#include "game/vehicles/player_movement.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/game/vehicles/car_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using lanefire::alloc::CountDuring;
using lanefire::test::CarTest;

TEST_F(CarTest, DrivingAndSteeringAllocateNothingOnceWarm) {
    SetInputMode(game::InputMode::Buttons);
    game::PlayerMovement& car = MakeCar();
    Place(car, 0.0f, 100.0f, {0.0f, 0.0f, 40.0f});
    auto drive = [&](int frame) {
        // Lanes one way and the other, the pedal, nitro on and off.
        const engine::KeyCode steer =
            (frame / 40) % 2 == 0 ? engine::KeyCode::Right : engine::KeyCode::Left;
        if (frame % 40 == 0)
            this->drive.KeyDown(steer).KeyDown(engine::KeyCode::W);
        if (frame % 40 == 30)
            this->drive.KeyUp(steer).KeyUp(engine::KeyCode::W);
        if (frame % 100 == 10)
            car.OnNitroActive(true);
        if (frame % 100 == 60)
            car.OnNitroActive(false);
        Frame();
    };
    int frame = 0;
    for (; frame < 200; ++frame)
        drive(frame);
    const std::uint64_t allocations = CountDuring([&] {
        for (int end = frame + 400; frame < end; ++frame)
            drive(frame);
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_NE(car.currentLane, 7); // it did steer
}

} // namespace
