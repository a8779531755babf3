// The stunt mode's front end as a player meets it: the splash, the bike showroom, the
// level pages, the display kept across scenes, and the scene changes between them.

#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_test_driver.hpp"
#include "game/stunt/selecions_managerr.hpp"
#include "game/stunt/splash_loader.hpp"
#include "game/stunt/stunt_prefs.hpp"
#include "game/tween/scale_helper2.hpp"
#include "tests/game/stunt/stunt_fixture.hpp"

#include <cmath>
#include <string>

namespace {

using lanefire::test::StuntLevelTest;
namespace prefs = game::stunt_prefs;

// Plays through the stunt menus and the display on top of StuntLevelTest: a test writes saved
// preferences, loads a scene, clicks or calls a component, runs frames, and then reads back
// objects, texts, preferences and the active scene. Preferences that a scene opens with are set
// before it is loaded. Find resolves object paths for Shown and TextOf, so these also reach hidden
// objects below an active root. Time is the fake clock's, at 60 frames a second, which turns the
// seconds in the tests into frame counts. Scene changes asked for by a click take effect as frames
// run, hence StepUntilScene.
class StuntFrontTest : public StuntLevelTest {
protected:
    engine::UiTestDriver ui{engine, [this] { Step(); }};

    const std::string& Scene() const { return world.scenes.ActiveSceneName(); }
    // An object by path from an active root object, shown or not.
    engine::SceneObject* Find(std::string_view path) const {
        std::size_t slash = path.find('/');
        std::string root = "/"; // a root object, not a bike's windscreen of the same name
        root.append(path.substr(0, slash));
        engine::SceneObject* at = engine.Find(root);
        while (at && slash != std::string_view::npos) {
            // For "Menu/Bar/Fill" the root looked up is "/Menu"; then the path shrinks to
            // "Bar/Fill" and to "Fill", where no slash is left, the name is the whole rest and the
            // loop ends. A name that no child has sets `at` to null, which ends it too.
            path.remove_prefix(slash + 1);
            slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            engine::SceneObject* child = nullptr;
            for (std::size_t i = 0; i < at->GetTransform().ChildCount() && !child; ++i)
                if (at->GetTransform().Child(i).Name() == name)
                    child = &at->GetTransform().Child(i);
            at = child;
        }
        return at;
    }
    // A missing object counts as not shown, so a mistyped path passes an EXPECT_FALSE; check a new
    // path with an EXPECT_TRUE somewhere.
    bool Shown(std::string_view path) const {
        const engine::SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(std::string_view path) const {
        const engine::SceneObject* o = Find(path);
        const auto* text = o ? o->FindComponent<engine::Text>() : nullptr;
        // Gives a readable mismatch in place of a crash when the object or its text is missing.
        return text ? text->text : std::string("(no text)");
    }
    std::size_t Displays() const {
        std::vector<game::MyUI*> found;
        engine.FindComponents(found, true);
        return found.size();
    }
    game::SelecionsManagerr* Selection() const { return game::SelecionsManagerr::Instance(); }
    // Runs frames until the named scene is active, at most `frames` of them.
    bool StepUntilScene(const std::string& scene, int frames = 600) {
        for (int i = 0; i < frames && Scene() != scene; ++i)
            Step();
        return Scene() == scene;
    }
};

// --- the splash ---

TEST_F(StuntFrontTest, TheSplashFillsAFixedStepAFrameAndHoldsTheLoadedSceneBackUntilFull) {
    ASSERT_TRUE(Load("Loading"));
    auto* splash = engine.FindComponent<game::SplashLoader>();
    ASSERT_NE(splash, nullptr);
    // Load has already run one frame, and a frame adds 1/250 of the bar: 0.4%.
    EXPECT_EQ(TextOf("Menu/Percent"), "0.4%");
    const auto* bar = Find("Menu/Bar/Fill")->FindComponent<engine::Image>();
    EXPECT_NEAR(bar->fillAmount, 0.004f, 1e-6f);
    // The real load is over long before the bar is full; the splash stays.
    Step(150);
    ASSERT_NE(splash->asyncLoad, nullptr);
    // A load that is done but not allowed to activate stands at 0.9. By now 151 frames have run,
    // hence 151 / 250 = 60.4% below.
    EXPECT_NEAR(splash->asyncLoad->Progress(), 0.9f, 1e-6f);
    EXPECT_FALSE(splash->asyncLoad->allowSceneActivation);
    EXPECT_EQ(Scene(), "Loading");
    EXPECT_EQ(TextOf("Menu/Percent"), "60.4%");
    // 250 frames in all; the loaded scene takes over at the end of the frame that fills
    // the bar (its own load being long over).
    const std::shared_ptr<engine::SceneLoadOperation> load = splash->asyncLoad;
    // 151 + 98 = 249 frames leave the bar one short, at 99.6%. The next frame changes the scene
    // the splash belongs to, so the load is checked through the shared pointer kept above and not
    // through `splash`.
    Step(98);
    EXPECT_EQ(Scene(), "Loading");
    EXPECT_EQ(TextOf("Menu/Percent"), "99.6%");
    EXPECT_FALSE(load->allowSceneActivation);
    Step();
    EXPECT_TRUE(load->allowSceneActivation);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(Scene(), "CarSelection");
    ExpectNoErrors();
}

// --- the display kept across scenes ---

TEST_F(StuntFrontTest, OneDisplayLivesFromTheSplashIntoALevelWithItsControlsHiddenBefore) {
    ASSERT_TRUE(Load("Loading"));
    game::MyUI* display = Display();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(StepUntilScene("CarSelection"));
    // The same pointer, not merely a similar display: the one made in the first scene is carried
    // along, and the count shows that no second one came with the new scene.
    EXPECT_EQ(Display(), display);
    EXPECT_EQ(Displays(), 1u);
    // A control shown by mistake is hidden again in the showroom.
    Find("Display/Throttle")->SetActive(true);
    Step();
    EXPECT_FALSE(Shown("Display/Throttle"));
    ASSERT_TRUE(Load("Stunt 0"));
    EXPECT_EQ(Display(), display);
    EXPECT_EQ(Displays(), 1u);
    WaitForControls();
    for (const char* control : {"Display/Throttle", "Display/TiltForward", "Display/TiltBackward",
                                "Display/Pause", "Display/Nitro"})
        EXPECT_TRUE(Shown(control)) << control;
    ExpectNoErrors();
}

// --- the vehicle choice ---

struct Purchase {
    std::int32_t balance;
    bool bought;
    std::int32_t left;
};
class PurchaseTest : public StuntFrontTest, public ::testing::WithParamInterface<Purchase> {};

TEST_P(PurchaseTest, ABikeIsBoughtWithStarsOnlyWhenTheBalanceCoversItsPrice) {
    const Purchase c = GetParam();
    prefs::Set(prefs::kTotalStar, c.balance);
    ASSERT_TRUE(Load("CarSelection"));
    EXPECT_FALSE(Shown("Menu/Left"));
    EXPECT_TRUE(Shown("Menu/Choose")); // the first bike is owned
    ASSERT_TRUE(ui.Click("Menu/Right"));
    EXPECT_TRUE(Shown("Turntable/Show1"));
    EXPECT_FALSE(Shown("Turntable/Show0"));
    EXPECT_FALSE(Shown("Menu/Choose"));
    ASSERT_TRUE(Shown("Menu/BuyButton1"));
    EXPECT_EQ(game::SelecionsManagerr::PriceOf(*Find("Menu/BuyButton1")), 20);
    ASSERT_TRUE(ui.Click("Menu/BuyButton1"));
    // The purchase is saved as 1 under the button's name; without a purchase the value reads 0,
    // though this test never set the key.
    EXPECT_EQ(prefs::Get("BuyButton1"), c.bought ? 1 : 0);
    EXPECT_EQ(prefs::Get(prefs::kTotalStar), c.left);
    EXPECT_EQ(Shown("Menu/Choose"), c.bought);
    EXPECT_EQ(Shown("Menu/NotEnough"), !c.bought);
    EXPECT_EQ(TextOf("Menu/Stars/Text"), std::to_string(c.left));
    StepSeconds(3.1f);
    EXPECT_FALSE(Shown("Menu/NotEnough"));
    if (c.bought) {
        ASSERT_TRUE(ui.Click("Menu/Choose"));
        ASSERT_TRUE(StepUntilScene("CarSelection2", 3));
        EXPECT_EQ(prefs::Get(prefs::kCarNumber), 1);
    }
    ExpectNoErrors();
}
// Around the price of 20: one star short, which leaves the balance alone; exactly enough, which
// leaves 0; and more, with 100 - 20 = 80 left.
constexpr Purchase kPurchases[] = {{19, false, 19}, {20, true, 0}, {100, true, 80}};
INSTANTIATE_TEST_SUITE_P(Balances, PurchaseTest, ::testing::ValuesIn(kPurchases));

TEST_F(StuntFrontTest, PagingStopsAtTheLastBikeAndALockedBikeCannotBeChosen) {
    ASSERT_TRUE(Load("CarSelection"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ui.Click("Menu/Right"));
    EXPECT_TRUE(Shown("Turntable/Show3"));
    EXPECT_FALSE(Shown("Menu/Right"));
    Selection()->SelectCar(); // no button shows it; a call from code is refused too
    Step(2);
    EXPECT_EQ(Scene(), "CarSelection");
    ASSERT_TRUE(ui.Click("Menu/Left"));
    EXPECT_TRUE(Shown("Turntable/Show2"));
    EXPECT_TRUE(Shown("Menu/Right"));
    ExpectNoErrors();
}

// --- the level choice ---

struct Unlocked {
    std::int32_t locked; // "Lockedd"
    int page;            // the page shown first: the next level's
};
class LevelPagesTest : public StuntFrontTest, public ::testing::WithParamInterface<Unlocked> {};

TEST_P(LevelPagesTest, LevelsUpToTheNextAreOpenAndTheNextPulses) {
    const Unlocked c = GetParam();
    prefs::Set(prefs::kLocked, c.locked);
    ASSERT_TRUE(Load("CarSelection2"));
    for (int j = 0; j < prefs::kLevelCount; ++j) {
        // Ten levels to a page: level 17 is "Menu/Viewport/Page1/17".
        std::string button =
            "Menu/Viewport/Page" + std::to_string(j / 10) + "/" + std::to_string(j);
        const engine::SceneObject* b = Find(button);
        ASSERT_NE(b, nullptr) << button;
        // The saved value is the index of the next level to play. With 17, levels 0 to 17 are
        // open, 17 pulses and 18 onwards are locked.
        const bool open = j <= c.locked;
        // Children 3 and 4 are addressed by position: 3 marks a locked level, 4 the next one.
        // Reordering a button's children in the scene breaks these checks.
        EXPECT_EQ(b->GetTransform().Child(3).ActiveSelf(), !open) << j;
        const bool next = j == c.locked;
        EXPECT_EQ(b->GetTransform().Child(4).ActiveSelf(), next) << j;
        EXPECT_EQ(b->FindComponent<game::ScaleHelper2>()->Enabled(), next) << j;
        EXPECT_EQ(TextOf(button + "/Number"), std::to_string(j + 1));
    }
    EXPECT_EQ(Selection()->counter2, c.page);
    EXPECT_TRUE(Shown("Menu/Viewport/Page" + std::to_string(c.page)));
    ExpectNoErrors();
}
// The first page, one in the middle (17 / 10 = 1), the last, and a save with all levels open. In
// that last case no index equals the saved value, so nothing pulses and the pages start at 0
// again.
constexpr Unlocked kUnlocked[] = {{0, 0}, {17, 1}, {48, 4}, {prefs::kLevelCount, 0}};
INSTANTIATE_TEST_SUITE_P(Cases, LevelPagesTest, ::testing::ValuesIn(kUnlocked));

TEST_F(StuntFrontTest, ALockedLevelShowsTheMessageAndAnOpenOneStartsASecondLater) {
    prefs::Set(prefs::kLocked, 2);
    ASSERT_TRUE(Load("CarSelection2"));
    ASSERT_TRUE(ui.Click("Menu/Viewport/Page0/5"));
    EXPECT_TRUE(Shown("Menu/Locked"));
    StepSeconds(3.1f);
    EXPECT_FALSE(Shown("Menu/Locked"));
    ASSERT_TRUE(ui.Click("Menu/Viewport/Page0/2"));
    EXPECT_EQ(prefs::Get(prefs::kLevelNumber), 2);
    EXPECT_EQ(prefs::Get(prefs::kBgNumber), 2);
    EXPECT_EQ(prefs::Get(prefs::kCurrentLevel), 3);
    // Still here after 0.8 s, then at most 30 frames, half a second, for the change: the start
    // falls between 0.8 and about 1.3 s after the click.
    StepSeconds(0.8f);
    EXPECT_EQ(Scene(), "CarSelection2");
    ASSERT_TRUE(StepUntilScene("Stunt 2", 30));
    ExpectNoErrors();
}

TEST_F(StuntFrontTest, PagesSlideOneAtATimeAndTheArrowsStopAtTheEnds) {
    ASSERT_TRUE(Load("CarSelection2"));
    EXPECT_FALSE(Shown("Menu/Previous"));
    for (int p = 1; p <= 4; ++p) {
        ASSERT_TRUE(ui.Click("Menu/Next"));
        StepSeconds(0.6f);
        EXPECT_EQ(Selection()->counter2, p);
    }
    EXPECT_FALSE(Shown("Menu/Next"));
    EXPECT_TRUE(Shown("Menu/Previous"));
    EXPECT_TRUE(Shown("Menu/Viewport/Page4/48"));
    EXPECT_FALSE(Shown("Menu/Viewport/Page3"));
    ASSERT_TRUE(ui.Click("Menu/Previous"));
    StepSeconds(0.6f);
    EXPECT_EQ(Selection()->counter2, 3);
    EXPECT_TRUE(Shown("Menu/Next"));
    ExpectNoErrors();
}

TEST_F(StuntFrontTest, TheBackButtonAndEscapeLeadFromTheLevelPagesToTheShowroom) {
    ASSERT_TRUE(Load("CarSelection2"));
    ASSERT_TRUE(ui.Click("Menu/Back"));
    ASSERT_TRUE(StepUntilScene("CarSelection", 2));
    // Loaded again so that Escape starts from the same place as the button did.
    ASSERT_TRUE(Load("CarSelection2"));
    ui.Cancel(); // Escape
    ASSERT_TRUE(StepUntilScene("CarSelection", 2));
    ExpectNoErrors();
}

TEST_F(StuntFrontTest, AnAdvertOwedIsClearedOnEnteringTheLevelChoice) {
    prefs::Set(prefs::kMyAd, 1);
    ASSERT_TRUE(Load("CarSelection2"));
    EXPECT_EQ(prefs::Get(prefs::kMyAd), 0);
}

// --- the display in a level ---

TEST_F(StuntFrontTest, TheTimerStartsAfterTheCountdownAndTheBarFollowsTheRide) {
    ASSERT_TRUE(Load("Stunt 0"));
    EXPECT_FALSE(Shown("Display/Timer"));
    WaitForControls();
    StepSeconds(1.5f);
    EXPECT_TRUE(Shown("Display/Timer"));
    // With 1.5 s gone the timer still reads below one second, and at 2.5 s it reads one: it starts
    // more than half a second after the controls do.
    EXPECT_EQ(TextOf("Display/Timer/Text"), "00:00:00");
    StepSeconds(1.0f);
    EXPECT_EQ(TextOf("Display/Timer/Text"), "00:00:01");
    EXPECT_GT(Display()->distance, 10.0f);
    const float before = Display()->LevelSlider->Value();
    drive.KeyDown(engine::KeyCode::W);
    StepSeconds(4.0f);
    drive.KeyUp(engine::KeyCode::W);
    Step();
    EXPECT_GT(Display()->LevelSlider->Value(), before);
    EXPECT_LE(Display()->LevelSlider->Value(), 1.0f);
    ExpectNoErrors();
}

TEST_F(StuntFrontTest, TheTimeReadsHoursWithinTheDay) {
    // Times below zero read as zero, fractions are cut off and not rounded (61.9 is one minute and
    // one second), and hours start again after 24 (25 hours read 01).
    EXPECT_EQ(game::FormatStuntTime(-3.0f), "00:00:00");
    EXPECT_EQ(game::FormatStuntTime(61.9f), "00:01:01");
    EXPECT_EQ(game::FormatStuntTime(25.0f * 3600.0f + 5.0f), "01:00:05");
}

TEST_F(StuntFrontTest, ALevelThatStartsOnItsEndLeavesTheBarAlone) {
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    // Hides the fixture's `ui`, the click driver, within this test.
    game::MyUI* ui = Display();
    // The bar shows progress relative to this distance, so dividing by zero could give NaN. The
    // 0.25 set next is a mark that has to survive the frames unchanged.
    ui->distance = 0.0f; // the start distance of a vehicle spawned on its end marker
    ui->LevelSlider->SetValueWithoutNotify(0.25f);
    Step(3);
    EXPECT_FALSE(std::isnan(ui->LevelSlider->Value()));
    EXPECT_FLOAT_EQ(ui->LevelSlider->Value(), 0.25f);
}

TEST_F(StuntFrontTest, NitroShotsAreCountedAndTheButtonIsBlockedForFourPointTwoSeconds) {
    // Off a level (no bike to push, so none to crash): the button's own timing.
    ASSERT_TRUE(Load("CarSelection2"));
    game::MyUI* ui = Display();
    ui->setText();
    ui->nitroObj->SetActive(true);
    EXPECT_EQ(TextOf("Display/Nitro/Count"), "3");
    EXPECT_TRUE(ui->NitroClick());
    EXPECT_EQ(TextOf("Display/Nitro/Count"), "2");
    const auto* gauge = Find("Display/Nitro/Gauge")->FindComponent<engine::Image>();
    // 50 frames are 0.83 s, half the gauge's run, so the whole run takes about 100 frames, or 1.67
    // s.
    Step(50);
    EXPECT_NEAR(gauge->fillAmount, 0.5f, 0.02f);
    EXPECT_FALSE(ui->NitroClick()); // burning
    // 3.13 s since the shot: the gauge is done but the 4.2 s are not. Two more seconds make 5.13
    // s, and the next shot is taken. Refused clicks cost nothing, as it takes three accepted ones
    // to use up the count of 3.
    StepSeconds(2.3f);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 1.0f);
    EXPECT_FALSE(ui->NitroClick()); // cooling
    StepSeconds(2.0f);
    EXPECT_TRUE(ui->NitroClick());
    StepSeconds(4.3f);
    EXPECT_TRUE(ui->NitroClick());
    EXPECT_FALSE(Shown("Display/Nitro")); // none left
    ui->setText2();                       // a refill
    EXPECT_TRUE(Shown("Display/Nitro"));
    EXPECT_EQ(TextOf("Display/Nitro/Count"), "1");
}

TEST_F(StuntFrontTest, CompletingFliesInTheStarsAndCountsOneStarPerCoin) {
    prefs::Set(prefs::kTotalStar, 5);
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    EXPECT_LT(Display()->LevelSlider->Value(), 0.5f);
    Display()->isEnd = true; // won where the trigger caught the bike: all the way along
    Step();
    EXPECT_FLOAT_EQ(Display()->LevelSlider->Value(), 1.0f);
    Display()->ShowLevelCompleted();
    EXPECT_TRUE(Shown("Display/CompletedPanel"));
    EXPECT_FALSE(Shown("Display/Nitro"));
    StepSeconds(1.55f + 0.5f); // three stars, then the pause
    // At 2.05 s the saved total is still the old 5; by 2.55 s the three stars are added, 5 + 3 =
    // 8. A change to the timing of the coins shifts these waits.
    EXPECT_EQ(prefs::Get(prefs::kTotalStar), 5);
    StepSeconds(0.5f);
    EXPECT_EQ(prefs::Get(prefs::kTotalStar), 8);
    EXPECT_EQ(TextOf("Display/CompletedPanel/Score/Text"), "8");
    StepSeconds(0.4f);
    EXPECT_FALSE(Shown("Display/CompletedPanel/Coins/Coin0"));
}

// Leaving by the display's main-menu button: from the completed panel's home button an
// advert is owed, from any other way out none is (nothing selected included).
struct Leaving {
    const char* panel;
    const char* button; // the selected (pressed) button; null: nothing selected
    std::int32_t owed;
};
class LeavingTest : public StuntFrontTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(LeavingTest, TheMainMenuGoesToTheLevelChoiceOwingAnAdvertOnlyFromTheCompletedPanel) {
    const Leaving c = GetParam();
    ASSERT_TRUE(Load("Stunt 0"));
    WaitForControls();
    const std::string panel = std::string("Display/") + c.panel;
    Find(panel)->SetActive(true);
    world.modules.events.SetSelected(c.button ? Find(panel + "/" + c.button) : nullptr);
    Display()->ManinMenu();
    // Read before the next frame: entering the level choice sets the value back to 0, so after the
    // Step the debt could no longer be seen.
    EXPECT_EQ(prefs::Get(prefs::kMyAd), c.owed); // the scene changes at the frame's end
    EXPECT_FALSE(Display()->isStarted);
    EXPECT_FALSE(Shown(panel));
    Step();
    EXPECT_EQ(Scene(), "CarSelection2");
    // Entering the level choice clears the debt before asking for the advert.
    EXPECT_EQ(prefs::Get(prefs::kMyAd), 0);
    ExpectNoErrors();
}
// The fourth row has the completed panel open but nothing selected and owes nothing, so the open
// panel alone does not decide; the selected button counts.
constexpr Leaving kLeaving[] = {{"CompletedPanel", "HomeCompleted", 1},
                                {"PausePanel", "HomePause", 0},
                                {"FailedPanel", "HomeFailed", 0},
                                {"CompletedPanel", nullptr, 0}};
INSTANTIATE_TEST_SUITE_P(Ways, LeavingTest, ::testing::ValuesIn(kLeaving));

} // namespace
