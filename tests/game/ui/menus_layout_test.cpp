// Every label of every screen and popup fits its box at both ends of the phone shapes the
// menus are made for (16:9 and 20:9), with the longest numbers the labels can show: the
// menus, the in-race display in each control layout with its signs, the continue offer
// and the results.

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/ui/exit_panel.hpp"
#include "game/ui/game_over_item.hpp"
#include "game/ui/more_panels.hpp"
#include "tests/game/ui/menus_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace lanefire::test {
namespace {

// Measures every visible label against its box, at several screen sizes, with very long figures in
// place. One test walks through the menus and popups, the other shows the race display, the
// continue offer and the results by hand. Both put the figures in and bring a screen up first,
// then collect the labels that do not fit. Each misfit is reported without stopping, so one run
// lists them all. Screens follow one another on the same menus, so an entry may depend on what the
// one before left open.
class MenusLayout : public MenusTest, public ::testing::WithParamInterface<engine::Vector2> {
protected:
    /// Every shown label that needs more room than its box has.
    std::vector<std::string> Overflowing() {
        // The frames let the layout settle after a screen has changed. Measured at once, boxes
        // could still have their old sizes.
        Step(2);
        std::vector<engine::Text*> texts;
        engine.FindComponents<engine::Text>(texts);
        std::vector<std::string> out;
        for (const engine::Text* text : texts) {
            // Labels on hidden screens and labels without text are left out, so only what the
            // player could see is judged.
            if (!text->Object().ActiveInHierarchy() || text->text.empty())
                continue;
            const auto* rect = text->Object().FindComponent<engine::RectTransform>();
            const engine::Vector2 box = rect->GetRect().Size();
            // The label is asked what it needs at the width of its box, so text that wraps shows
            // its overflow as extra height.
            const engine::Vector2 needs = text->PreferredSize(box.x);
            // Half a unit is allowed for rounding: in a box 200 wide, a need of 200.5 passes and
            // 200.6 is reported.
            if (needs.x > box.x + 0.5f || needs.y > box.y + 0.5f)
                out.push_back(std::string(text->Object().Path())
                                  .append(" \"")
                                  .append(text->text)
                                  .append("\" needs ")
                                  .append(std::to_string(needs.x))
                                  .append("x")
                                  .append(std::to_string(needs.y))
                                  .append(" in ")
                                  .append(std::to_string(box.x))
                                  .append("x")
                                  .append(std::to_string(box.y)));
        }
        return out;
    }
};

TEST_P(MenusLayout, NoLabelOverflows) {
    // The screen size, the wallet, the scores and the world price are all set before the menus are
    // built, so the labels are filled and laid out with them from the start.
    engine.GetService<engine::UiSystem>()->SetScreenSize(GetParam());
    game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
    profile.SetCoins(std::numeric_limits<std::int32_t>::max());
    profile.SetLevel(999);
    profile.GameModeScores() = {99999999, 99999999, 99999999};
    race.worlds[1].price = 99999999;
    Open();
    using game::UIScreens;
    // The order matters: these run one after another without a reset. "options" first closes the
    // daily bonus opened by the entry before it, and "exit question" returns to the landing page
    // before it asks. The full wallet also lets the lobby entry place its bet.
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"landing", [&] { manager->ShowPage(UIScreens::FirstLand); }},
        {"garage", [&] { manager->ShowPage(UIScreens::GarageScreen); }},
        {"world map", [&] { manager->morePanels.Get()->SingleMap(); }},
        {"time of day", [&] { manager->morePanels.Get()->OnClickWorld(0); }},
        {"modes", [&] { manager->morePanels.Get()->SingleMode(); }},
        {"online map", [&] { manager->morePanels.Get()->MultiMap(); }},
        {"lobby", [&] { manager->morePanels.Get()->OnClickBet(0); }},
        {"stunt levels", [&] { manager->morePanels.Get()->StuntMap(); }},
        {"spin wheel", [&] { manager->ShowPage(UIScreens::SpinUI); }},
        {"daily bonus",
         [&] {
             manager->ShowPage(UIScreens::FirstLand);
             manager->ShowDailyBonus();
         }},
        {"options",
         [&] {
             manager->HideDailyBonus();
             manager->ShowPopup(0, false);
         }},
        {"pause", [&] { manager->ShowPauseInGame(); }},
        {"purchase", [&] { manager->ShowPurchaseScreen(); }},
        {"exit question",
         [&] {
             manager->ShowPage(UIScreens::FirstLand);
             game::ExitPanel::Instance.Get()->ShowExit();
         }},
    };
    // The failure names the screen as well as the label, since a label's path alone does not tell
    // which step showed it.
    for (const auto& [name, show] : screens) {
        show();
        for (const std::string& line : Overflowing())
            ADD_FAILURE() << name << ": " << line;
    }
}

// The race's own screens, shown by hand over the stand-in race: each layout alone with the
// signs up, then the continue offer and the results with long figures in every label.
TEST_P(MenusLayout, NoRaceLabelOverflows) {
    engine.GetService<engine::UiSystem>()->SetScreenSize(GetParam());
    game::PlayerDataPersistant::Instance().SetCoins(std::numeric_limits<std::int32_t>::max());
    Open();
    manager->ShowPage(game::UIScreens::PlayModeScreen);
    Step(2);
    const std::string page = "InGameUIPage/";
    // A missing path fails the test here, but the ASSERT leaves only this small function, so the
    // steps after it still run.
    const auto show = [&](const std::string& path, bool on) {
        engine::SceneObject* object = manager->Object().GetTransform().Find(page + path);
        ASSERT_NE(object, nullptr) << path;
        object->SetActive(on);
    };
    // The object at the path must itself carry the label; a label on a child is not looked for.
    const auto say = [&](const std::string& path, const char* value) {
        engine::SceneObject* object = manager->Object().GetTransform().Find(page + path);
        ASSERT_NE(object, nullptr) << path;
        object->FindComponent<engine::Text>()->SetText(value);
    };
    // The signs stay up during all three layouts, so each layout is measured together with them.
    for (const char* sign : {"HighSpeed", "WrongLane", "TimerSheet"})
        show(sign, true);
    say("Coins/Count", "99999");
    say("Distance/Metres", "9999999");
    say("Clock/Time", "99:59:59");
    say("Speed/Value", "999");
    say("HighSpeed/Seconds", "99.99");
    say("TimerSheet/Label", "-10 s");
    const std::vector<const char*> layouts = {"Tilt", "Buttons", "AutoAccelerate"};
    for (const char* layout : layouts) {
        // Switches exactly one layout on and the other two off. With "Buttons" chosen, "Tilt" and
        // "AutoAccelerate" are hidden, so their labels are not measured.
        for (const char* other : layouts)
            show(other, other == layout);
        for (const std::string& line : Overflowing())
            ADD_FAILURE() << "race display, " << layout << ": " << line;
    }
    // The parent goes up first, because a child counts as shown only when its parents are active
    // too. The offer and the results are then shown one at a time.
    show("GameOver", true);
    show("GameOver/SaveMe", true);
    show("GameOver/Results", false);
    for (const std::string& line : Overflowing())
        ADD_FAILURE() << "continue offer: " << line;
    show("GameOver/SaveMe", false);
    show("GameOver/Results", true);
    std::vector<game::GameOverItem*> rows;
    engine.FindComponents<game::GameOverItem>(rows, true);
    // If a row were missing, its label would go unmeasured and the test would still pass. The
    // count guards against that.
    EXPECT_EQ(rows.size(), 5u);
    for (game::GameOverItem* row : rows)
        row->SetValue(true, 999999);
    Step(60); // the rows' coins count up to their figures
    // Written after the rows have had their time to count, so that the figures measured are these.
    say("GameOver/Results/Summary/Total", "99,999,999");
    say("GameOver/Results/Summary/Score", "Score 99,999,999");
    say("GameOver/Results/Summary/Best", "New best! 99,999,999");
    // The largest value a 32-bit signed number can hold, the same amount the wallet was given at
    // the start.
    say("GameOver/Results/Summary/Wallet", "Wallet 2,147,483,647");
    for (const std::string& line : Overflowing())
        ADD_FAILURE() << "results: " << line;
}

// Two sizes share the 16:9 shape, 1920x1080 and 1280x720, so the smaller shows whether fitting
// depends on the number of pixels. 2400x1080 is the 20:9 end.
INSTANTIATE_TEST_SUITE_P(Menus, MenusLayout,
                         ::testing::Values(engine::Vector2{1920, 1080}, engine::Vector2{2400, 1080},
                                           engine::Vector2{1280, 720}),
                         [](const auto& info) {
                             // The casts give names such as 1920x1080. Printed as floats the sizes
                             // would contain a dot, which GoogleTest does not accept in a test
                             // name.
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

} // namespace
} // namespace lanefire::test
