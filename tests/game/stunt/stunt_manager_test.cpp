// A stunt level run on the first level as the game loads it: the countdown, the throttle's
// kick, nitro shots, the height cap, the wall flip, stars and refills, the win with its
// unlocks, falling and riding again, pausing, and the stored values that are out of range.

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/text.hpp"
#include "game/stunt/car_collider.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "tests/game/stunt/stunt_fixture.hpp"
#include "tests/support/param_name.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lanefire::test {
namespace {

using engine::Vector3;
using game::StuntManager;
namespace keys = game::stunt_prefs;

class StuntRunTest : public StuntLevelTest {
protected:
    // A trigger box tagged `tag` across the ridge `ahead` metres in front of the bike.
    engine::SceneObject& TriggerAhead(const char* name, const char* tag, float ahead) {
        engine::SceneObject& o = engine.CreateObject(name);
        o.SetTag(tag);
        o.GetTransform().SetPosition(Body()->Position() + Vector3{0, 0, ahead});
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = {10, 6, 1};
        return o;
    }
    engine::SceneObject* Exhaust() const { return Bike()->Exaust.Get(); }
    engine::Color ExhaustColour() const {
        return Exhaust()
            ->GetTransform()
            .Child(1)
            .FindComponent<engine::ParticleSystem>()
            ->startColor;
    }
};

// --- the countdown ---

TEST_F(StuntRunTest, TheCountdownShowsEachNumberForTwoSecondsThenTheControlsComeOn) {
    ASSERT_TRUE(Load("Stunt 0"));
    prefs.SetInt("Once", 7);
    ASSERT_NE(Display(), nullptr);
    ASSERT_EQ(Display()->Numbers.size(), 3u);
    EXPECT_FALSE(Display()->isStarted);
    for (std::size_t i = 0; i < 3; ++i) {
        StepSeconds(1.0f); // the middle of this number's two seconds
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Display()->Numbers[k]->ActiveSelf(), k == i) << "number " << k << " at " << i;
        EXPECT_FALSE(Display()->isStarted);
        StepSeconds(1.0f);
    }
    Step(2);
    EXPECT_TRUE(Display()->isStarted);
    EXPECT_TRUE(Display()->nitroObj->ActiveSelf());
    EXPECT_EQ(Display()->nitroCounter, 3);
    EXPECT_EQ(prefs.GetInt("Once"), 0);
    ExpectNoErrors();
}

TEST_F(StuntRunTest, KeysDoNothingDuringTheCountdown) {
    ASSERT_TRUE(Load("Stunt 0"));
    drive.KeyDown(engine::KeyCode::W);
    StepSeconds(2.0f);
    EXPECT_FALSE(Bike()->isRunning);
    EXPECT_LT(Body()->Velocity().Magnitude(), 0.5f);
    WaitForControls();
    Step(2); // the throttle is still held: it takes effect once the controls are on
    EXPECT_TRUE(Bike()->isRunning);
}

// --- throttle, tilts, nitro ---

TEST_F(StuntRunTest, TheThrottleKicksAtMostOnceEveryTwoSeconds) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    const float before = Body()->Velocity().z;
    Level()->RaceDown();
    Step();
    // 1000 m/s^2 for one 0.02 s step, plus a little of the bike's own push.
    const float kicked = Body()->Velocity().z - before;
    EXPECT_GT(kicked, 19.0f);
    EXPECT_LT(kicked, 22.0f);
    EXPECT_TRUE(Bike()->isRunning);
    EXPECT_TRUE(Exhaust()->ActiveSelf());
    Level()->RaceUp();
    EXPECT_FALSE(Bike()->isRunning);
    EXPECT_FALSE(Exhaust()->ActiveSelf());
    // A second press within 2 s: throttle, no kick.
    StepSeconds(1.0f);
    float v = Body()->Velocity().z;
    Level()->RaceDown();
    Step();
    EXPECT_LT(Body()->Velocity().z - v, 2.0f);
    EXPECT_TRUE(Bike()->isRunning);
    // After 2 s the next press kicks again.
    Level()->RaceUp();
    StepSeconds(1.1f);
    v = Body()->Velocity().z;
    Level()->RaceDown();
    Step();
    EXPECT_GT(Body()->Velocity().z - v, 15.0f);
}

TEST_F(StuntRunTest, TiltKeysMoveTheCentreOfMassAndTurnTheBike) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    Body()->SetPosition(Body()->Position() + Vector3{0, 5, 0}); // in the air
    drive.KeyDown(engine::KeyCode::D);
    Step();
    EXPECT_TRUE(Level()->RotForward);
    EXPECT_EQ(Bike()->com.y, StuntManager::kTiltCom.y);
    drive.KeyUp(engine::KeyCode::D).KeyDown(engine::KeyCode::A);
    Step();
    EXPECT_FALSE(Level()->RotForward);
    EXPECT_TRUE(Level()->RotBackward);
    StepSeconds(0.3f);
    EXPECT_LT(Body()->AngularVelocity().x, 0.0f) << "tilting back noses up";
    drive.KeyUp(engine::KeyCode::A);
    Step();
    EXPECT_FALSE(Level()->RotBackward);
    EXPECT_EQ(Bike()->com.y, StuntManager::kRideCom.y);
}

TEST_F(StuntRunTest, ANitroShotDoublesTheSpeedBurnsRedAndEndsWithAPushDown) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    Level()->RaceDown();
    StepSeconds(2.5f);
    Level()->RaceUp();
    Step();
    const Vector3 before = Body()->Velocity();
    drive.Tap(engine::KeyCode::Space);
    Step(2);
    EXPECT_GT(Body()->Velocity().z, 2.0f * before.z + 10.0f);
    EXPECT_EQ(Display()->nitroCounter, 2);
    EXPECT_TRUE(Bike()->isRunning);
    EXPECT_EQ(ExhaustColour(), (engine::Color{1, 0, 0, 1}));
    // A second press while the shot burns is refused.
    drive.Tap(engine::KeyCode::Space);
    Step(2);
    EXPECT_EQ(Display()->nitroCounter, 2);
    // The shot ends 1.2 s after the press: the throttle goes, the flame turns white and the
    // bike is pushed down.
    for (int i = 0; i < 90 && Bike()->isRunning; ++i)
        Step();
    EXPECT_FALSE(Bike()->isRunning);
    EXPECT_EQ(ExhaustColour(), engine::Color::White());
    EXPECT_LT(Body()->Velocity().y, -10.0f) << "the landing push";
    // 4.2 s after the first shot the button takes the next.
    StepSeconds(3.0f);
    drive.Tap(engine::KeyCode::Space);
    Step(2);
    EXPECT_EQ(Display()->nitroCounter, 1);
}

TEST_F(StuntRunTest, HoldingTheThrottleThroughANitroShotKeepsRiding) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    drive.KeyDown(engine::KeyCode::W);
    Step();
    drive.Tap(engine::KeyCode::Space);
    StepSeconds(1.5f); // the shot's end lets go of the throttle; the held key takes it again
    EXPECT_TRUE(Bike()->isRunning);
}

// --- the height cap ---

TEST_F(StuntRunTest, ReachingThirtyMetresPinsTheBikeAndMakesItHeavyFor200Frames) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    const float mass = Body()->mass;
    Body()->SetPosition(Body()->Position() + Vector3{0, 40, 0});
    Step();
    EXPECT_FLOAT_EQ(Body()->Position().y, StuntManager::kHeightCap);
    EXPECT_FLOAT_EQ(Body()->mass, StuntManager::kHeightCapMass);
    EXPECT_TRUE(Level()->isHight);
    Step(198);
    EXPECT_FLOAT_EQ(Body()->mass, StuntManager::kHeightCapMass);
    Step(1);
    EXPECT_FLOAT_EQ(Body()->mass, mass);
    EXPECT_FALSE(Level()->isHight);
    EXPECT_EQ(Level()->HCounter, 0);
}

// --- the wall flip ---

struct FlipCase {
    const char* name;
    float speed;
    bool flips;
};
void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.name;
}
class WallFlipTest : public StuntRunTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(WallFlipTest, AWallFlipsTheBikeOnlyAtSpeed) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    game::CarCollider* sensor = Level()->currentCars->FindComponentBelow<game::CarCollider>();
    ASSERT_NE(sensor, nullptr);
    engine::SceneObject& wall = TriggerAhead("FlipWall", "Wall", 3.0f);
    Body()->SetVelocity({0, 0, GetParam().speed});
    for (int i = 0; i < 30 && wall.FindComponent<engine::BoxCollider>()->Enabled(); ++i)
        Step();
    EXPECT_FALSE(wall.FindComponent<engine::BoxCollider>()->Enabled()) << "the wall is used up";
    EXPECT_EQ(Level()->AutoRotate, GetParam().flips);
    EXPECT_EQ(sensor->RotForward, GetParam().flips);
    if (!GetParam().flips) {
        EXPECT_EQ(Bike()->com.y, StuntManager::kRideCom.y);
        return;
    }
    EXPECT_EQ(Bike()->com.y, StuntManager::kFlipCom.y);
    const float start = Now();
    // 0.5 s of back spin, then 0.2 s, then the levelling for 0.2 s: riding again at 0.9 s.
    StepSeconds(0.55f);
    EXPECT_FALSE(sensor->RotForward);
    EXPECT_TRUE(Level()->AutoRotate);
    StepSeconds(0.75f - (Now() - start));
    EXPECT_TRUE(sensor->isSetting);
    StepSeconds(0.95f - (Now() - start));
    EXPECT_FALSE(sensor->isSetting);
    EXPECT_FALSE(Level()->AutoRotate);
    EXPECT_EQ(Bike()->com.y, StuntManager::kRideCom.y);
}

const FlipCase kFlips[] = {
    {"Slow", 10.0f, false}, {"JustUnder", 14.5f, false}, {"Fast", 20.0f, true}};
INSTANTIATE_TEST_SUITE_P(Speeds, WallFlipTest, ::testing::ValuesIn(kFlips),
                         [](const auto& info) { return ParamName(info.param.name); });

// The landing's levelling pushes the nose down only once the back flip has turned the bike
// past a full turn (or when it started nose down): at 285 degrees round, the same pose as
// nose down 75, it must leave the spin alone to finish the turn.
struct LevellingCase {
    const char* name;
    float turnedDegrees; // negative: back flip
    bool levels;
};
void PrintTo(const LevellingCase& c, std::ostream* os) {
    *os << c.name;
}
class LevellingTest : public StuntRunTest, public ::testing::WithParamInterface<LevellingCase> {};

TEST_P(LevellingTest, TheLevellingReadsHowFarTheFlipHasTurned) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    auto* sensor = Level()->currentCars->FindComponentBelow<game::CarCollider>();
    ASSERT_NE(sensor, nullptr);
    Level()->AutoRotate = true; // nothing else turns the bike meanwhile
    Body()->SetPosition(Body()->Position() + Vector3{0, 20, 0});
    Body()->useGravity = false;
    // Turn the bike there step by step, as a flip does, then hold it still.
    const float target = GetParam().turnedDegrees;
    const int steps = static_cast<int>(std::ceil(std::abs(target) / 15.0f));
    for (int i = 1; i <= steps; ++i) {
        Body()->SetRotation(engine::Quaternion::Euler(target * i / steps, 0, 0));
        Body()->SetVelocity({});
        Body()->SetAngularVelocity({});
        Step();
    }
    Body()->SetAngularVelocity({});
    sensor->isSetting = true;
    Step();
    sensor->isSetting = false;
    const float spin = Body()->AngularVelocity().x;
    if (GetParam().levels)
        EXPECT_GT(spin, 0.5f) << "pushed nose down";
    else
        EXPECT_LT(std::abs(spin), 0.05f) << "left alone";
}

const LevellingCase kLevellings[] = {
    {"ThreeQuartersRound", -285.0f, false},
    {"PastAFullTurn", -370.0f, true},
    {"HalfRound", -180.0f + 5.0f, false},
    {"NoseDownFromTheStart", 10.0f, true},
};
INSTANTIATE_TEST_SUITE_P(Flips, LevellingTest, ::testing::ValuesIn(kLevellings),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST_F(StuntRunTest, WhileTheFlipRunsTheBikeIsNeitherPushedNorKeptUpright) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    Level()->AutoRotate = true;
    Bike()->isRunning = true;
    // Nose up far beyond the limit, in the air.
    Body()->SetRotation(engine::Quaternion::Euler(-70, 0, 0));
    Body()->SetPosition(Body()->Position() + Vector3{0, 5, 0});
    Body()->SetVelocity({});
    Body()->SetAngularVelocity({});
    Body()->angularDrag = 0.5f;
    Step();
    EXPECT_EQ(Body()->angularDrag, 0.5f) << "no upright keeping";
    EXPECT_LT(std::abs(Body()->AngularVelocity().x), 0.01f) << "no upright torque";
    EXPECT_LT(std::abs(Body()->Velocity().z), 0.01f) << "no push";
}

// --- stars and refills ---

TEST_F(StuntRunTest, AStarIsWorthOneAndGoesAfterFlyingOff) {
    ASSERT_TRUE(Load("Stunt 0"));
    prefs.SetInt("TotalStar", 41);
    WaitForControls();
    // The first star of the level, with the bike put just before it.
    engine::SceneObject* star = &engine.Find("Stars")->GetTransform().Child(0);
    const engine::Ref<engine::SceneObject> held = star;
    Body()->SetPosition(star->GetTransform().Position() + Vector3{0, -0.6f, -3.0f});
    Body()->SetVelocity({0, 0, 10});
    StepSeconds(0.5f);
    EXPECT_EQ(prefs.GetInt("TotalStar"), 42) << "the trigger and the solid box count once";
    EXPECT_FALSE(star->FindComponent<engine::SphereCollider>()->Enabled());
    StepSeconds(1.0f);
    EXPECT_FALSE(held) << "gone 1.1 s after the touch";
}

TEST_F(StuntRunTest, ANitroRefillAddsAShotAndShowsTheButtonAgain) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    std::vector<engine::SceneObject*> refills;
    engine.FindAllWithTag("Bonus", refills);
    ASSERT_EQ(refills.size(), 1u) << "placed at the level's one mark";
    Display()->nitroCounter = 0;
    Display()->nitroObj->SetActive(false);
    const engine::Ref<engine::SceneObject> refill = refills[0];
    Body()->SetPosition(refill->GetTransform().Position() + Vector3{0, -0.4f, -3.0f});
    Body()->SetVelocity({0, 0, 10});
    StepSeconds(0.5f);
    EXPECT_EQ(Display()->nitroCounter, 1);
    EXPECT_TRUE(Display()->nitroObj->ActiveSelf());
    StepSeconds(5.0f);
    EXPECT_FALSE(refill);
}

// --- the end and the win ---

class WinTest : public StuntRunTest {
protected:
    // Rides into the end trigger; returns the time of the touch.
    float ReachTheEnd() {
        WaitForControls();
        const Vector3 end = engine.Find("EndCollider")->GetTransform().Position();
        Body()->SetPosition(end + Vector3{0, 0.7f, -3.0f});
        Body()->SetVelocity({0, 0, 10});
        for (int i = 0; i < 60 && !touched_; ++i) {
            Step();
            touched_ = !engine.Find("EndCollider")->FindComponent<engine::BoxCollider>()->Enabled();
        }
        return Now();
    }
    bool touched_ = false;
};

TEST_F(WinTest, TheWinScoresAt04AdvancesAt09AndShowsThePanelAt59) {
    prefs.SetInt("Sad", 1);
    ASSERT_TRUE(Load("Stunt 0"));
    const float touch = ReachTheEnd();
    ASSERT_TRUE(touched_);
    StepSeconds(0.3f);
    EXPECT_FALSE(Level()->isEnd);
    StepSeconds(touch + 0.45f - Now());
    EXPECT_TRUE(Level()->isEnd);
    EXPECT_EQ(prefs.GetInt("Sad"), 0);
    EXPECT_EQ(prefs.GetInt("Lockedd"), 1);
    EXPECT_EQ(prefs.GetInt("L0"), 1);
    EXPECT_EQ(prefs.GetInt("Stunt 0"), 1);
    EXPECT_EQ(prefs.GetInt("LevelNumber50"), 1);
    EXPECT_EQ(prefs.GetInt("LevelNumber"), 0);
    StepSeconds(touch + 0.95f - Now());
    EXPECT_EQ(prefs.GetInt("LevelNumber"), 1);
    EXPECT_TRUE(Display()->isEnd);
    StepSeconds(touch + 3.95f - Now());
    EXPECT_FLOAT_EQ(Body()->mass, StuntManager::kWinMass);
    EXPECT_FALSE(Display()->CompletedPanel->ActiveSelf());
    StepSeconds(touch + 5.95f - Now());
    EXPECT_TRUE(Display()->CompletedPanel->ActiveSelf());
    EXPECT_FALSE(Level()->FireWorkork2->ActiveSelf());
    // Return rides the next level.
    drive.Tap(engine::KeyCode::Return);
    Step(2);
    EXPECT_EQ(world.scenes.ActiveSceneName(), "Stunt 1");
    ExpectNoErrors();
}

struct UnlockCase {
    const char* name;
    int level;       // "LevelNumber" (and the scene) played
    int locked;      // "Lockedd" before
    bool doneBefore; // completed before ("L" + level and the scene's key set)
    int lockedAfter;
    int completedAfter; // "LevelNumber50", 3 before
    int nextLevel;
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
    *os << c.name;
}
class UnlockTest : public WinTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTest, AFirstCompletionUnlocksTheNextLevel) {
    const UnlockCase& c = GetParam();
    prefs.SetInt("LevelNumber", c.level);
    prefs.SetInt("Lockedd", c.locked);
    prefs.SetInt("LevelNumber50", 3);
    const std::string scene = "Stunt " + std::to_string(c.level);
    if (c.doneBefore) {
        prefs.SetInt("L" + std::to_string(c.level), 1);
        prefs.SetInt(scene, 1);
    }
    ASSERT_TRUE(Load(scene));
    ReachTheEnd();
    ASSERT_TRUE(touched_);
    StepSeconds(1.5f);
    EXPECT_EQ(prefs.GetInt("Lockedd"), c.lockedAfter);
    EXPECT_EQ(prefs.GetInt("LevelNumber50"), c.completedAfter);
    EXPECT_EQ(prefs.GetInt("LevelNumber"), c.nextLevel);
    StepSeconds(5.0f);
    EXPECT_TRUE(Display()->CompletedPanel->ActiveSelf()) << "shown on every completion";
}

const UnlockCase kUnlocks[] = {
    {"First", 2, 2, false, 3, 4, 3},
    {"Again", 2, 3, true, 3, 3, 3},
    // An early level done for the first time after later ones were opened keeps them open.
    {"EarlyLevelLate", 1, 4, false, 4, 4, 2},
};
INSTANTIATE_TEST_SUITE_P(Cases, UnlockTest, ::testing::ValuesIn(kUnlocks),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST_F(WinTest, AfterTheLastLevelTheNextIsTheFirst) {
    // The last level's scene is not made yet: the first's stands in, told once it runs
    // (before that, a level started by its name plays its own index) that it is the last.
    ASSERT_TRUE(Load("Stunt 0"));
    prefs.SetInt("LevelNumber", keys::kLevelCount - 1);
    ReachTheEnd();
    StepSeconds(1.5f);
    EXPECT_EQ(prefs.GetInt("LevelNumber"), 0);
    EXPECT_EQ(prefs.GetInt("Lockedd"), keys::kLevelCount);
}

// --- falling and riding again ---

TEST_F(StuntRunTest, FallingIntoTheCanyonFailsThenTimeStopsAndReturnRidesAgain) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    Body()->SetPosition({8, 0, 50}); // beside the ridge: it drops into the canyon
    for (int i = 0; i < 120 && !Level()->Failed(); ++i)
        Step();
    EXPECT_TRUE(Level()->Failed());
    EXPECT_TRUE(Display()->FailedPanel->ActiveSelf());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    StepSeconds(1.1f);
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
    // A second fall is no news.
    Level()->LevelFailed();
    const StuntManager* failed = Level();
    drive.Tap(engine::KeyCode::Return);
    Step(3);
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_NE(Level(), failed) << "a new run of the same level";
    EXPECT_EQ(world.scenes.ActiveSceneName(), "Stunt 0");
    EXPECT_FALSE(Level()->Failed());
    ExpectNoErrors();
}

TEST_F(StuntRunTest, TheRidersHeadOnTheGroundIsAFall) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    // Upside down, a metre up: it lands on the rider's head.
    Body()->SetRotation(engine::Quaternion::Euler(180, 0, 0));
    Body()->SetPosition(Body()->Position() + Vector3{0, 1.0f, 0});
    Step(30);
    EXPECT_TRUE(Level()->Failed());
    EXPECT_TRUE(Bike()->fallen);
}

TEST_F(StuntRunTest, EscapePausesAndResumes) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    drive.Tap(engine::KeyCode::Escape);
    Step();
    EXPECT_TRUE(Level()->Paused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 0.0f);
    EXPECT_TRUE(Display()->PausePanel->ActiveSelf());
    drive.Tap(engine::KeyCode::Escape);
    Step();
    EXPECT_FALSE(Level()->Paused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(Display()->PausePanel->ActiveSelf());
}

TEST_F(StuntRunTest, AControllerRidesLikeTheKeys) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    drive.ControllerAdded(1).ControllerAxisMove(1, engine::ControllerAxis::RightTrigger, 1.0f);
    drive.ControllerAxisMove(1, engine::ControllerAxis::LeftX, -1.0f);
    Step(2);
    EXPECT_TRUE(Bike()->isRunning);
    EXPECT_TRUE(Level()->RotBackward);
    drive.ControllerDown(1, engine::ControllerButton::West);
    Step(2);
    EXPECT_EQ(Display()->nitroCounter, 2);
    drive.ControllerAxisMove(1, engine::ControllerAxis::RightTrigger, 0.0f)
        .ControllerAxisMove(1, engine::ControllerAxis::LeftX, 0.0f);
    StepSeconds(1.5f);
    EXPECT_FALSE(Bike()->isRunning);
    EXPECT_FALSE(Level()->RotBackward);
}

// --- stored values out of range ---

TEST_F(StuntRunTest, AVehicleNumberOutOfRangeRidesTheFirstWithALine) {
    prefs.SetInt("CarNumber", 9);
    ASSERT_TRUE(Load("Stunt 0"));
    ASSERT_NE(Bike(), nullptr);
    EXPECT_EQ(Level()->currentCars->Name(), "MotorcycleWRider");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors().front().find("\"CarNumber\" 9"), std::string::npos)
        << log.Errors().front();
}

TEST_F(StuntRunTest, ALevelNumberOutOfRangeGoesToTheLevelChoiceWithALine) {
    prefs.SetInt("LevelNumber", 60);
    ASSERT_TRUE(Load("Stunt 0"));
    Step(2);
    EXPECT_EQ(world.scenes.ActiveSceneName(), "CarSelection2");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors().front().find("\"LevelNumber\" 60"), std::string::npos)
        << log.Errors().front();
}

TEST_F(StuntRunTest, ALevelStartedByItsNameIsTheLevelPlayed) {
    prefs.SetInt("LevelNumber", 0);
    ASSERT_TRUE(Load("Stunt 3"));
    EXPECT_EQ(prefs.GetInt("LevelNumber"), 3);
    EXPECT_EQ(Display()->LLevelNumber->text, "Level 4");
    EXPECT_EQ(prefs.GetInt("Sad"), 1) << "a level after the first";
}

} // namespace
} // namespace lanefire::test
