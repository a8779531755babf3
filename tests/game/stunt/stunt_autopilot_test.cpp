// The stunt autopilot: what it presses for what it sees, that it rides sample levels to
// their end without a fall, and that after a fall it rides the level again and in the end
// gives up.

#include "game/stunt/stunt_autopilot.hpp"

#include "game/stunt/stunt_prefs.hpp"
#include "tests/game/stunt/stunt_fixture.hpp"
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
