// The in-race display and the results page in the racer scene from its real files,
// driven through the interface like a player: the labels follow the run in each mode, the
// control layouts reach the car, pause and resume keep slow motion, quit leaves the run,
// and the results score a run once (rows, rewards, total, best score, wallet, continue).

#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_registration.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_test_driver.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/data/player_prefz.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/session/game_play.hpp"
#include "game/session/race_start.hpp"
#include "game/ui/game_over_item.hpp"
#include "game/ui/game_over_page.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/player_movement.hpp"
#include "tests/game/session/racer_fixture.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using game::GameMode;
using game::GameplayStates;

constexpr const char* kPage = "UIManager/InGameUIPage";
constexpr const char* kPausePopup = "UIManager/PopupCanvas/Popups/Options/PauseButtons";

// Stands in for the player's stored control setting. A test writes mode directly, and nothing else
// changes it, so code that asks the service always gets the layout the test chose.
class FixedInputMode : public game::InputModeSetting {
public:
    game::InputMode mode = game::InputMode::Buttons;
    game::InputMode CurrentInputMode() const override { return mode; }
};

// The own pointers stay null when the base fixture has already registered that service, so one
// Input, UiSystem and EventSystem serve the engine either way. Members are destroyed in reverse
// order, so the driver goes before the services it was built on.
class RaceDisplayTest : public lanefire::test::RacerSceneTest {
protected:
    std::unique_ptr<engine::Input> ownInput;
    std::unique_ptr<engine::UiSystem> ownUi;
    std::unique_ptr<engine::EventSystem> ownEvents;
    std::unique_ptr<engine::UiTestDriver> driver;
    FixedInputMode inputMode;
    // These three point into the loaded scene and are not owned here. They are null until StartRun
    // fills them, and each further StartRun looks them up again because it loads the scene anew.
    game::GamePlay* session = nullptr;
    game::InGameUIPage* page = nullptr;
    game::GameOverPage* results = nullptr;

    RaceDisplayTest() {
        if (!engine.GetService<engine::Input>())
            ownInput = std::make_unique<engine::Input>(engine);
        if (!engine.GetService<engine::UiSystem>())
            ownUi = engine::UiSystem::Create(engine);
        // A fixed screen size keeps the layout the same on every machine.
        engine.GetService<engine::UiSystem>()->SetScreenSize({1280.0f, 720.0f});
        if (!engine.GetService<engine::EventSystem>())
            ownEvents = std::make_unique<engine::EventSystem>(engine);
        engine::RegisterUiTypes(engine);
        // The engine receives the address of a member of this fixture, which is why the destructor
        // has to clear the service again.
        engine.SetService<game::InputModeSetting>(&inputMode);
        // The driver gets Step as its callback, so input it sends can be followed by real frames
        // of the game loop.
        driver = std::make_unique<engine::UiTestDriver>(engine, [this] { Step(); });
        // The manager is a singleton that would otherwise carry its state from one test into the
        // next, so it is reset here and again on teardown.
        game::PlayGameCenterManager::ResetInstance();
    }
    ~RaceDisplayTest() override {
        // The order matters: the racer scene is swapped out and a frame is stepped while the input
        // mode and the UI services still exist. Clearing the service first would leave the scene's
        // objects running that frame without it.
        engine.ReplaceScenes("Empty");
        Step();
        engine.SetService<game::InputModeSetting>(nullptr);
        game::PlayGameCenterManager::ResetInstance();
    }

    engine::UiTestDriver& ui() { return *driver; }
    engine::InputDriver keys() { return engine::InputDriver(*engine.GetService<engine::Input>()); }

    /// Loads the racer and starts a run in `mode`, stepped past its ready phase.
    void StartRun(GameMode mode) {
        // The ASSERT macros need a function returning void, so the helper hands its results back
        // through the fixture's fields. Loading the scene on every call gives each run fresh scene
        // objects.
        ASSERT_TRUE(scenes.LoadSceneNow("Racer"));
        Step();
        game::RaceRequest request;
        request.mode = mode;
        std::string error;
        ASSERT_TRUE(game::StartRace(engine, request, error)) << error;
        // Steps count frames at 60 a second, so this is half a second, enough to get past the
        // ready phase. The assertion on GamePlayStarted below confirms it.
        Step(30);
        session = game::GamePlay::FindInstance();
        page = engine.FindComponent<game::InGameUIPage>();
        // The results are still hidden at this point, unlike the display, and this is the lookup
        // that is passed true.
        results = engine.FindComponent<game::GameOverPage>(true);
        ASSERT_NE(session, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(session->GamePlayStarted());
    }

    // Reads the text of a label at a path below the display page. A missing object or text
    // component gives a marker with the full path instead of a null access, so a failed comparison
    // prints which label was not found.
    std::string Label(const char* path) const {
        std::string full = std::string(kPage) + "/" + path;
        engine::SceneObject* object = engine.Find(full);
        engine::Text* text = object ? object->FindComponent<engine::Text>() : nullptr;
        return text ? text->text : "<no label " + full + ">";
    }
    // Tests the whole parent chain, so an active object under a hidden parent does not count as
    // showing. A path that finds nothing also gives false, the same answer as a hidden object.
    bool Showing(const char* path) const {
        engine::SceneObject* object = engine.Find(std::string(kPage) + "/" + path);
        return object && object->ActiveInHierarchy();
    }
    // Dereferences the instance without a check, so it may be called only once StartRun has loaded
    // a scene with a time manager.
    game::TimeManager& Time() const { return *game::TimeManager::FindInstance(); }
    /// The menus' pause popup: the options popup with its resume and quit buttons.
    bool PausePopupShown() const {
        engine::SceneObject* buttons = engine.Find(std::string(kPausePopup));
        return buttons && buttons->ActiveInHierarchy();
    }
};

// --- formats ---

TEST(GameUtilsTest, ClockAndNumberFormats) {
    struct Clock {
        float time;
        const char* shown;
    };
    // The third pair of digits is tenths of a second, rounded to the nearest and padded to two
    // places. 65.37 s is 653.7 tenths, rounded to 654, hence 01:05:04. 5.96 s rounds to 60 tenths
    // and carries into the seconds, while 59.94 s rounds down to 599 and stays at 59:09. Negative
    // times and NaN show as zero.
    for (const Clock& c :
         {Clock{65.37f, "01:05:04"}, Clock{-3.0f, "00:00:00"}, Clock{0.0f, "00:00:00"},
          Clock{5.96f, "00:06:00"}, Clock{59.94f, "00:59:09"}, Clock{600.0f, "10:00:00"},
          Clock{std::nanf(""), "00:00:00"}})
        EXPECT_EQ(game::GameUtils::MMSSFF(c.time), c.shown) << c.time;
    struct Number {
        std::int64_t value;
        const char* shown;
    };
    // INT64_MIN is the edge case: its positive counterpart does not fit in the type, so a
    // formatter that simply negated the value would overflow.
    for (const Number& n :
         {Number{1234567, "1,234,567"}, Number{999, "999"}, Number{1000, "1,000"}, Number{0, "0"},
          Number{-1234, "-1,234"}, Number{INT64_MIN, "-9,223,372,036,854,775,808"}})
        EXPECT_EQ(game::GameUtils::GetValueFormated(n.value), n.shown) << n.value;
    // Text that is not a number comes back unchanged, with no separators added.
    EXPECT_EQ(game::GameUtils::GetValueFormated(std::string_view("Level")), "Level");
}

TEST(RaceScreensTest, TheGeneratedDisplayIsCurrent) {
    // The generator compares instead of writing when it gets --check, and a non-zero exit status
    // fails the test. The path is quoted because the source directory may contain spaces, and
    // python3 has to be on the PATH.
    const std::string command =
        "python3 \"" +
        (lanefire::test::SourceDir() / "tools/race_screens/make_race_screens.py").string() +
        "\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// --- the display ---

TEST_F(RaceDisplayTest, EachModeShowsItsControlsAndTheLabelsFollowTheRun) {
    inputMode.mode = game::InputMode::AutoAccelerate; // the car drives off by itself
    struct Case {
        GameMode mode;
        bool clock, coins, slowmo, pause;
    };
    // The flags stand for clock, coins, slow motion and pause. The clock belongs to the time trial
    // alone, and free ride is the mode without a coin counter.
    for (const Case& c : {Case{GameMode::Single, false, true, true, true},
                          Case{GameMode::Double, false, true, true, true},
                          Case{GameMode::TimeTrial, true, true, true, true},
                          Case{GameMode::FreeRide, false, false, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        StartRun(c.mode);
        EXPECT_EQ(Showing("Clock"), c.clock);
        EXPECT_EQ(Showing("Coins"), c.coins);
        EXPECT_EQ(Showing("SlowMo"), c.slowmo);
        EXPECT_EQ(Showing("Pause"), c.pause);
        EXPECT_FALSE(Showing("Quit"));
        EXPECT_FALSE(Showing("GameOver"));
        // Three seconds of driving, so that the distance is above zero and the labels have
        // something to follow.
        Step(180);
        game::PlayerMovement* car = session->Player();
        ASSERT_NE(car, nullptr);
        EXPECT_GT(page->interfaceDistance, 0);
        // The display keeps whole units: the car's distance is cut, not rounded, so 85.9 is shown
        // as 85.
        EXPECT_EQ(page->interfaceDistance, static_cast<std::int32_t>(car->distance));
        // Distance and clock refresh when their interval runs out, after the run's frame.
        page->updateTimer = 0.0f;
        Step();
        std::string metres = std::to_string(page->interfaceDistance);
        // The label is padded to seven digits, so a distance of 85 is expected as 0000085.
        metres.insert(0, 7 - metres.size(), '0');
        EXPECT_EQ(page->meterText->text, metres);
        EXPECT_EQ(page->timeText->text, game::GameUtils::MMSSFF(session->GamePlayTime()));
        // The refresh sets the timer back to the full interval, which proves that the step above
        // took the refresh path.
        EXPECT_NEAR(page->updateTimer, game::InGameUIPage::kRefreshInterval, 1e-6);
        // The label is worked out from prevVal, not straight from the car, so it is compared only
        // while the two lie within 1 of each other. A prevVal of 20.5 gives 61.5 and is shown
        // rounded up as 62.
        if (std::fabs(car->Speed() - page->prevVal) <= 1.0f) {
            EXPECT_EQ(page->speedText->text,
                      std::to_string(static_cast<int>(std::ceil(page->prevVal * 3.0f))));
        }
        EXPECT_EQ(Showing("HighSpeed"), car->Speed() > game::InGameUIPage::kHighSpeed);
        // No frame is stepped between this call and the check, so the coin label has to be updated
        // by the setter itself and not by the refresh interval.
        session->SetCoinsCollected(7);
        EXPECT_EQ(page->coinsText->text, "7");
        // The gauges are the session's.
        auto* nitro =
            engine.Find(std::string(kPage) + "/Nitro/Gauge/Fill")->FindComponent<engine::Image>();
        EXPECT_FLOAT_EQ(nitro->fillAmount, std::clamp(session->NitroRatio(), 0.0f, 1.0f));
    }
}

TEST_F(RaceDisplayTest, EachControlLayoutReachesTheCar) {
    // Pairs a button with the input flag it drives. The pointer to member lets one loop read a
    // different flag of the car for each row.
    struct Control {
        const char* path;
        bool game::PlayerMovement::*flag;
    };
    struct Case {
        game::InputMode mode;
        const char* layout;
        std::vector<Control> controls;
        std::vector<const char*> absent;
    };
    using PM = game::PlayerMovement;
    // Each row names the layout that must be visible, its buttons, and the two layouts that must
    // be hidden. Tilt has no steering buttons, and automatic acceleration has no gas button.
    const Case cases[] = {
        {game::InputMode::Tilt,
         "Tilt",
         {{"Tilt/Gas", &PM::inputUp}, {"Tilt/Brake", &PM::inputDown}},
         {"Buttons", "AutoAccelerate"}},
        {game::InputMode::Buttons,
         "Buttons",
         {{"Buttons/Left", &PM::inputLeft},
          {"Buttons/Right", &PM::inputRight},
          {"Buttons/Gas", &PM::inputUp},
          {"Buttons/Brake", &PM::inputDown}},
         {"Tilt", "AutoAccelerate"}},
        {game::InputMode::AutoAccelerate,
         "AutoAccelerate",
         {{"AutoAccelerate/Left", &PM::inputLeft},
          {"AutoAccelerate/Right", &PM::inputRight},
          {"AutoAccelerate/Brake", &PM::inputDown}},
         {"Tilt", "Buttons"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        // Set before the run starts, so that the display comes up with this layout.
        inputMode.mode = c.mode;
        StartRun(GameMode::Single);
        EXPECT_TRUE(Showing(c.layout));
        for (const char* other : c.absent)
            EXPECT_FALSE(Showing(other));
        for (const Control& control : c.controls) {
            SCOPED_TRACE(control.path);
            const std::string path = std::string(kPage) + "/" + control.path;
            ASSERT_TRUE(ui().Press(path));
            // The flag follows the button both ways: set while it is held and cleared on release.
            // A flag that stayed set would keep steering or braking the car.
            EXPECT_TRUE(session->Player()->*control.flag);
            ASSERT_TRUE(ui().Release(path));
            EXPECT_FALSE(session->Player()->*control.flag);
        }
    }
}

// A layout chosen in the pause popup shows its controls on the display at once, not only
// in the next run.
TEST_F(RaceDisplayTest, ALayoutChosenWhilePausedShowsAtOnce) {
    StartRun(GameMode::Single);
    ASSERT_TRUE(Showing("Buttons"));
    keys().Tap(engine::KeyCode::Escape);
    Step(2);
    ASSERT_TRUE(PausePopupShown());
    auto* menus = engine.Find("UIManager")->FindComponent<game::UIManager>();
    ASSERT_NE(menus, nullptr);
    const char* layouts[] = {"Tilt", "Buttons", "AutoAccelerate"};
    // The run starts in mode 1, Buttons, so the order 2, 0, 1 makes every pass a real change of
    // layout. The mode number is also the index into layouts, which is what the comparison with i
    // relies on.
    for (int mode : {2, 0, 1}) {
        inputMode.mode = static_cast<game::InputMode>(mode);
        menus->SetInputMode(mode);
        Step();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Showing(layouts[i]), i == mode) << "mode " << mode << ", " << layouts[i];
    }
}

TEST_F(RaceDisplayTest, NitroAndSlowMotionButtonsWorkTheSession) {
    StartRun(GameMode::Single);
    // A gauge of 0.1 is too low to start nitro. The press still marks the button as held, so the
    // session tracks the button and the boost separately.
    session->SetNitroRatio(0.1f);
    const std::string nitro = std::string(kPage) + "/Nitro";
    ASSERT_TRUE(ui().Press(nitro));
    EXPECT_TRUE(session->NitroButtonPressed()); // marked held
    EXPECT_FALSE(session->Player()->nitroActive) << "nitro started on a gauge of 0.1";
    ASSERT_TRUE(ui().Release(nitro));
    EXPECT_FALSE(session->NitroButtonPressed());
    session->SetNitroRatio(1.0f);
    ASSERT_TRUE(ui().Press(nitro));
    EXPECT_TRUE(session->Player()->nitroActive);
    ASSERT_TRUE(ui().Release(nitro));

    // The gauge is filled first, so that an empty one cannot be the reason for slow motion not
    // starting. The same button then switches it off again.
    session->SetSlowmoRatio(1.0f);
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/SlowMo"));
    EXPECT_TRUE(session->slowmoed());
    EXPECT_TRUE(Time().SlowMotion());
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/SlowMo"));
    EXPECT_FALSE(session->slowmoed());
}

TEST_F(RaceDisplayTest, EscapePausesAndResumeComesBackToSlowMotion) {
    StartRun(GameMode::Single);
    session->SetSlowmoRatio(1.0f);
    session->Setslowmoed(true);
    keys().Tap(engine::KeyCode::Escape);
    Step(2);
    EXPECT_EQ(session->GameState(), GameplayStates::Paused);
    EXPECT_TRUE(Time().IsGamePaused());
    EXPECT_EQ(Time().EngineTimeScale(), 0.0f);
    EXPECT_TRUE(PausePopupShown());
    // The popup draws over the display: its figures and controls do not show through.
    const auto* popupCanvas = engine.Find("UIManager/PopupCanvas")->FindComponent<engine::Canvas>();
    const auto* pageCanvas = engine.Find(kPage)->FindComponent<engine::Canvas>();
    ASSERT_TRUE(popupCanvas && pageCanvas);
    EXPECT_GT(popupCanvas->sortingOrder, pageCanvas->sortingOrder);
    // Both figures are taken with the game already paused. Sixty more frames run at a time scale
    // of zero, so neither may move.
    const float timer = session->GamePlayTime();
    const std::int32_t distance = page->interfaceDistance;
    Step(60);
    EXPECT_EQ(session->GamePlayTime(), timer);
    EXPECT_EQ(page->interfaceDistance, distance);

    ASSERT_TRUE(ui().Click(std::string(kPausePopup) + "/Resume"));
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    EXPECT_FALSE(Time().IsGamePaused());
    EXPECT_FALSE(PausePopupShown());
    EXPECT_TRUE(session->slowmoed());
    // Resuming has to restore the slow scale. Going back to normal speed while slowmoed is still
    // true would leave session and clock in disagreement.
    EXPECT_FLOAT_EQ(Time().EngineTimeScale(), game::TimeManager::kSlowMotionScale);

    // The pause button does the same; Escape on the popup resumes.
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/Pause"));
    Step();
    EXPECT_EQ(session->GameState(), GameplayStates::Paused);
    keys().Tap(engine::KeyCode::Escape);
    Step(2);
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    EXPECT_FALSE(Time().IsGamePaused());
    // Pauses are counted, so each one needs its own resume. After two rounds by different routes,
    // button and Escape, the count must be back at zero.
    EXPECT_EQ(Time().MasterSource().PauseCounter(), 0) << "a pause was left behind";
}

TEST_F(RaceDisplayTest, QuitFromThePausePopupAndRestartFromTheResults) {
    StartRun(GameMode::Single);
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/Pause"));
    Step();
    ASSERT_TRUE(ui().Click(std::string(kPausePopup) + "/Quit"));
    Step();
    // Quitting has to do three things together: put the session out of the game, hide the display
    // and lift the pause that the popup was holding.
    EXPECT_EQ(session->GameState(), GameplayStates::Offgame);
    EXPECT_FALSE(page->Object().ActiveSelf());
    EXPECT_FALSE(Time().IsGamePaused());

    StartRun(GameMode::Single);
    Step(120);
    // No health ends the run, and single mode then offers a continue. DontContinue turns that down
    // without a click and brings up the results with their restart button.
    session->SetCarHealth(0);
    results->DontContinue();
    Step(5);
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/GameOver/Results/Restart"));
    Step(30);
    EXPECT_TRUE(page->Object().ActiveSelf());
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    EXPECT_TRUE(session->GamePlayStarted());
    EXPECT_FALSE(Time().IsGamePaused());
    // The first run had two seconds more on the road than the restarted one, so a distance carried
    // over would show here.
    EXPECT_LT(page->interfaceDistance, 40) << "the restarted run kept the old distance";
}

TEST_F(RaceDisplayTest, TheOnlineModeQuitsOnASecondPressWithinThreeSeconds) {
    StartRun(GameMode::Multi);
    EXPECT_FALSE(Showing("Pause"));
    EXPECT_FALSE(Showing("SlowMo"));
    ASSERT_TRUE(Showing("Quit"));
    const std::string quit = std::string(kPage) + "/Quit";
    ASSERT_TRUE(ui().Click(quit));
    EXPECT_TRUE(page->asked4Quit());
    EXPECT_TRUE(Showing("QuitSure"));
    // 190 frames are about 3.17 s, just past the limit.
    Step(190); // the question lapses after 3 s
    EXPECT_FALSE(page->asked4Quit());
    EXPECT_FALSE(Showing("QuitSure"));
    // With the question lapsed, this click counts as a first press again and the race goes on. The
    // next one follows in time and quits.
    ASSERT_TRUE(ui().Click(quit));
    EXPECT_EQ(session->GameState(), GameplayStates::Racing);
    ASSERT_TRUE(ui().Click(quit));
    EXPECT_EQ(session->GameState(), GameplayStates::Offgame);
    EXPECT_FALSE(page->Object().ActiveSelf());
}

TEST_F(RaceDisplayTest, TheSignsStintsAddToTheRunsTotals) {
    StartRun(GameMode::Double);
    page->IsInWrongLane(true);
    Step(120); // 2 s
    page->IsInWrongLane(false);
    EXPECT_NEAR(page->timeWrongLane, 2.0f, 0.05f);
    // Slow motion slows the stopwatch; a pause stops it.
    session->SetSlowmoRatio(1.0f);
    session->Setslowmoed(true);
    // Two seconds of frames at slow speed add one second to the stopwatch, and the 120 paused
    // frames add nothing. The total therefore goes from 2 to 3, with a tolerance of three frames.
    page->IsInWrongLane(true);
    Step(120);
    Time().PauseGame();
    Step(120);
    Time().ResumeGame();
    page->IsInWrongLane(false);
    EXPECT_NEAR(page->timeWrongLane, 3.0f, 0.05f);
}

TEST_F(RaceDisplayTest, ARunLeftHalfWayLeavesNoSecondsToTheNextRun) {
    StartRun(GameMode::Double);
    // Stands for a run that has already gathered seconds, without having to drive for them.
    page->timeHighSpeed = 50.0f;
    page->timeWrongLane = 20.0f;
    ASSERT_TRUE(ui().Click(std::string(kPage) + "/Pause"));
    Step();
    ASSERT_TRUE(ui().Click(std::string(kPausePopup) + "/Quit"));
    Step();
    // The race is started directly instead of through StartRun, which would load the scene again.
    // The same page object has to enter the second run, and its old totals must be gone.
    game::RaceRequest request;
    request.mode = GameMode::Double;
    std::string error;
    ASSERT_TRUE(game::StartRace(engine, request, error)) << error;
    Step(30);
    ASSERT_TRUE(page->Object().ActiveSelf());
    EXPECT_EQ(page->timeHighSpeed, 0.0f);
    EXPECT_EQ(page->timeWrongLane, 0.0f);
}

// --- the results ---

struct RunFigures {
    // The input of one run: the mode it was raced in, followed by the figures that are written
    // over the session and the display just before the run ends.
    GameMode mode;
    std::int32_t distance, nearMisses, coins;
    float highSpeed, wrongLane;
    // What the results show.
    std::vector<std::int32_t> rewards;
    // The total is the sum of the five rewards, while the score adds up the raw figures. For the
    // double row that is 250 + 2 + 1 + 10 + 4 = 267 against 1000 + 2 + 10 + 4 + 31.5 = 1047.5,
    // rounded to 1048.
    std::int32_t total, score;
    bool fifthRow, bestStored, progressGrows;
};

TEST_F(RaceDisplayTest, TheResultsScoreTheRunOnce) {
    // The rewards fit a quarter of the distance and of the high-speed seconds, rounded: 1234 gives
    // 308.5 and so 309, and 12.7 s gives 3.175 and so 3. Near misses and coins count one for one.
    // Wrong-lane seconds count in double mode alone: the 9 s of the time trial appear neither in
    // its rewards nor in its score of 803.
    const RunFigures cases[] = {
        {GameMode::Single,
         1234,
         5,
         40,
         12.7f,
         0.0f,
         {309, 5, 3, 40, 0},
         357,
         1292,
         false,
         true,
         true},
        {GameMode::Double,
         1000,
         2,
         10,
         4.0f,
         31.5f,
         {250, 2, 1, 10, 4},
         267,
         1048,
         true,
         true,
         true},
        {GameMode::TimeTrial,
         800,
         0,
         3,
         0.0f,
         9.0f,
         {200, 0, 0, 3, 0},
         203,
         803,
         false,
         true,
         true},
        {GameMode::FreeRide,
         900,
         1,
         6,
         2.0f,
         0.0f,
         {225, 1, 1, 6, 0},
         233,
         909,
         false,
         false,
         false},
    };
    for (const RunFigures& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        StartRun(c.mode);
        game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
        profile.SetCoins(1000);
        // The profile outlives each pass of the loop, so the scores are zeroed to make every case
        // start without a best.
        profile.GameModeScores().assign(profile.GameModeScores().size(), 0);
        const float progress = profile.LevelProgress();
        session->SetnearMissCount(c.nearMisses);
        session->SetCoinsCollected(c.coins);
        // The car and the display are set to agree. If the display refreshes from the car, the
        // extra half is cut off and the same whole distance comes out.
        session->Player()->distance = static_cast<float>(c.distance) + 0.5f;
        page->interfaceDistance = c.distance;
        page->timeHighSpeed = c.highSpeed;
        page->timeWrongLane = c.wrongLane;
        // This ends the run at once, with no frame stepped, so every figure has to be in place
        // before it.
        session->SetCarHealth(0);
        EXPECT_TRUE(page->gameOverPageShown);
        // Single and double offer a continue and pause the game beneath it. The other two modes go
        // straight to the results, so there is nothing to decline.
        const bool offered = c.mode == GameMode::Single || c.mode == GameMode::Double;
        EXPECT_EQ(Showing("GameOver/SaveMe"), offered);
        if (offered) {
            EXPECT_TRUE(Time().IsGamePaused());
            ASSERT_TRUE(ui().Click(std::string(kPage) + "/GameOver/SaveMe/Card/Decline"));
        }
        EXPECT_FALSE(Time().IsGamePaused());
        ASSERT_TRUE(Showing("GameOver/Results"));
        ASSERT_EQ(results->gameOverItems.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(results->gameOverItems[i]->currency, c.rewards[i]) << "row " << i;
        EXPECT_EQ(Showing("GameOver/Results/Rows/Row4"), c.fifthRow);
        EXPECT_EQ(results->totalCurrency, c.total);
        EXPECT_EQ(results->totalScore, c.score);
        // The wallet gains the collected coins, not the reward total: the single run ends at 1040,
        // not 1357.
        EXPECT_EQ(profile.Coins(), 1000 + c.coins) << "the wallet takes the run's coins";
        const auto mode = static_cast<std::size_t>(c.mode);
        // A mode without a slot in the score table reads as 0 instead of running past the end of
        // the table.
        const std::int32_t best =
            mode < profile.GameModeScores().size() ? profile.GameModeScores()[mode] : 0;
        EXPECT_EQ(best, c.bestStored ? c.score : 0);
        // In the store at once, not only when the game goes to the background: a game
        // closed on the results keeps them.
        EXPECT_EQ(prefs.GetInt(game::PlayerDataPersistant::_COINS), 1000 + c.coins);
        EXPECT_EQ(game::PlayerPrefz::GetIntArray(game::PlayerDataPersistant::GAME_MODE_SCORES),
                  profile.GameModeScores());
        EXPECT_EQ(profile.LevelProgress() > progress, c.progressGrows);
        EXPECT_EQ(page->timeHighSpeed, 0.0f);
        // Asked again (a second decline, a late timer), the run is not paid again.
        results->DontContinue();
        results->ShowGameOver(true);
        EXPECT_EQ(profile.Coins(), 1000 + c.coins);
        Step(80); // the count-ups end on their targets
        EXPECT_EQ(Label("GameOver/Results/Rows/Row0/Coins"), std::to_string(c.rewards[0]));
        EXPECT_EQ(Label("GameOver/Results/Rows/Row0/Title"), "Distance");
        EXPECT_EQ(Label("GameOver/Results/Summary/Total"),
                  game::GameUtils::GetValueFormated(c.total));
    }
}

TEST_F(RaceDisplayTest, ASecondRunEqualToTheBestIsNotANewBest) {
    StartRun(GameMode::Single);
    game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
    // The stored best equals what this run will score: 100 for distance and nothing for near
    // misses or coins. A new best has to be strictly higher.
    profile.GameModeScores()[0] = 100;
    page->interfaceDistance = 100;
    session->Player()->distance = 100.5f;
    session->SetnearMissCount(0);
    session->SetCoinsCollected(0);
    session->SetCarHealth(0);
    results->DontContinue();
    EXPECT_EQ(results->totalScore, 100);
    EXPECT_FALSE(results->newBest);
    EXPECT_EQ(profile.GameModeScores()[0], 100);
}

TEST_F(RaceDisplayTest, TheContinueCostsCoinsOnceAndRacesOnWithTenSeconds) {
    StartRun(GameMode::Single);
    game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
    // One coin below the price of 100, so the refusal is tested right at its edge.
    profile.SetCoins(99);
    session->SetCarHealth(0);
    ASSERT_TRUE(Showing("GameOver/SaveMe"));
    const std::string go = std::string(kPage) + "/GameOver/SaveMe/Card/Continue";
    ASSERT_TRUE(ui().Click(go));
    EXPECT_EQ(profile.Coins(), 99) << "99 coins do not buy a continue";
    EXPECT_TRUE(Showing("GameOver/SaveMe"));
    // Short of coins, the menus' purchase popup says so.
    engine::SceneObject* purchase = engine.Find("UIManager/PopupCanvas/Popups/Purchase");
    ASSERT_NE(purchase, nullptr);
    EXPECT_TRUE(purchase->ActiveInHierarchy());

    profile.SetCoins(250);
    const float timer = session->GamePlayTime();
    // Called directly so that no frame passes between the two presses. Paying once leaves 250 -
    // 100 = 150, and paying twice would leave 50.
    results->OnClickAgainstCoins();
    results->OnClickAgainstCoins(); // a second press in the same frame
    EXPECT_EQ(profile.Coins(), 150);
    EXPECT_EQ(prefs.GetInt(game::PlayerDataPersistant::_COINS), 150) << "stored at once";
    EXPECT_FALSE(Showing("GameOver"));
    EXPECT_FALSE(page->gameOverPageShown);
    EXPECT_FALSE(Time().IsGamePaused());
    EXPECT_TRUE(session->GamePlayStarted());
    EXPECT_EQ(session->CarHealth(), game::GamePlay::MAX_HEALTH);
    EXPECT_FLOAT_EQ(session->GamePlayTime(), timer + 10.0f);
    EXPECT_FALSE(results->scored) << "a continued run is not scored";
}

TEST_F(RaceDisplayTest, TheOfferDeclinesItselfWhenItsCountdownEnds) {
    StartRun(GameMode::Double);
    session->SetCarHealth(0);
    ASSERT_TRUE(Showing("GameOver/SaveMe"));
    // Real seconds: the game is paused under the offer.
    Step(5 * 60);
    EXPECT_TRUE(Showing("GameOver/SaveMe"));
    Step(70);
    EXPECT_FALSE(Showing("GameOver/SaveMe"));
    EXPECT_TRUE(Showing("GameOver/Results"));
    EXPECT_TRUE(results->scored);
    EXPECT_FALSE(Time().IsGamePaused());
}

} // namespace
