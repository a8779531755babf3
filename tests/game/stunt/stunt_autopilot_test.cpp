// The stunt autopilot: what it presses for what it sees, that it rides sample levels to
// their end without a fall, and that after a fall it rides the level again and in the end
// gives up.

#include "game/stunt/stunt_autopilot.hpp"

#include "engine/math/quaternion.hpp"
#include "engine/physics/collider.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "game/stunt/stunt_trigger.hpp"
#include "tests/game/stunt/stunt_fixture.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using game::StuntAutopilot;
using game::StuntControls;
using game::StuntView;

// --- what it presses ---

StuntView InTheAir(float pitch, float rate, float landingPitch) {
    StuntView v;
    v.pitch = pitch;
    v.pitchRate = rate;
    v.landsHeld = v.landsFree = true;
    v.landingPitch = landingPitch;
    return v;
}

StuntView OnTheGround(float pitch, float rate, float slope) {
    StuntView v;
    v.grounded = true;
    v.groundBelow = true;
    v.pitch = pitch;
    v.pitchRate = rate;
    v.groundPitch = slope;
    return v;
}

struct DecideCase {
    const char* name;
    StuntView view;
    float stuckSeconds;
    StuntControls want;
};

std::ostream& operator<<(std::ostream& os, const DecideCase& c) {
    return os << c.name;
}

class DecideTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideTest, PressesTheControlsForWhatItSees) {
    const DecideCase& c = GetParam();
    const StuntControls got = StuntAutopilot::Decide(c.view, c.stuckSeconds);
    EXPECT_EQ(got.throttle, c.want.throttle);
    EXPECT_EQ(got.tiltForward, c.want.tiltForward);
    EXPECT_EQ(got.tiltBackward, c.want.tiltBackward);
    EXPECT_EQ(got.nitro, c.want.nitro);
}

StuntView Overshooting() {
    StuntView v = InTheAir(-5, 0, 0);
    v.landsHeld = false; // held, the flight comes down in the gap beyond the landing
    return v;
}

StuntView Flipping() {
    StuntView v = InTheAir(60, 0, 0);
    v.flipping = true;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Autopilot, DecideTest,
    ::testing::Values(
        // In the air the bike is turned to the slope it lands on, a little nose-up.
        DecideCase{"AirNoseLevelForAFlatLanding", InTheAir(-5, 0, 0), 0, {true, false, false}},
        DecideCase{"AirNoseDownLiftsIt", InTheAir(10, 0, 0), 0, {true, false, true}},
        DecideCase{"AirNoseUpDropsIt", InTheAir(-25, 0, 0), 0, {true, true, false}},
        DecideCase{"AirDownslopeWantsTheNoseDown", InTheAir(-5, 0, 20), 0, {true, true, false}},
        // The rate counts: a nose coming up fast is caught before it is too high.
        DecideCase{"AirRisingNoseCaughtEarly", InTheAir(-5, -60, 0), 0, {true, true, false}},
        DecideCase{"AirOvershootLetsTheThrottleGo", Overshooting(), 0, {false, false, false}},
        DecideCase{"FlipLeftToTheLevel", Flipping(), 0, {true, false, false}},
        // On the ground only a wheelie or a nose-dive is caught, off the slope under it.
        DecideCase{"GroundRidingUpARamp", OnTheGround(-20, 0, -20), 0, {true, false, false}},
        DecideCase{"GroundWheelie", OnTheGround(-30, 0, 0), 0, {true, true, false}},
        DecideCase{"GroundNoseDive", OnTheGround(25, 0, 0), 0, {true, false, true}},
        DecideCase{"GroundStuckFiresNitro", OnTheGround(0, 0, 0), 2.0f, {true, false, false, true}},
        DecideCase{"GroundNotYetStuck", OnTheGround(0, 0, 0), 1.0f, {true, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- what it sees ---

using engine::Vector3;

// A small course along +z: flat ground to z 50 (its top at y 0), a gap to z 60 with a
// trigger below that fails the run, flat ground again to z 90, then a 20-degree downslope.
// The bike is a body with its controller (no wheels: it is in the air) on the "Player"
// layer, whose own box the rays must not see.
class AutopilotLookTest : public EngineTest {
protected:
    engine::PhysicsSystem physics{engine};
    engine::SceneObject& bike = Make("Bike");
    engine::RigidBody& body = bike.AddComponent<engine::RigidBody>();
    game::MotorbikeController& controller = bike.AddComponent<game::MotorbikeController>();

    AutopilotLookTest() {
        engine.Layers().SetName(8, "Player");
        bike.SetLayer(8);
        bike.AddComponent<engine::BoxCollider>().size = {1, 1, 2};
        body.useGravity = false;
        body.mass = 800;
        body.drag = 0.35f;
        controller.readKeys = false;
        Box("Run-up", {0, -5, 25}, {8, 10, 50});
        Box("Landing", {0, -5, 75}, {8, 10, 30});
        engine::SceneObject& slope = Box("Slope", {0, -5.0f - 6.84f, 108.8f}, {8, 10, 40});
        slope.GetTransform().SetRotation(engine::Quaternion::Euler(20, 0, 0));
        engine::SceneObject& fail = Box("FallZone", {0, -7, 55}, {8, 1, 10});
        fail.FindComponent<engine::BoxCollider>()->isTrigger = true;
        fail.AddComponent<game::StuntTrigger>();
    }
    engine::SceneObject& Box(const char* name, const Vector3& at, const Vector3& size) {
        engine::SceneObject& o = Make(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<engine::BoxCollider>().size = size;
        return o;
    }
    StuntView LookFrom(const Vector3& at, const Vector3& velocity) {
        bike.GetTransform().SetPosition(at);
        body.SetVelocity(velocity);
        Step(); // the body and the course reach the physics world
        bike.GetTransform().SetPosition(at);
        body.SetVelocity(velocity);
        physics.SyncTransforms();
        return StuntAutopilot::Look(engine, controller, body);
    }
};

TEST_F(AutopilotLookTest, SeesTheGroundUnderItAndTheGapAhead) {
    const StuntView v = LookFrom({0, 0.6f, 30}, {0, 0, 10});
    EXPECT_TRUE(v.groundBelow);
    EXPECT_NEAR(v.height, 0.6, 0.05);
    EXPECT_NEAR(v.groundPitch, 0, 0.5);
    EXPECT_NEAR(v.gapAhead, 20, 1.01) << "the gap starts 20 m on";
    EXPECT_FALSE(v.grounded) << "no wheel touches";
}

TEST_F(AutopilotLookTest, OverAGapItSeesNoGround) {
    const StuntView v = LookFrom({0, 2, 54}, {0, 0, 10});
    EXPECT_FALSE(v.groundBelow);
    EXPECT_GT(v.height, 100.0f);
}

TEST_F(AutopilotLookTest, FromAJumpItPredictsWhetherTheFlightClearsTheGap) {
    // Fast enough: it lands on the far side, held or let go.
    const StuntView fast = LookFrom({0, 1.5f, 48}, {0, 3, 20});
    EXPECT_TRUE(fast.landsHeld && fast.landsFree);
    EXPECT_GT(fast.landingZ, 60.0f);
    EXPECT_LT(fast.landingZ, 90.0f);
    EXPECT_NEAR(fast.landingPitch, 0, 0.5);
    // Too slow: down into the gap either way.
    const StuntView slow = LookFrom({0, 1.5f, 48}, {0, 1, 5});
    EXPECT_FALSE(slow.landsHeld || slow.landsFree);
    EXPECT_TRUE(slow.landsWithNitro) << "twice as fast, it gets over";
    EXPECT_TRUE(StuntAutopilot::Decide(slow, 0).nitro);
    // Far too slow even for a shot.
    const StuntView stalled = LookFrom({0, 1.0f, 49.5f}, {0, -4, 0.5f});
    EXPECT_FALSE(stalled.landsWithNitro);
    EXPECT_FALSE(StuntAutopilot::Decide(stalled, 0).nitro);
    EXPECT_FALSE(fast.landsWithNitro) << "no shot asked for a flight that gets there";
}

TEST_F(AutopilotLookTest, ItSeesTheSlopeOfTheGroundItWillLandOn) {
    const StuntView v = LookFrom({0, 3, 86}, {0, 0, 15});
    EXPECT_TRUE(v.landsHeld);
    EXPECT_GT(v.landingZ, 90.0f);
    EXPECT_NEAR(v.landingPitch, 20, 1.0) << "a downslope: nose down";
}

// --- riding levels ---

// The first and the last level there is, and a few between.
std::vector<int> SampleLevels() {
    engine::LogCapture quiet;
    engine::ManualClock clock;
    engine::Engine engine(clock);
    const engine::SceneManager list(engine, AssetsDir() / "scenes/scenes.json");
    std::vector<int> present;
    for (int i = 0; i < game::stunt_prefs::kLevelCount; ++i)
        if (std::filesystem::is_regular_file(list.SceneFile(game::stunt_prefs::LevelScene(i))))
            present.push_back(i);
    std::vector<int> sample;
    if (present.empty())
        return sample;
    const std::size_t n = present.size();
    for (std::size_t k : {std::size_t{0}, n / 3, 2 * n / 3, n - 1})
        if (sample.empty() || sample.back() != present[k])
            sample.push_back(present[k]);
    return sample;
}

class AutopilotRideTest : public StuntLevelTest {
protected:
    game::StuntRunReport report;

    void Start(const std::string& scene) {
        ASSERT_TRUE(Load(scene));
        std::string error;
        ASSERT_TRUE(game::StartStuntAutopilot(engine, &report, false, error)) << error;
    }
    // Rides until the report is final, at most `seconds` of frames.
    void Ride(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !report.Done(); ++i)
            Step();
    }
};

class AutopilotLevelTest : public AutopilotRideTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutopilotLevelTest, RidesTheLevelToItsEndWithoutAFall) {
    const std::string scene = game::stunt_prefs::LevelScene(GetParam());
    Start(scene);
    Ride(StuntAutopilot::kTimeLimit + 30.0f);
    EXPECT_TRUE(report.finished) << "fell at z = " << report.crashZ;
    EXPECT_EQ(report.crashes, 0) << "last fall at z = " << report.crashZ;
    EXPECT_EQ(report.level, scene);
    EXPECT_TRUE(Level()->isEnd);
    EXPECT_GT(report.seconds, 10.0f);
    EXPECT_GT(report.stars, 0);
    EXPECT_EQ(report.stars, prefs.GetInt("TotalStar"));
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotLevelTest, ::testing::ValuesIn(SampleLevels()),
                         [](const auto& info) {
                             return ParamName("Stunt_" + std::to_string(info.param));
                         });

TEST_F(AutopilotRideTest, AfterAFallItRidesTheLevelAgainThenGivesUp) {
    Start("Stunt 0");
    // Every attempt ends in a fall at once: the level's own fail call, as its triggers make.
    int falls = 0;
    for (int i = 0; i < 60 * 120 && !report.Done(); ++i) {
        if (Display() && Display()->isStarted && !Level()->Failed()) {
            Level()->LevelFailed();
            ++falls;
        }
        Step();
    }
    EXPECT_TRUE(report.gaveUp);
    EXPECT_FALSE(report.finished);
    EXPECT_EQ(report.restarts, StuntAutopilot::kMaxRestarts);
    EXPECT_EQ(report.crashes, StuntAutopilot::kMaxRestarts + 1);
    EXPECT_EQ(falls, report.crashes);
}

TEST_F(AutopilotRideTest, ARunThatIsNoStuntLevelIsRefused) {
    engine.CreateObject("Nothing here");
    std::string error;
    EXPECT_FALSE(game::StartStuntAutopilot(engine, &report, false, error));
    EXPECT_NE(error.find("is not a stunt level"), std::string::npos) << error;
}

} // namespace
} // namespace lanefire::test
