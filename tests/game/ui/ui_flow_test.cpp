// The screen graph of the racer's menus, driven by clicks and keys on the real template:
// every transition, the way back from each screen, popups over screens, the exit
// question, and the settings the options popup stores.

#include "engine/input/input_driver.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/ui/focus_frame.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/popups_man.hpp"
#include "tests/game/ui/menus_fixture.hpp"
#include "tests/support/param_name.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace lanefire::test {
namespace {

using game::UIScreens;

// One row of the click table: fresh menus, the clicks in order, then the state expected after the
// last one. An empty shown path skips the visibility check, which the rows that end in a race use.
struct FlowCase {
    const char* name;
    std::vector<std::string> clicks;
    // The value of CurrPage after the last click. Panels and the daily bonus open without changing
    // it, so many rows expect the page underneath; Options and Purchase do change it, to
    // PopupScreen.
    UIScreens page;
    /// A path that shows afterwards.
    std::string shown;
    // Rows that leave this out still check something: that their clicks started no run.
    int runsStarted = 0;
};

// Ends in a slash, unlike the other path constants, so a world's name is appended directly. It
// must stay above kFlow and kBack: globals in one source file are initialised in order, and both
// tables read it while they are being built.
const std::string W = kPanels + "/WorldMap/";

// The three worlds take different routes from the same map. World0 asks the time of day first,
// World2 goes straight to the modes, and World1 is locked at 5,000 coins while the profile starts
// with 1,000, so it opens the purchase popup.
const FlowCase kFlow[] = {
    {"PlayOpensTheGarage", {kLanding + "/Play"}, UIScreens::GarageScreen, kGarage},
    {"QuickRaceStartsARun", {kLanding + "/QuickRace"}, UIScreens::Init_Booster, "", 1},
    {"SpinWheel",
     {kLanding + "/Spinwheel"},
     UIScreens::SpinUI,
     "Menus/BelowBanner/Screens/SpinWheel"},
    {"SpinWheelBack",
     {kLanding + "/Spinwheel", "Menus/BelowBanner/Screens/SpinWheel/Back"},
     UIScreens::FirstLand,
     kLanding},
    {"DailyBonusIsAPopupOverTheLanding",
     {kLanding + "/Dailybonus"},
     UIScreens::FirstLand,
     "Menus/BelowBanner/DailyBonus"},
    {"GarageBack", {kLanding + "/Play", kGarage + "/Back"}, UIScreens::FirstLand, kLanding},
    {"RaceOpensTheWorldMap",
     {kLanding + "/Play", kGarage + "/Race"},
     UIScreens::GarageScreen,
     kPanels + "/WorldMap"},
    {"WorldZeroAsksTheTimeOfDay",
     {kLanding + "/Play", kGarage + "/Race", W + "World0"},
     UIScreens::GarageScreen,
     kPanels + "/DayNight"},
    {"OtherOpenWorldGoesToTheModes",
     {kLanding + "/Play", kGarage + "/Race", W + "World2"},
     UIScreens::GarageScreen,
     kPanels + "/ModeChoice"},
    {"NightLeadsToTheModes",
     {kLanding + "/Play", kGarage + "/Race", W + "World0", kPanels + "/DayNight/Night"},
     UIScreens::GarageScreen,
     kPanels + "/ModeChoice"},
    {"AModeStartsTheRun",
     {kLanding + "/Play", kGarage + "/Race", W + "World2", kPanels + "/ModeChoice/TimeTrial"},
     UIScreens::Init_Booster,
     "",
     1},
    {"PanelBackFromTheModesGoesToTheMap",
     {kLanding + "/Play", kGarage + "/Race", W + "World2", kPanels + "/Back"},
     UIScreens::GarageScreen,
     kPanels + "/WorldMap"},
    {"PanelBackFromTheMapGoesToTheGarage",
     {kLanding + "/Play", kGarage + "/Race", kPanels + "/Back"},
     UIScreens::GarageScreen,
     kGarage},
    {"OnlineMap",
     {kLanding + "/Play", kGarage + "/Online"},
     UIScreens::GarageScreen,
     kPanels + "/OnlineMap"},
    {"ABetOpensTheLobby",
     {kLanding + "/Play", kGarage + "/Online", kPanels + "/OnlineMap/Bet1"},
     UIScreens::GarageScreen,
     kPanels + "/Lobby"},
    {"StuntLevels",
     {kLanding + "/Play", kGarage + "/Stunt"},
     UIScreens::GarageScreen,
     kPanels + "/StuntLevels"},
    {"OptionsOverTheLanding",
     {kLanding + "/Options"},
     UIScreens::PopupScreen,
     kPopups + "/Options"},
    {"OptionsClose",
     {kLanding + "/Options", kPopups + "/Options/Close"},
     UIScreens::FirstLand,
     kLanding},
    {"LockedWorldShortOfCoinsOpensThePurchase",
     {kLanding + "/Play", kGarage + "/Race", W + "World1"},
     UIScreens::PopupScreen,
     kPopups + "/Purchase"},
};

// Joins the menus fixture with a table row as its parameter. GoogleTest builds a new fixture
// object for each row, so a row has to list its whole path from the landing page.
class ScreenFlow : public MenusTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ScreenFlow, ClicksLeadToTheScreen) {
    const FlowCase& c = GetParam();
    Open();
    ClickAll(c.clicks);
    EXPECT_EQ(manager->CurrPage(), c.page);
    // Rows that start a race have no menu path left to look for; they are judged by the page and
    // the run count alone.
    if (!c.shown.empty()) {
        EXPECT_TRUE(Shows(c.shown)) << c.shown;
    }
    EXPECT_EQ(race.runsStarted, c.runsStarted);
    ExpectNoErrors();
}

// The row's name becomes part of the test's name, so two rows in one table must not share a name;
// GoogleTest rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Menus, ScreenFlow, ::testing::ValuesIn(kFlow),
                         [](const auto& info) { return ParamName(info.param.name); });

// Follows the player's choices into the race object: the world arrives with the click on the map,
// the mode with the click that starts the run.
TEST_F(MenusTest, ChoicesReachTheRace) {
    Open();
    ClickAll({kLanding + "/Play", kGarage + "/Race", W + "World2"});
    // Checked before a mode is picked, since the world is handed over by the map click itself.
    EXPECT_EQ(race.world, 2);
    ClickAll({kPanels + "/ModeChoice/Double"});
    EXPECT_EQ(race.mode, game::GameMode::Double);
    // The menus make way for the race.
    EXPECT_FALSE(Shows(kGarage));
    EXPECT_FALSE(Shows("Menus/BelowBanner/TopBar"));
    EXPECT_FALSE(Shows("Menus/BelowBanner/Screens/Backdrop"));

    // Day, night and snow: the stored "DayMode" and world 0.
    for (const auto& [button, dayMode] :
         {std::pair{"Day", 1}, std::pair{"Night", 0}, std::pair{"Snow", 2}}) {
        // The run started above has hidden the menus, and each round ends on the mode panel. Every
        // round therefore goes back to the garage page and opens the map through SingleMap instead
        // of clicking down from the landing page.
        manager->ShowPage(UIScreens::GarageScreen);
        Step();
        // Set to something other than 0, so the check for world 0 below passes only if the click
        // on World0 wrote it.
        race.world = 2;
        manager->morePanels.Get()->SingleMap();
        Step();
        ClickAll({W + "World0", kPanels + "/DayNight/" + button});
        // Night is stored as 0, so the fallback is -1: a key that was never written can't pass for
        // Night.
        EXPECT_EQ(prefs.GetInt("DayMode", -1), dayMode) << button;
        EXPECT_EQ(race.world, 0);
        EXPECT_TRUE(Shows(kPanels + "/ModeChoice"));
    }
}

// Buying and choosing take two clicks on the same button: the first spends the coins, the second
// selects the world once it is reported as unlocked.
TEST_F(MenusTest, LockedWorldIsBoughtWhenAffordableThenChosen) {
    // Exactly the price of World1, so a purchase leaves 0 coins; 5,000 - 5,000 = 0 also shows that
    // having just enough is enough.
    game::PlayerDataPersistant::Instance().SetCoins(5000);
    Open();
    ClickAll({kLanding + "/Play", kGarage + "/Race"});
    race.worlds[1].locked = true;
    ClickAll({W + "World1"});
    // Paid, not chosen yet: the map stays.
    EXPECT_EQ(game::PlayerDataPersistant::Instance().Coins(), 0);
    // World 0 is still the chosen one, because the purchase must not select the world as a side
    // effect.
    EXPECT_EQ(race.world, 0);
    EXPECT_TRUE(Shows(kPanels + "/WorldMap"));
    race.worlds[1].locked = false; // the profile's unlock, as the race would report it
    ClickAll({W + "World1"});
    EXPECT_EQ(race.world, 1);
    EXPECT_TRUE(Shows(kPanels + "/ModeChoice"));
}

TEST_F(MenusTest, BetAndLobbyState) {
    Open();
    ClickAll({kLanding + "/Play", kGarage + "/Online", kPanels + "/OnlineMap/Bet1"});
    // Bet1 carries its number into the static mode, which outlives a single panel because it
    // belongs to the class and not to an object.
    EXPECT_EQ(game::MultiModeUI::multGameMode, 1);
    EXPECT_FALSE(
        engine.Find(Under(kPanels + "/Lobby"))->FindComponent<game::MultiModeUI>()->gameOverMulti);
}

// The back action (Escape here; a controller's B and the phone's back button are the same
// action) from each screen, popups first.
struct BackCase {
    // Used as the test's name, so it has to be unique within kBack.
    const char* name;
    std::vector<std::string> clicks;
    // How many times back is pressed after the clicks, with one frame run after each press.
    int presses;
    UIScreens page;
    std::string shown;
    // A path that must be gone at the end. Unlike the shown path of FlowCase, both paths here are
    // checked without a test for empty, so every row has to fill them in.
    std::string hidden;
};

// Each press undoes one layer. From the modes, three presses go to the map, the garage and then
// the landing page. With Options open, the first press closes the popup and the second, now on the
// bare landing page, raises the exit question without changing the page.
const BackCase kBack[] = {
    {"GarageToLanding", {kLanding + "/Play"}, 1, UIScreens::FirstLand, kLanding, kGarage},
    {"MapToGarage",
     {kLanding + "/Play", kGarage + "/Race"},
     1,
     UIScreens::GarageScreen,
     kGarage,
     kPanels},
    {"TimeOfDayToMap",
     {kLanding + "/Play", kGarage + "/Race", W + "World0"},
     1,
     UIScreens::GarageScreen,
     kPanels + "/WorldMap",
     kPanels + "/DayNight"},
    {"ModesMapGarageLanding",
     {kLanding + "/Play", kGarage + "/Race", W + "World2"},
     3,
     UIScreens::FirstLand,
     kLanding,
     kPanels},
    {"LobbyToOnlineMap",
     {kLanding + "/Play", kGarage + "/Online", kPanels + "/OnlineMap/Bet0"},
     1,
     UIScreens::GarageScreen,
     kPanels + "/OnlineMap",
     kPanels + "/Lobby"},
    {"SpinToLanding",
     {kLanding + "/Spinwheel"},
     1,
     UIScreens::FirstLand,
     kLanding,
     "Menus/BelowBanner/Screens/SpinWheel"},
    {"DailyBonusCloses",
     {kLanding + "/Dailybonus"},
     1,
     UIScreens::FirstLand,
     kLanding,
     "Menus/BelowBanner/DailyBonus"},
    {"OptionsCloseFirst", {kLanding + "/Options"}, 1, UIScreens::FirstLand, kLanding, kPopups},
    {"PurchaseClosesOverTheMap",
     {kLanding + "/Play", kGarage + "/Race", W + "World1"},
     1,
     UIScreens::GarageScreen,
     kPanels + "/WorldMap",
     kPopups},
    {"OptionsThenTheExitQuestion",
     {kLanding + "/Options"},
     2,
     UIScreens::FirstLand,
     "ExitPanel/ExitPopup",
     kPopups},
    {"TheExitQuestionClosesAgain", {}, 2, UIScreens::FirstLand, kLanding, "ExitPanel/ExitPopup"},
};

class BackAction : public MenusTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackAction, GoesBackOneStep) {
    const BackCase& c = GetParam();
    Open();
    ClickAll(c.clicks);
    // A frame runs between presses so that each one meets the screen the previous one left behind.
    // Sending them all in one frame would not test the way back step by step.
    for (int i = 0; i < c.presses; ++i) {
        ui.Cancel();
        Step();
    }
    EXPECT_EQ(manager->CurrPage(), c.page);
    EXPECT_TRUE(Shows(c.shown)) << c.shown;
    EXPECT_FALSE(Shows(c.hidden)) << c.hidden;
    ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Menus, BackAction, ::testing::ValuesIn(kBack),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST_F(MenusTest, AnOpenPopupTakesTheKeysFromTheScreenBelow) {
    Open();
    ClickAll({kLanding + "/Options"});
    Step(2);
    // Navigation stays inside the popup: the landing page's buttons are not interactable.
    for (int i = 0; i < 6; ++i) {
        // The selection is checked after every press, not just at the end, so a brief jump to a
        // button below the popup is caught too.
        ui.Navigate(engine::MoveDirection::Down);
        const engine::SceneObject* selected = engine.GetService<engine::EventSystem>()->Selected();
        // Stops the test here on a null selection, since the next check dereferences it.
        ASSERT_NE(selected, nullptr);
        EXPECT_TRUE(selected->GetTransform().IsChildOf(*engine.Find(Under(kPopups))))
            << selected->Path();
    }
}

// Reaches a race without a single click, which works only if every screen along the way puts the
// focus on a useful button when it opens.
TEST_F(MenusTest, KeysAndControllerReachARace) {
    Open();
    // Each screen focuses its main button: Return, then the controller's South button.
    ui.Submit();
    Step(2);
    EXPECT_EQ(manager->CurrPage(), UIScreens::GarageScreen);
    // Feeds controller events to the engine's input service directly, while Return goes through
    // the ui helper. The controller is added before its first button event.
    engine::InputDriver drive(*engine.GetService<engine::Input>());
    drive.ControllerAdded(0);
    // The button pressed on each screen opens the next one. Reaching the time of day shows that
    // the map's focused world is World0, since World2 would skip straight to the modes.
    for (const char* screen : {"/WorldMap", "/DayNight", "/ModeChoice"}) {
        // Down and up fall in separate frames, so each round of the loop is one complete press and
        // not a button held across screens.
        drive.ControllerDown(0, engine::ControllerButton::South);
        Step();
        drive.ControllerUp(0, engine::ControllerButton::South);
        Step(2);
        EXPECT_TRUE(Shows(kPanels + screen)) << screen;
    }
    ui.Submit();
    Step();
    EXPECT_EQ(race.runsStarted, 1);
    EXPECT_EQ(race.mode, game::GameMode::Single);
}

// The pause and the options share one popup. Opened from a race it shows the pause buttons and no
// Close, and back returns to the race page; opened from the landing page, back returns there.
TEST_F(MenusTest, PauseBackResumesOptionsBackOnlyCloses) {
    Open();
    manager->ShowPage(UIScreens::PlayModeScreen);
    Step();
    manager->ShowPauseInGame();
    Step();
    game::PopupsMan* popups = manager->popupsMan.Get();
    EXPECT_TRUE(popups->FromGamePlay());
    EXPECT_TRUE(Shows(kPopups + "/Options/PauseButtons"));
    EXPECT_FALSE(Shows(kPopups + "/Options/Close"));
    popups->OnClickBack();
    EXPECT_EQ(manager->CurrPage(), UIScreens::PlayModeScreen);
    EXPECT_FALSE(Shows(kPopups));

    // Escape in a race is the in-race page's (it pauses the run and shows this popup
    // through ShowPauseInGame): the menus leave it alone rather than pause twice.
    ui.Cancel();
    EXPECT_FALSE(race.paused);
    EXPECT_FALSE(Shows(kPopups));
    EXPECT_EQ(manager->CurrPage(), UIScreens::PlayModeScreen);

    manager->ShowPage(UIScreens::FirstLand);
    // Popup 0 is the options popup. Opening it again outside a race checks that the pause buttons
    // from the earlier opening don't linger.
    manager->ShowPopup(0, false);
    Step();
    EXPECT_FALSE(Shows(kPopups + "/Options/PauseButtons"));
    popups->OnClickBack();
    EXPECT_EQ(manager->CurrPage(), UIScreens::FirstLand);
}

// Quitting goes to the garage, not to the landing page, and takes the popup with it.
TEST_F(MenusTest, QuitFromThePauseLandsInTheGarage) {
    Open();
    manager->ShowPage(UIScreens::PlayModeScreen);
    manager->ShowPauseInGame();
    Step();
    ClickAll({kPopups + "/Options/PauseButtons/Quit"});
    EXPECT_EQ(manager->CurrPage(), UIScreens::GarageScreen);
    EXPECT_TRUE(Shows(kGarage));
    EXPECT_FALSE(Shows(kPopups));
}

struct StoredModeCase {
    const char* name;
    // False leaves the key out of the store altogether, which is a different case from a stored 0;
    // the value is then ignored.
    bool stored;
    int value;
    int mode;
};

// Valid modes run from 0 to 2. A stored -1 becomes 0, 3 and 99 both become 2, and 1 is kept. With
// nothing stored the result is 2.
const StoredModeCase kStoredModes[] = {
    {"NeverChosen", false, 0, 2}, {"Three", true, 3, 2},  {"MinusOne", true, -1, 0},
    {"Buttons", true, 1, 1},      {"Large", true, 99, 2},
};

class StoredInputMode : public MenusTest, public ::testing::WithParamInterface<StoredModeCase> {};

// The stored value has to be in place before Open, because the menus are expected to have clamped
// it by the time they are up.
TEST_P(StoredInputMode, IsClampedAndWrittenBack) {
    const StoredModeCase& c = GetParam();
    if (c.stored)
        prefs.SetInt(game::INPUT_MODE, c.value);
    Open();
    EXPECT_EQ(manager->GetInputMode(), c.mode);
    // The corrected mode must be in the store too, not only in the manager. The fallback of -100
    // is no valid mode, so a missing key fails, also in the row that stored nothing.
    EXPECT_EQ(prefs.GetInt(game::INPUT_MODE, -100), c.mode);
    EXPECT_EQ(game::ReadInputMode(engine), static_cast<game::InputMode>(c.mode));
}

INSTANTIATE_TEST_SUITE_P(Menus, StoredInputMode, ::testing::ValuesIn(kStoredModes),
                         [](const auto& info) { return ParamName(info.param.name); });

TEST_F(MenusTest, OptionsStoreEverySetting) {
    Open();
    ClickAll({kLanding + "/Options"});
    game::PopupsMan* popups = manager->popupsMan.Get();
    // The drop-downs open on the stored values.
    EXPECT_EQ(popups->controlDropDown.Get()->Value(), 2);
    EXPECT_EQ(popups->qualityDropDown.Get()->Value(), 2);
    popups->controlDropDown.Get()->SetValue(0);
    EXPECT_EQ(prefs.GetInt(game::INPUT_MODE, -1), 0);
    EXPECT_EQ(manager->GetInputMode(), 0);

    popups->qualityDropDown.Get()->SetValue(1);
    // The store holds a different number from the drop-down's index: index 1 is written as 2 and
    // index 2 as 5. QualityLevel turns the stored number back into the index.
    EXPECT_EQ(prefs.GetInt(game::PopupsMan::QUALITY_LEVEL, -1), 2);
    EXPECT_EQ(game::PopupsMan::QualityLevel(), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Quality Level is 1"), 1u);
    // The same level again changes nothing and only logs.
    popups->ChangeQualityLevel(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Quality Level is 1"), 2u);
    popups->ChangeQualityLevel(2);
    EXPECT_EQ(prefs.GetInt(game::PopupsMan::QUALITY_LEVEL, -1), 5);
    popups->ChangeQualityLevel(0);
    EXPECT_EQ(game::PopupsMan::QualityLevel(), 0);

    // Music starts switched on, so one click stores 0 and changes the label to Off.
    ClickAll({kPopups + "/Options/Music/Switch"});
    EXPECT_EQ(prefs.GetInt(game::PopupsMan::MUSIC_ON, -1), 0);
    EXPECT_EQ(engine.Find(Under(kPopups + "/Options/Music/Switch/State"))
                  ->FindComponent<engine::Text>()
                  ->text,
              "Off");
    // Two clicks go off and on again. The fallback of -1 makes sure the final 1 was really
    // written.
    ClickAll({kPopups + "/Options/Sound/Switch", kPopups + "/Options/Sound/Switch"});
    EXPECT_EQ(prefs.GetInt(game::PopupsMan::SOUND_ON, -1), 1);
}

TEST_F(MenusTest, LabelsFollowTheProfile) {
    Open();
    const auto label = [&](const std::string& path) {
        const engine::SceneObject* object = engine.Find(Under(path));
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value
        // and this lambda returns a string. A missing object is reported and then reads as empty
        // text.
        EXPECT_NE(object, nullptr) << path;
        return object ? object->FindComponent<engine::Text>()->text : std::string();
    };

    EXPECT_EQ(label("Menus/BelowBanner/TopBar/Coins/Value"), "1,000");
    game::PlayerDataPersistant::Instance().SetCoins(1234567);
    game::PlayerDataPersistant::Instance().SetLevel(7);
    // The labels are read again only after a frame has run, which gives them the chance to pick up
    // the new profile values.
    Step();
    EXPECT_EQ(label("Menus/BelowBanner/TopBar/Coins/Value"), "1,234,567");
    EXPECT_EQ(label("Menus/BelowBanner/TopBar/Level/Value"), "7");
    // Entry 2 belongs to the time trial. It is set before the mode panel opens, and 4321 comes out
    // there with a thousands separator.
    game::PlayerDataPersistant::Instance().GameModeScores()[2] = 4321;
    ClickAll({kLanding + "/Play", kGarage + "/Race"});
    EXPECT_EQ(label(W + "World1/Line2"), "Locked: 5,000 coins");
    EXPECT_EQ(label(W + "World0/Line2"), "Selected");
    ClickAll({W + "World2"});
    EXPECT_EQ(label(kPanels + "/ModeChoice/TimeTrial/Line3"), "Best: 4,321");
}

// Previous and Next are opposites, so one of each ends on the car it began with. The choice is
// stored as soon as the car changes, without a confirming click.
TEST_F(MenusTest, GarageCyclesTheCatalogue) {
    Open();
    ClickAll({kLanding + "/Play"});
    const auto name = [&] {
        return engine.Find(Under(kGarage + "/Car/Name"))->FindComponent<engine::Text>()->text;
    };
    EXPECT_EQ(name(), "Hatchback");
    ClickAll({kGarage + "/Car/Previous"});
    EXPECT_EQ(name(), "Compact");
    EXPECT_EQ(prefs.GetInt("CarNumber", -1), 1);
    ClickAll({kGarage + "/Car/Next"});
    EXPECT_EQ(name(), "Hatchback");
}

TEST_F(MenusTest, UnlockedStuntLevelsLoseTheirLocks) {
    prefs.SetInt(game::MorePanels::LOCKED, 3);
    Open();
    ClickAll({kLanding + "/Play", kGarage + "/Stunt"});
    // With 3 stored, levels 1 to 3 have no lock and 4 to 9 still show theirs. The space before the
    // number is part of the object's name, so the path needs it.
    for (int level = 1; level < 10; ++level)
        EXPECT_EQ(Shows(kPanels + "/StuntLevels/ " + std::to_string(level) + "/Lock"), level > 3)
            << level;
}

// Copying the whole menu template a second time brings a second exit panel with it. After a frame
// only one may be left, and it must be the first, since Instance still has to point to it.
TEST_F(MenusTest, ASecondExitPanelRemovesItself) {
    Open();
    game::ExitPanel* kept = game::ExitPanel::Instance.Get();
    ASSERT_NE(kept, nullptr);
    engine::SceneObject* second = engine::CopyTemplate(engine, "templates/ui/RacerMenus");
    ASSERT_NE(second, nullptr);
    Step();
    std::vector<game::ExitPanel*> panels;
    engine.FindComponents<game::ExitPanel>(panels, true);
    EXPECT_EQ(panels.size(), 1u);
    EXPECT_EQ(game::ExitPanel::Instance.Get(), kept);
}

} // namespace
} // namespace lanefire::test

namespace lanefire::test {
namespace {

TEST(RacerMenusContent, TemplateIsWhatItsGeneratorWrites) {
    // A non-zero result means python3 could not be run, so the test is skipped instead of failing
    // on a machine without it.
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 to run the generator";
    // The quotes keep a source path with spaces together as one shell argument.
    const std::string command = "python3 \"" +
                                (SourceDir() / "tools/racer_menus/make_racer_menus.py").string() +
                                "\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
} // namespace lanefire::test

namespace lanefire::test {
namespace {

TEST_F(MenusTest, TheFocusedWidgetShowsItsOutlineAndLifts) {
    Open();
    const auto* play =
        engine.Find(Under(kLanding + "/Play"))->FindComponent<engine::RectTransform>();
    // Play already has the focus and is raised, so the resting height is taken from QuickRace. It
    // has to be read before the focus moves there.
    const float restingY = engine.Find(Under(kLanding + "/QuickRace"))
                               ->FindComponent<engine::RectTransform>()
                               ->anchoredPosition.y;
    // The landing page comes up with Play focused.
    EXPECT_TRUE(Shows(kLanding + "/Play/Focus"));
    const float liftedY = play->anchoredPosition.y;
    ui.Navigate(engine::MoveDirection::Down);
    Step();
    EXPECT_FALSE(Shows(kLanding + "/Play/Focus"));
    // The height measured while focused, minus the lift, must be the resting height; a lift that
    // was added twice or never taken back would show up here.
    EXPECT_FLOAT_EQ(play->anchoredPosition.y, liftedY - game::FocusFrame::kLift);
    EXPECT_TRUE(Shows(kLanding + "/QuickRace/Focus"));
    EXPECT_FLOAT_EQ(engine.Find(Under(kLanding + "/QuickRace"))
                        ->FindComponent<engine::RectTransform>()
                        ->anchoredPosition.y,
                    restingY + game::FocusFrame::kLift);
    // One outline at a time, also on the options' drop-downs and switches.
    ClickAll({kLanding + "/Options"});
    Step();
    std::vector<game::FocusFrame*> frames;
    engine.FindComponents<game::FocusFrame>(frames);
    // Counts the outlines over all the frames found, so a second one left on the landing page
    // would make the sum 2.
    int shown = 0;
    for (const game::FocusFrame* frame : frames)
        shown += frame->Shown() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Shows(kPopups + "/Options/Controls/Controls/Focus"));
}

// A button under a finger or the mouse shrinks a little and comes back when let go; a
// popup grows into place when it opens.
TEST_F(MenusTest, APressShrinksTheButtonUntilItIsLetGo) {
    Open();
    const engine::SceneObject* quick = engine.Find(Under(kLanding + "/QuickRace"));
    ASSERT_NE(quick, nullptr);
    // Presses without letting go; the button must already be smaller after one frame.
    ASSERT_TRUE(ui.Press(Under(kLanding + "/QuickRace")));
    Step();
    EXPECT_FLOAT_EQ(quick->GetTransform().LocalScale().x, game::FocusFrame::kPressedScale);
    ui.MoveTo({1.0f, 1.0f}); // slides off: no longer pressed
    Step();
    EXPECT_FLOAT_EQ(quick->GetTransform().LocalScale().x, 1.0f);
    // The release happens away from the button, which must stay at its full size and not shrink or
    // grow again.
    ui.ReleaseAt({1.0f, 1.0f});
    Step();
    EXPECT_FLOAT_EQ(quick->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(MenusTest, APopupGrowsIntoPlaceAndAHiddenOneIsLeftWhole) {
    Open();
    // Looked up from the manager's transform while the popup is still closed, so the same pointer
    // serves before, during and after it is shown.
    const engine::SceneObject* options =
        manager->Object().GetTransform().Find(kPopups + "/Options");
    ASSERT_NE(options, nullptr);
    manager->ShowPopup(0, false);
    Step();
    const float arriving = options->GetTransform().LocalScale().x;
    // One frame in, the popup is on its way: already above 0.8 of its size but not yet whole.
    // Sixty more frames are ample for it to reach exactly 1.
    EXPECT_LT(arriving, 1.0f);
    EXPECT_GT(arriving, 0.8f);
    Step(60);
    EXPECT_FLOAT_EQ(options->GetTransform().LocalScale().x, 1.0f);
    // Closed half-way through arriving, it is left at its full size.
    ui.Cancel();
    manager->ShowPopup(0, false);
    Step();
    // No Step follows this Cancel, so the full scale has to be restored by the closing itself; a
    // hidden popup can't rely on later frames to finish growing.
    ui.Cancel();
    EXPECT_FALSE(Shows(kPopups + "/Options"));
    EXPECT_FLOAT_EQ(options->GetTransform().LocalScale().x, 1.0f);
}

} // namespace
} // namespace lanefire::test

namespace lanefire::test {
namespace {

// An open drop-down list is one more layer for the back action. The first press is used up by the
// list, leaving the popup open and the exit question unasked; the second closes the popup.
TEST_F(MenusTest, BackWithAListOpenClosesOnlyTheList) {
    Open();
    ClickAll({kLanding + "/Options", kPopups + "/Options/Controls/Controls"});
    engine::Dropdown* controls = manager->popupsMan.Get()->controlDropDown.Get();
    // Without an open list the first Cancel would close the popup and the checks below would mean
    // nothing, so the test stops here.
    ASSERT_TRUE(controls->IsExpanded());
    ui.Cancel();
    Step();
    EXPECT_FALSE(controls->IsExpanded());
    EXPECT_TRUE(Shows(kPopups + "/Options"));
    EXPECT_FALSE(Shows("ExitPanel/ExitPopup"));
    ui.Cancel();
    Step();
    EXPECT_FALSE(Shows(kPopups));
    EXPECT_EQ(manager->CurrPage(), game::UIScreens::FirstLand);
}

} // namespace
} // namespace lanefire::test
