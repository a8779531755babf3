// The ambience stages of a world's track on a small racer level: stage changes at the drawn
// distances, cycling through the stages; switches inside a stage; counting only while the
// race is on screen; following a new car; and world set-ups without stages or ambiences.

#include "game/track/track_controller.hpp"

#include "tests/game/session/session_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace {

using game::TrackController;
using TrackID = game::EndlessTrack::TrackID;
using Stage = TrackController::StageConfiguration;

/// Writes down every "ChangeAmbient" with the distance the car had driven when it came.
class AmbienceEars : public engine::Behaviour {
public:
    const game::PlayerMovement* car = nullptr;
    std::vector<TrackID> ambiences;
    std::vector<float> distances;

    void ChangeAmbient(TrackID id) {
        ambiences.push_back(id);
        distances.push_back(car ? car->distance : 0.0f);
    }
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&AmbienceEars::ChangeAmbient>("ChangeAmbient");
    }
};

Stage MakeStage(std::vector<TrackID> ids, float minLength = 700.0f, float maxLength = 750.0f,
                float minSwitch = -1.0f, float maxSwitch = -1.0f) {
    Stage s;
    s.ambientIdList = std::move(ids);
    s.minDurationInMeters = minLength;
    s.maxDurationInMeters = maxLength;
    s.minSingleAmbientDurationInMeters = minSwitch;
    s.maxSingleAmbientDurationInMeters = maxSwitch;
    return s;
}

class TrackControllerTest : public lanefire::test::SessionTest {
protected:
    TrackController* controller = nullptr;
    AmbienceEars* ears = nullptr;

    /// The world's environment node with the controller (and something answering
    /// "ChangeAmbient" in the track's place), on a world whose track set-up has `stages`.
    void MakeWorld(const std::vector<Stage>& stages) {
        auto config = lanefire::test::SmallConfiguration();
        config->worldInfo[0].trackInfo.stageConfiguration = stages;
        game::Configurations::SetInstance(config);
        auto& node = Make("THISISWORLD0");
        node.SetActive(false);
        controller = &node.AddComponent<TrackController>();
        ears = &node.AddComponent<AmbienceEars>();
        ears->car = car;
        node.SetActive(true);
    }

    /// Drives the car from its present distance to `to` in steps of `step` metres, a frame
    /// each.
    void DriveTo(float to, float step = 2.0f) {
        while (car->distance < to) {
            car->distance = std::min(car->distance + step, to);
            Step();
        }
    }

    void ShowRace() { ui->ShowPage(game::UIScreens::PlayModeScreen); }
};

// With the default stage lengths and no switching inside a stage, the ambience changes once
// per stage, 700 to 750 m after the previous change, and the stages repeat.
TEST_F(TrackControllerTest, DefaultStagesChangeOnceEach700To750MetresAndCycle) {
    MakeWorld({MakeStage({TrackID::WORLD_CHUNK_2}), MakeStage({TrackID::WORLD_CHUNK_3}),
               MakeStage({TrackID::WORLD_CHUNK_1})});
    EXPECT_EQ(controller->CurrentAmbient(), TrackID::WORLD_CHUNK_2);
    ShowRace();
    constexpr float kStep = 2.0f;
    DriveTo(3100.0f, kStep);
    EXPECT_EQ(ears->ambiences,
              (std::vector<TrackID>{TrackID::WORLD_CHUNK_3, TrackID::WORLD_CHUNK_1,
                                    TrackID::WORLD_CHUNK_2, TrackID::WORLD_CHUNK_3}));
    // Each change comes on the first frame past a stage end drawn 700 to 750 m after the
    // previous one.
    float previous = 0.0f;
    for (float d : ears->distances) {
        EXPECT_GT(d - previous, 700.0f - kStep) << d;
        EXPECT_LT(d - previous, 750.0f + kStep) << d;
        previous = d;
    }
    EXPECT_EQ(controller->currentConfigurationIndex, 1);
    ExpectNoErrors();
}

// The distance only counts while the in-race page shows; a reset goes back to the first
// stage, and after a car change the new car's distance is the one that counts.
TEST_F(TrackControllerTest, CountsOnlyInTheRaceRestartsOnResetAndFollowsANewCar) {
    MakeWorld({MakeStage({TrackID::WORLD_CHUNK_2}), MakeStage({TrackID::WORLD_CHUNK_4})});
    DriveTo(800.0f);
    EXPECT_TRUE(ears->ambiences.empty()); // menus: nothing moves on
    ShowRace();
    Step();
    EXPECT_EQ(ears->ambiences, std::vector<TrackID>{TrackID::WORLD_CHUNK_4});
    EXPECT_EQ(controller->CurrentAmbient(), TrackID::WORLD_CHUNK_4);

    controller->Object().Send("OnGameover");
    EXPECT_EQ(controller->currentConfigurationIndex, 0);
    EXPECT_EQ(controller->CurrentAmbient(), TrackID::WORLD_CHUNK_2);
    EXPECT_GE(controller->currentAmbientLength, 700.0f);
    EXPECT_LE(controller->currentAmbientLength, 750.0f);

    // The race session swaps the car: the old one loses the tag, the new one has driven 0 m.
    car->Object().SetTag("Untagged");
    auto& newCarObject = Make("Player", &level->Object());
    newCarObject.SetTag("Player");
    auto& newCar = newCarObject.AddComponent<game::PlayerMovement>();
    controller->Object().Send("OnChangePlayerCar");
    EXPECT_EQ(controller->playerKinematics.Get(), &newCar);
    Step(2);
    EXPECT_EQ(ears->ambiences.size(), 1u); // the old car's 800 m no longer count
    car = &newCar;
    ears->car = car;
    DriveTo(760.0f);
    EXPECT_EQ(ears->ambiences.size(), 2u);
    ExpectNoErrors();
}

// A stage with one ambience that switches every 50 to 60 m announces that same ambience at
// every switch.
TEST_F(TrackControllerTest, SwitchesInsideAOneAmbienceStageRepeatItsAmbience) {
    MakeWorld({MakeStage({TrackID::WORLD_CHUNK_5}, 100000.0f, 100000.0f, 50.0f, 60.0f)});
    ShowRace();
    DriveTo(600.0f, 1.0f);
    ASSERT_GE(ears->ambiences.size(), 9u);  // 600 / 60 = 10 switches at least, less one
    ASSERT_LE(ears->ambiences.size(), 12u); // 600 / 50
    float previous = 0.0f;
    for (std::size_t i = 0; i < ears->ambiences.size(); ++i) {
        EXPECT_EQ(ears->ambiences[i], TrackID::WORLD_CHUNK_5);
        if (i > 0) {
            EXPECT_GT(ears->distances[i] - previous, 50.0f - 1.0f);
            EXPECT_LT(ears->distances[i] - previous, 60.0f + 1.0f);
        }
        previous = ears->distances[i];
    }
    EXPECT_EQ(controller->currentConfigurationIndex, 0);
    ExpectNoErrors();
}

// A stage that switches inside itself, reached after a stage that does not: its first
// switch comes one drawn interval after the stage change, not at once in a burst.
TEST_F(TrackControllerTest, SwitchesOfALaterStageCountFromTheStageChange) {
    MakeWorld({MakeStage({TrackID::WORLD_CHUNK_1}, 700.0f, 700.0f),
               MakeStage({TrackID::WORLD_CHUNK_2}, 100000.0f, 100000.0f, 200.0f, 300.0f)});
    controller->Object().Send("OnStartGame");
    ShowRace();
    DriveTo(1500.0f, 1.0f);
    ASSERT_GE(ears->ambiences.size(), 3u); // the change at 700 m, then a switch every 200-300 m
    EXPECT_NEAR(ears->distances[0], 700.0f, 1.0f);
    for (std::size_t i = 1; i < ears->distances.size(); ++i) {
        EXPECT_EQ(ears->ambiences[i], TrackID::WORLD_CHUNK_2);
        EXPECT_GT(ears->distances[i] - ears->distances[i - 1], 200.0f - 1.0f) << i;
        EXPECT_LT(ears->distances[i] - ears->distances[i - 1], 300.0f + 1.0f) << i;
    }
    ExpectNoErrors();
}

struct BadSetUpCase {
    const char* name;
    std::vector<Stage> stages;
    std::vector<TrackID> announced; // after driving 2000 m
    std::size_t errorLines;         // lines naming the fault
    const char* fault;
};
void PrintTo(const BadSetUpCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackControllerBadSetUpTest : public TrackControllerTest,
                                    public ::testing::WithParamInterface<BadSetUpCase> {};

// A world without stages, or a stage without ambiences, is reported once where it is met and
// skipped: nothing is read out of range and nothing empty is announced.
TEST_P(TrackControllerBadSetUpTest, EmptyListsAreReportedAndSkipped) {
    const BadSetUpCase& c = GetParam();
    MakeWorld(c.stages);
    ShowRace();
    DriveTo(2000.0f);
    EXPECT_EQ(ears->ambiences, c.announced);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.fault), c.errorLines);
    EXPECT_EQ(log.Errors().size(), c.errorLines);
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, TrackControllerBadSetUpTest,
    ::testing::Values(
        BadSetUpCase{"NoStages", {}, {}, 1, "no ambience stages"},
        BadSetUpCase{"FirstStageEmpty",
                     {MakeStage({}), MakeStage({TrackID::WORLD_CHUNK_3}, 5000.0f, 5000.0f)},
                     {TrackID::WORLD_CHUNK_3},
                     1,
                     "stage 0 has no ambience"},
        BadSetUpCase{"SecondStageEmpty",
                     {MakeStage({TrackID::WORLD_CHUNK_2}), MakeStage({}, 5000.0f, 5000.0f)},
                     {},
                     1,
                     "stage 1 has no ambience"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
