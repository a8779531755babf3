// The race session: states, the run timer by mode, gauges, health, the end of a run,
// resurrection, coins and the car swap.

#include "game/session/game_play.hpp"

#include "game/vehicles/objects_pool.hpp"
#include "tests/game/session/session_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::GameMode;
using game::GameplayStates;
using lanefire::test::SessionTest;

/// Hears the session's level-wide broadcasts.
class LevelProbe : public engine::Behaviour {
public:
    // Message names in the order they arrived. Tests clear the list just before the step they
    // measure, so an exact comparison also catches an extra, repeated or misordered broadcast.
    std::vector<std::string> heard;
    void Gameover() { heard.push_back("OnGameover"); }
    void StartGame() { heard.push_back("OnStartGame"); }
    void ChangeCar() { heard.push_back("OnChangePlayerCar"); }
    void Resurrected() { heard.push_back("PlayerIsResurrected"); }
    // Ties each message name to its handler. Each handler writes that same name by hand, so the
    // two strings have to be changed together or the expected lists no longer match.
    static void Describe(engine::TypeBuilder& b) {
        b.Message<&LevelProbe::Gameover>("OnGameover");
        b.Message<&LevelProbe::StartGame>("OnStartGame");
        b.Message<&LevelProbe::ChangeCar>("OnChangePlayerCar");
        b.Message<&LevelProbe::Resurrected>("PlayerIsResurrected");
    }
};

// Adds a listener to the session fixture. The probe hangs under the level's object because the
// session's broadcasts go down from there; a probe placed elsewhere in the scene would not be
// below the sender.
class GamePlayTest : public SessionTest {
protected:
    LevelProbe* probe = nullptr;
    GamePlayTest() { probe = &Make("Probe", &level->Object()).AddComponent<LevelProbe>(); }
    // The clock that the gauges run on. Tests pause and resume it directly to separate its effect
    // from that of the session's state.
    game::TimeSource& Master() { return time->MasterSource(); }
};

// Each case moves the session from one state to another and compares the exact broadcasts and
// whether the car is still shown. The car's return to its starting place is checked separately
// after the loop.
TEST_F(GamePlayTest, StateChangesBroadcastAndPlaceTheCar) {
    struct Case {
        const char* name;
        GameplayStates from;
        GameplayStates to;
        std::vector<std::string> heard;
        bool carActive;
    };
    // A run's end is announced when Racing is left, but not when ReadyToRace goes straight to
    // GameOver. Entering Start from the menus sends OnGameover before OnStartGame, so listeners
    // clean up the old run before the new one opens. Of these targets only Offgame hides the car.
    const Case cases[] = {
        {"same state", GameplayStates::Racing, GameplayStates::Racing, {}, true},
        {"to start",
         GameplayStates::Offgame,
         GameplayStates::Start,
         {"OnGameover", "OnStartGame"},
         true},
        {"racing ends", GameplayStates::Racing, GameplayStates::GameOver, {"OnGameover"}, true},
        {"ready ends quietly", GameplayStates::ReadyToRace, GameplayStates::GameOver, {}, true},
        {"to the menus", GameplayStates::Racing, GameplayStates::Offgame, {"OnGameover"}, false},
        {"plain state", GameplayStates::Start, GameplayStates::ReadyToRace, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaching the first state may itself broadcast or hide the car. The car is therefore
        // shown again and the list cleared after this call, which leaves only the second change to
        // be measured.
        session->ChangeState(c.from);
        car->Object().SetActive(true);
        car->distance = 33.0f;
        probe->heard.clear();
        session->ChangeState(c.to);
        EXPECT_EQ(session->GameState(), c.to);
        EXPECT_EQ(probe->heard, c.heard);
        EXPECT_EQ(car->Object().ActiveSelf(), c.carActive);
    }
    // Going through Offgame makes the move to Start a real change of state, since repeating a
    // state does nothing. The distance of 33 must fall to 0 and the car must stand at the start
    // offset.
    session->ChangeState(GameplayStates::Offgame);
    car->distance = 33.0f;
    session->ChangeState(GameplayStates::Start);
    EXPECT_EQ(car->distance, 0.0f);
    EXPECT_EQ(car->Object().GetTransform().Position().z, game::PlayerMovement::kStartOffset);
}

// Entering Paused a second time must leave a paused clock alone, while leaving Paused must set it
// running again. The time scale of 1 and the menu music show that the change to Offgame was
// completed as well.
TEST_F(GamePlayTest, LeavingThePauseResumesTheClockFirst) {
    session->ChangeState(GameplayStates::Paused);
    Master().Pause();
    session->ChangeState(GameplayStates::Paused);
    EXPECT_TRUE(Master().IsPaused());
    session->ChangeState(GameplayStates::Offgame);
    EXPECT_FALSE(Master().IsPaused());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_TRUE(sound->offGameMusicPlaying);
}

TEST_F(GamePlayTest, TheRunTimerStartsByMode) {
    struct Case {
        const char* name;
        GameMode mode;
        int bet;
        float expected;
    };
    // The timer is set to 55 before each case, a value no mode gives, so a mode that failed to set
    // its own time would show. Bets 0 and 1 give 2000 and 7000 seconds; bet 9 has no entry, so the
    // 55 stays and one error is logged, yet the run still starts.
    const Case cases[] = {
        {"single", GameMode::Single, 0, 10000.0f},  {"double", GameMode::Double, 0, 10000.0f},
        {"trial", GameMode::TimeTrial, 0, 70.0f},   {"free ride", GameMode::FreeRide, 0, 10000.0f},
        {"near bet", GameMode::Multi, 0, 2000.0f},  {"far bet", GameMode::Multi, 1, 7000.0f},
        {"unknown bet", GameMode::Multi, 9, 55.0f}, // left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        session->SetGamePlayTime(55.0f);
        // A static value rather than part of the session, so it carries over from case to case and
        // has to be written each time before RaceStarted reads it.
        game::MultiModeUI::multGameMode = c.bet;
        core->gameMode = c.mode;
        session->RaceStarted();
        EXPECT_EQ(session->GamePlayTime(), c.expected);
        EXPECT_TRUE(session->GamePlayStarted());
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "no bet 9"), c.bet == 9 ? 1u : 0u);
        ExpectFreezeThenCountdown();
    }
}

// Sixty steps make one second. After 84 steps the timer still shows 70; after 150 steps, 2.5 s, it
// shows about 69, so the freeze lasts about 1.5 s.
TEST_F(GamePlayTest, TheTimerFreezesAfterTheStartAndAfterACheckpoint) {
    StartRun(GameMode::TimeTrial);
    Step(84); // 1.4 s
    EXPECT_EQ(session->GamePlayTime(), 70.0f);
    Step(66); // to 2.5 s: 1 s of countdown
    EXPECT_NEAR(session->GamePlayTime(), 69.0f, 0.05f);

    // A checkpoint takes 12.4 s to 24.8 s and arms the freeze anew: 84 steps later the time is
    // unchanged, and after 114 steps it has begun to fall.
    session->SetGamePlayTime(12.4f);
    session->OnUpdateGameplayTime(false);
    EXPECT_NEAR(session->GamePlayTime(), 24.8f, 1e-4f);
    Step(84);
    EXPECT_NEAR(session->GamePlayTime(), 24.8f, 1e-4f);
    Step(30);
    EXPECT_LT(session->GamePlayTime(), 24.8f);
}

// The warning belongs to the crossing of a threshold, not to each frame below it. A resurrection
// makes it ready to start again.
TEST_F(GamePlayTest, TheWarningStartsOncePerCountdownAndAResurrectionRearmsIt) {
    StartRun(GameMode::Single);
    Step(92); // past the start's freeze
    // Six steps take 0.1 s, so 5.05 drops to about 4.95 and passes the five-second mark. Thirty
    // more steps stay below it and must not start the warning a second time.
    session->SetGamePlayTime(5.05f);
    Step(6);
    EXPECT_EQ(sound->endingTimeStarts, 1);
    Step(30);
    EXPECT_EQ(sound->endingTimeStarts, 1);
    // Adding zero seconds keeps the timer under the mark, so the very next frame has to start the
    // warning again.
    session->RessurectingPlayerNow(0.0f);
    Step(1);
    EXPECT_EQ(sound->endingTimeStarts, 2);
}

TEST_F(GamePlayTest, GaugesAreClampedAndShowAnEmptyBarBelowZero) {
    // The bars are read from the in-race page, so it has to be on screen before the gauges are
    // written.
    ui->ShowPage(game::UIScreens::PlayModeScreen);
    struct Case {
        float written;
        float stored;
        float bar;
    };
    // The stored range runs from -0.1 to 1, while the bar runs from 0 to 1. Writing -1 therefore
    // stores -0.1 and draws an empty bar, and writing 5 stores and draws 1.
    const Case cases[] = {{5.0f, 1.0f, 1.0f}, {-1.0f, -0.1f, 0.0f}, {0.4f, 0.4f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        session->SetNitroRatio(c.written);
        session->SetSlowmoRatio(c.written);
        EXPECT_FLOAT_EQ(session->NitroRatio(), c.stored);
        EXPECT_FLOAT_EQ(session->SlowmoRatio(), c.stored);
        EXPECT_FLOAT_EQ(page->NitroFill(), c.bar);
        EXPECT_FLOAT_EQ(page->SlowmoFill(), c.bar);
    }
}

// Both gauges refill by 0.04 a second, and slow motion drains its own gauge by 0.2 a second. The
// expected values follow from 60 steps to the second.
TEST_F(GamePlayTest, GaugesRefillAndDrainOnTheMasterClock) {
    session->SetNitroRatio(0.0f);
    session->SetSlowmoRatio(0.5f);
    Step(60); // 1 s
    EXPECT_NEAR(session->NitroRatio(), 0.04f, 1e-3f);
    EXPECT_NEAR(session->SlowmoRatio(), 0.54f, 1e-3f);

    Master().Pause(); // a paused clock moves no gauge
    Step(60);
    EXPECT_NEAR(session->NitroRatio(), 0.04f, 1e-3f);
    Master().Resume();
    Step(1); // the first frame back is capped at 1/12 s

    // Read only after the first resumed frame, because that frame also refills the gauge. Reading
    // it earlier would mix the refill into the measured drain.
    const float before = session->SlowmoRatio();
    session->Setslowmoed(true);
    EXPECT_EQ(engine.GetTime().TimeScale(), game::TimeManager::kSlowMotionScale);
    Step(60); // 1 s of real time drains at full rate even in slow motion
    EXPECT_NEAR(session->SlowmoRatio(), before - 0.2f, 2e-3f);
    // Writing a low gauge ends slow motion inside the setter: no step is made before the checks.
    // The time scale and the fixed step have to go back together, or physics would keep its
    // slow-motion step at normal speed.
    session->SetSlowmoRatio(0.05f); // below 0.1 slow motion ends
    EXPECT_FALSE(session->slowmoed());
    EXPECT_EQ(engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(engine.GetTime().FixedStep(), 0.02f);
    EXPECT_EQ(Heard("MainCamera heard ChangeCamera"), 1u);
}

// The threshold is strict: a gauge of exactly 0.1 does not start nitro, and 0.11 does. It applies
// to the press only, since a held control goes on draining below it.
TEST_F(GamePlayTest, NitroStartsOnlyWithMoreThanATenthOfGauge) {
    struct Case {
        float gauge;
        bool starts;
    };
    for (const Case& c : {Case{0.1f, false}, Case{0.11f, true}}) {
        SCOPED_TRACE(c.gauge);
        // The control is let go first so that each case makes a new press. Otherwise the second
        // case would only repeat a button already held from the first.
        session->SetNitroButtonPressed(false);
        session->SetNitroRatio(c.gauge);
        session->SetNitroButtonPressed(true);
        EXPECT_EQ(car->nitroActive, c.starts);
    }
    // Held with a low gauge it still drains.
    session->SetNitroButtonPressed(false);
    session->SetNitroRatio(0.05f);
    session->SetNitroButtonPressed(true);
    // Six steps are 0.1 s, enough for a visible drop below 0.05. The car keeps its own copy of the
    // gauge, which has to follow the session's value.
    Step(6);
    EXPECT_LT(session->NitroRatio(), 0.05f);
    EXPECT_FLOAT_EQ(car->nitroRatio, session->NitroRatio());
}

TEST_F(GamePlayTest, TheSecondHitEndsTheRunAndOnlyTheEndlessModesOfferAContinue) {
    struct Case {
        GameMode mode;
        bool canRessurect;
    };
    // All four modes end on the second hit and show the game-over page; they differ only in
    // whether a resurrection is offered.
    const Case cases[] = {{GameMode::Single, true},
                          {GameMode::Double, true},
                          {GameMode::TimeTrial, false},
                          {GameMode::FreeRide, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        page->gameOverPageShown = false;
        log.Clear();
        // The case before left the health at 0, so opening the run has to bring it back to 2 for
        // the two hits below to end exactly at 0. Clearing the log beforehand lets the count of
        // one apply to this run alone.
        StartRun(c.mode);
        session->OnInitGameplayTime();
        session->SetCarHealth(session->CarHealth() - 1);
        EXPECT_TRUE(session->GamePlayStarted());
        session->SetCarHealth(session->CarHealth() - 1);
        EXPECT_FALSE(session->GamePlayStarted());
        EXPECT_EQ(session->CarHealth(), 0);
        EXPECT_EQ(session->CanRessurect(), c.canRessurect);
        EXPECT_TRUE(page->gameOverPageShown);
        EXPECT_EQ(Heard("Player heard OnTimeEnded"), 1u);
    }
}

// Finishing is allowed once for each opening of the run. Later triggers are ignored until a
// resurrection opens it again, after which the next finish counts in full.
TEST_F(GamePlayTest, ARunFinishesOnceUntilItIsOpenedAgain) {
    StartRun(GameMode::Single);
    session->SetNitroRatio(0.6f);
    session->SetSlowmoRatio(0.6f);
    session->FinishGame();
    // The car, told its time is up, has the session empty both gauges.
    EXPECT_FLOAT_EQ(session->NitroRatio(), -0.1f);
    EXPECT_FLOAT_EQ(session->SlowmoRatio(), -0.1f);
    // Cleared by hand so that a second showing of the page would be noticed. The log is not
    // cleared, so the count of OnTimeEnded is a running total: 1 here and 2 after the second
    // finish.
    page->gameOverPageShown = false;
    // A late hit and a timer at zero after the end do nothing more.
    session->SetCarHealth(0);
    session->SetGamePlayTime(0.0f);
    Step(3);
    EXPECT_EQ(Heard("Player heard OnTimeEnded"), 1u);
    EXPECT_FALSE(page->gameOverPageShown);

    // The late hit above left the health at 0, so it is filled before the run is opened again.
    session->SetCarHealth(game::GamePlay::MAX_HEALTH);
    session->RessurectingPlayerNow(10.0f);
    EXPECT_TRUE(session->GamePlayStarted());
    session->FinishGame();
    EXPECT_EQ(Heard("Player heard OnTimeEnded"), 2u);
    EXPECT_TRUE(page->gameOverPageShown);
}

TEST_F(GamePlayTest, AResurrectionAddsTimeAndTellsTheCarAndTheLevel) {
    StartRun(GameMode::Double);
    session->SetGamePlayTime(0.0f);
    session->FinishGame();
    // Drops whatever the end of the run broadcast, so the list below holds the resurrection's
    // message and nothing else.
    probe->heard.clear();
    session->RessurectingPlayerNow(10.0f);
    // The seconds are added to what is left, here 0 + 10. Unlike a run start or a checkpoint, this
    // arms no freeze, so 60 steps later about 9 s remain.
    EXPECT_EQ(session->GamePlayTime(), 10.0f);
    EXPECT_EQ(Heard("Player heard OnStartRunning"), 1u);
    EXPECT_EQ(car->keepSpeedTimer, 2.0f);
    EXPECT_EQ(probe->heard, std::vector<std::string>{"PlayerIsResurrected"});
    Step(60); // no freeze: the clock counts down at once
    EXPECT_NEAR(session->GamePlayTime(), 9.0f, 0.05f);
}

// An empty timer does not end the run while the car's nitro is active. The check is made again
// each frame, so one step after the nitro stops is enough to end it.
TEST_F(GamePlayTest, NitroKeepsATimedOutRunGoingUntilTheFrameAfterItEnds) {
    StartRun(GameMode::TimeTrial);
    session->SetGamePlayTime(0.0f);
    session->SetNitroButtonPressed(true);
    car->nitroActive = true; // the car keeps its nitro while the gauge lasts
    Step(5);
    EXPECT_EQ(Heard("Player heard OnTimeEnded"), 0u);
    car->nitroActive = false;
    Step(1);
    EXPECT_EQ(Heard("Player heard OnTimeEnded"), 1u);
}

// An online race skips the usual game-over page: the session itself returns to Offgame, the
// lobby's own result is shown and the in-race page is hidden.
TEST_F(GamePlayTest, AnOnlineRaceEndsInTheLobbyAndLeavesTheRun) {
    // The rival goes back to the pool of rival cars.
    game::ObjectsPool::PoolData rivals;
    rivals.objType = game::ObjectType::MultModeCar;
    rivals.objTemplates.emplace_back(&Make("RivalTemplate"));
    rivals.objTemplates.back()->SetActive(false);
    rivals.quantity = 1;
    pool->poolList.push_back(rivals);
    // The pools are built from the list, so the rival entry has to be in it before this call.
    pool->FillPools();
    // This rival is made by hand, not taken from the pool, and is marked only by its tag. The end
    // of the race has to hide it all the same.
    auto& rival = Make("Rival");
    rival.SetTag("RivalCar");
    StartRun(GameMode::Multi);
    session->FinishGame();
    EXPECT_FALSE(rival.ActiveSelf());
    EXPECT_TRUE(ui->gameOverMultiShown);
    EXPECT_FALSE(page->Object().ActiveSelf());
    EXPECT_EQ(session->GameState(), GameplayStates::Offgame);
    EXPECT_FALSE(session->GamePlayStarted());
    EXPECT_FALSE(page->gameOverPageShown);
}

TEST_F(GamePlayTest, OnlyCoinBonusesOfALiveCarCount) {
    ui->ShowPage(game::UIScreens::PlayModeScreen);
    session->SetCoinsCollected(0);
    struct Case {
        game::ObjectType type;
        bool dead;
        int expected;
    };
    // The expected number is a running total, not the gain of each case. The first coin bonus
    // gives 5; the other type and the dead car must leave it there. A single bonus sound at the
    // end shows that the ignored ones were silent too.
    const Case cases[] = {{game::ObjectType::BonusCoin, false, 5},
                          {game::ObjectType::PickupCoins, false, 5},
                          {game::ObjectType::BonusCoin, true, 5}};
    for (const Case& c : cases) {
        car->isDead = c.dead;
        // Sent down the level by message name, as a bonus in the track would be heard, so this
        // also covers the session's registration for the message.
        level->Object().Broadcast(engine::MessageId("OnBonusCollected"),
                                  game::BonusActivity::BonusData{c.type, 5});
        EXPECT_EQ(session->CoinsCollected(), c.expected);
    }
    EXPECT_EQ(page->CoinsShown(), "5");
    EXPECT_EQ(sound->bonusSounds, 1);
}

TEST_F(GamePlayTest, OnlyTheOncomingLanesOfTheTwoWayModeAreWrong) {
    // Lanes count from 0. In Double, lane 2 is still a right lane and lane 3 is the first wrong
    // one; in Single and TimeTrial no lane is wrong.
    for (GameMode mode : {GameMode::Single, GameMode::Double, GameMode::TimeTrial}) {
        core->gameMode = mode;
        for (int lane = 0; lane < game::GameCore::LANE_COUNT; ++lane)
            EXPECT_EQ(session->IsInWrongDirection(lane), mode == GameMode::Double && lane > 2)
                << "mode " << static_cast<int>(mode) << " lane " << lane;
    }
}

TEST_F(GamePlayTest, NitroResumesOnASwappedCarOnlyWhileTheControlIsHeldAndTheGaugeLasts) {
    struct Case {
        const char* name;
        bool held;
        float gauge;
        bool resumes;
    };
    // Both conditions are needed. Each of the last two cases breaks one of them and keeps the
    // other.
    const Case cases[] = {
        {"held with gauge", true, 0.5f, true},
        {"let go", false, 0.5f, false},
        {"held on an empty gauge", true, -0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->SetNitroButtonPressed(false);
        car->nitroActive = false;
        session->SetNitroRatio(c.gauge);
        // With a gauge of 0.5 this press turns nitro on by itself. The flag is cleared again
        // afterwards so that only the ActivateNitro message can set it.
        session->SetNitroButtonPressed(c.held);
        car->nitroActive = false; // the swapped car starts without it
        engine::MessageId activate("ActivateNitro");
        session->Object().Send(activate);
        EXPECT_EQ(car->nitroActive, c.resumes);
    }
}

TEST_F(GamePlayTest, TheCarsWrongLaneSignReachesTheInRacePage) {
    // The calls go through the RaceSession type, so it is the session's implementation of that
    // interface that has to reach the page.
    game::RaceSession& asked = *session;
    asked.ShowWrongLaneSign(true);
    EXPECT_TRUE(page->wrongLaneShown);
    asked.ShowWrongLaneSign(false);
    EXPECT_FALSE(page->wrongLaneShown);
}

// Covers three copies of one template: the run start, a fresh car during the run and the next run
// start. The template must outlive them all, because the later copies are made from it.
TEST_F(GamePlayTest, ACarCopiedFromATemplateTakesOverAndTheTemplateSurvives) {
    // The run start shows the template and tags it "Player" as well: the swap must still
    // replace the current car, not the template.
    auto& templ = Make("Template", &level->Object());
    templ.GetTransform().SetAsFirstSibling(); // a tag search meets it before the car
    auto& templMovement = templ.AddComponent<game::PlayerMovement>();
    templMovement.maxSpeed = 55.0f;
    templMovement.customizationData.carId = game::CarID::Car5; // tells its copies apart
    templ.SetTag("Player");
    core->selectedCar = &templ;
    // Kept apart because the session's player changes in the swap. No step is made before the
    // object is asked whether it was destroyed.
    engine::SceneObject* oldCar = &car->Object();
    // Set to differ from the template's top speed of 55, so the 80 found on the new car can only
    // have come from the car it replaced. The lane and the start distance are carried over in the
    // same way.
    car->maxSpeed = 80.0f;
    car->currentLane = 4;
    car->startDistance = {0.0f, 0.0f, 12.0f};
    probe->heard.clear();

    session->CreatePlayerCarByRef(&templ);

    game::PlayerMovement* fresh = session->Player();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(&fresh->Object(), &templ);
    EXPECT_EQ(fresh->Object().Name(), "Player");
    EXPECT_TRUE(fresh->Object().CompareTag("Player"));
    EXPECT_EQ(fresh->Object().GetTransform().Parent(), &level->Object());
    EXPECT_EQ(fresh->maxSpeed, 80.0f);
    EXPECT_EQ(fresh->currentLane, 4);
    EXPECT_EQ(fresh->startDistance.z, 12.0f);
    EXPECT_TRUE(oldCar->IsDestroyed());
    EXPECT_FALSE(templ.IsDestroyed());
    // The template must lose the tag it was given above, or a search for "Player" could find it
    // instead of the new car.
    EXPECT_FALSE(templ.CompareTag("Player"));
    EXPECT_EQ(probe->heard, std::vector<std::string>{"OnChangePlayerCar"});

    // The session remembers the template: a fresh car in the run (back from a boost) is
    // another copy of it.
    session->OnChangeCarEvent(engine::Vector3::Zero());
    game::PlayerMovement* again = session->Player();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, fresh);
    EXPECT_EQ(again->customizationData.carId, game::CarID::Car5);
    EXPECT_FALSE(templ.IsDestroyed());

    // The next run start copies the same template again.
    templ.SetActive(true);
    session->CreatePlayerCarByRef(&templ);
    EXPECT_FALSE(templ.IsDestroyed());
    EXPECT_NE(session->Player(), again);
}

// Here the template and the car to be replaced are one object. Destroying it, as happens to an
// ordinary old car, would empty selectedCar and leave nothing to copy next time, so it is only
// hidden.
TEST_F(GamePlayTest, ATemplateThatIsTheCurrentCarIsHiddenNotDestroyed) {
    core->selectedCar = &car->Object();
    session->CreatePlayerCarByRef(&car->Object());
    ASSERT_NE(core->selectedCar.Get(), nullptr);
    EXPECT_FALSE(core->selectedCar->ActiveSelf());
    EXPECT_NE(session->Player(), car);
}

// The swap keeps the old car's place; the speed and the flags depend on its state, the page shown,
// the clock and the time left.
TEST_F(GamePlayTest, ASwappedCarStartsFromTheOldCarsPlaceAndState) {
    struct Case {
        const char* name;
        bool dead;
        bool stopping;
        bool pageShown;
        bool runStarted;
        float timeLeft;
        float startSpeed;
        bool inheritsDead;
        bool inheritsStopping;
        bool resumesStop;
    };
    constexpr float kSwap = game::GamePlay::kSwapSpeed;
    // The swap speed is given only to a car that is neither dead nor stopping while the in-race
    // page is up. A stop is resumed only with no time left and that page shown. A running clock
    // clears the dead flag but still gives no speed, as the last case shows.
    const Case cases[] = {
        {"driving in a run", false, false, true, false, 30.0f, kSwap, false, false, false},
        {"in the menus", false, false, false, false, 30.0f, 0.0f, false, false, false},
        {"dead", true, false, true, false, 30.0f, 0.0f, true, false, false},
        {"stopping", false, true, true, false, 30.0f, 0.0f, false, true, false},
        {"stopping at the end of the time", false, true, true, false, 0.0f, 0.0f, false, true,
         true},
        {"the time ran out in the menus", false, true, false, false, 0.0f, 0.0f, false, true,
         false},
        {"dead while the clock runs", true, false, true, true, 30.0f, 0.0f, false, false, false},
    };
    auto& templ = Make("Template");
    templ.AddComponent<game::PlayerMovement>();
    templ.AddComponent<lanefire::test::SessionEars>(); // every copy hears for itself
    templ.SetActive(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked for again in each pass, since every swap replaces the player and the car made in
        // one pass is the old car of the next.
        game::PlayerMovement* old = session->Player();
        ASSERT_NE(old, nullptr);
        old->isDead = c.dead;
        old->isStopping = c.stopping;
        old->Object().GetTransform().SetPosition({1.0f, 0.5f, 300.0f});
        // The case with a running clock stands last for a reason: nothing in the loop stops the
        // clock again, and the assertion below needs it stopped in all the others.
        if (c.runStarted)
            session->ExtendGameplay(); // the clock runs, as while nitro carries a run on
        ASSERT_EQ(session->GamePlayStarted(), c.runStarted);
        session->SetGamePlayTime(c.timeLeft);
        ui->ShowPage(c.pageShown ? game::UIScreens::PlayModeScreen : game::UIScreens::GarageScreen);
        log.Clear();
        session->CreatePlayerCarByRef(&templ);
        game::PlayerMovement* fresh = session->Player();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(fresh->Object().GetTransform().Position().z, 300.0f);
        EXPECT_EQ(fresh->prevVel.z, c.startSpeed);
        EXPECT_EQ(fresh->isDead, c.inheritsDead);
        EXPECT_EQ(fresh->isStopping, c.inheritsStopping);
        EXPECT_EQ(Heard("Player heard ResumeInStoppingState"), c.resumesStop ? 1u : 0u);
        EXPECT_FALSE(templ.ActiveSelf());
        fresh->isDead = false;
        fresh->isStopping = false;
    }
}

} // namespace

namespace {

using game::GameMode;
using lanefire::test::SessionTest;

class CarReturnTest : public SessionTest {};

// With 30 s left the new car is protected from collisions and keeps its height of 4. With no time
// left it is unprotected and set down at height 0. The distance along the track stays 500 in both.
TEST_F(CarReturnTest, ACarBackFromItsStopIsProtectedOrGroundedByTheTimeLeft) {
    auto& templ = Make("Template");
    templ.AddComponent<game::PlayerMovement>();
    // Makes the session remember the template, from which BackToDefaultCar then makes its fresh
    // cars.
    session->CreatePlayerCarByRef(&templ);
    struct Case {
        float timeLeft;
        bool protectedCar;
        float height;
    };
    for (const Case& c : {Case{30.0f, true, 4.0f}, Case{0.0f, false, 0.0f}}) {
        SCOPED_TRACE(c.timeLeft);
        session->Player()->Object().GetTransform().SetPosition({2.0f, 4.0f, 500.0f});
        session->SetGamePlayTime(c.timeLeft);
        session->BackToDefaultCar();
        game::PlayerMovement* fresh = session->Player();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->IsCollisionProtected(), c.protectedCar);
        const engine::Vector3 p = fresh->Object().GetTransform().Position();
        EXPECT_EQ(p.y, c.height);
        EXPECT_EQ(p.z, 500.0f);
    }
    // A total over both cases: one sound for each return.
    EXPECT_EQ(sound->generalSounds, 2);
}

// An extension sets the clock going without opening the run again, so GamePlayStarted is true
// while the count of OnTimeEnded stays at 1.
TEST_F(CarReturnTest, NitroExtendsAnEndedRunOnlyWhileItLasts) {
    StartRun(GameMode::Single);
    session->SetGamePlayTime(0.0f);
    session->FinishGame();
    session->ExtendGameplay();
    EXPECT_TRUE(session->GamePlayStarted());
    // The clock runs as an extension, not as the run: the empty timer does not end it
    // again, and the end of the extension stops it.
    Step(3);
    EXPECT_TRUE(session->GamePlayStarted());
    EXPECT_EQ(Heard("Player heard OnTimeEnded"), 1u);
    session->EndExtendGameplay();
    EXPECT_FALSE(session->GamePlayStarted());
}

// The page can be shown for a new run or in the middle of one, and the car's distance tells which.
// At 0 the checkpoint count returns to 1 and the shown distance to 0. At 250 both are kept: 1 + 3
// checkpoints make 4, and the 99 stays. Health, coins and the right to a resurrection are reset
// either way.
TEST_F(CarReturnTest, ShowingTheInRacePageOpensTheRunsCounters) {
    struct Case {
        float distance;
        int checkpoints;
        int shownDistance;
    };
    for (const Case& c : {Case{0.0f, 1, 0}, Case{250.0f, 4, 99}}) {
        SCOPED_TRACE(c.distance);
        ui->ShowPage(game::UIScreens::GarageScreen);
        session->RaceStarted(); // the run's first checkpoint count...
        for (int i = 0; i < 3; ++i)
            session->OnUpdateGameplayTime(true); // ...and three checkpoints passed
        Step(92);                                // past the freeze they armed
        car->distance = c.distance;              // the car has driven this far
        page->interfaceDistance = 99;
        // Health, coins and the shown distance get values that a fresh run would not have, so each
        // reset, or its absence, can be seen.
        session->SetCarHealth(1);
        session->SetCoinsCollected(17);
        ui->ShowPage(game::UIScreens::PlayModeScreen);
        EXPECT_EQ(session->CarHealth(), game::GamePlay::MAX_HEALTH);
        EXPECT_EQ(session->CoinsCollected(), 0);
        EXPECT_TRUE(session->CanRessurect());
        EXPECT_EQ(session->CheckpointCounter(), c.checkpoints);
        EXPECT_EQ(page->interfaceDistance, c.shownDistance);
        ExpectFreezeThenCountdown();
    }
}

} // namespace
