// Every stunt vehicle a level offers: it spawns with its wheels, exhaust and rider (the
// ragdoll's hips the cameras follow after a fall), and a rider who holds the throttle and
// keeps it level takes it over a dockyard level's gaps to the end.

#include "tests/game/stunt/stunt_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanefire::test {
namespace {

constexpr const char* kLevel = "Stunt 12";

// The indices of the vehicles the level lists.
std::vector<int> Vehicles() {
    engine::LogCapture quiet;
    StuntWorld w;
    std::vector<int> vehicles;
    if (w.Load(kLevel) && w.Level())
        for (std::size_t i = 0; i < w.Level()->Cars.size(); ++i)
            vehicles.push_back(static_cast<int>(i));
    return vehicles;
}

TEST(StuntVehicleListTest, ALevelOffersAtLeastFourVehicles) {
    EXPECT_GE(Vehicles().size(), 4u);
}

class StuntVehicleTest : public StuntLevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(StuntVehicleTest, SpawnsWhole_AndRidesALevelToItsEnd) {
    prefs.SetInt("CarNumber", GetParam());
    prefs.SetInt("LevelNumber", 12);
    ASSERT_TRUE(Load(kLevel));
    game::MotorbikeController* bike = Bike();
    ASSERT_NE(bike, nullptr);
    EXPECT_TRUE(bike->WColForward && bike->WColBack);
    EXPECT_TRUE(bike->Exaust);
    std::vector<engine::SceneObject*> ragdolls;
    engine.FindAllWithTag("Ragdoll", ragdolls);
    ASSERT_EQ(ragdolls.size(), 1u);
    EXPECT_TRUE(ragdolls[0]->GetTransform().IsChildOf(bike->Object()));
    EXPECT_NE(ragdolls[0]->GetTransform().Find("Armature/Hips"), nullptr);

    WaitForControls();
    LevelRider rider(drive);
    for (int i = 0; i < 60 * 120 && !Level()->isEnd && !Level()->Failed(); ++i) {
        rider.Ride(*Bike(), world.Grounded());
        Step();
    }
    EXPECT_TRUE(Level()->isEnd) << "stopped at z = " << Body()->Position().z;
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Vehicles, StuntVehicleTest, ::testing::ValuesIn(Vehicles()),
                         [](const auto& info) {
                             return ParamName("Bike" + std::to_string(info.param));
                         });

} // namespace
} // namespace lanefire::test
