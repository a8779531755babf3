// Every label of every screen and popup fits its box at both ends of the phone shapes the
// menus are made for (16:9 and 20:9), with the longest numbers the labels can show.

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/ui/exit_panel.hpp"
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

class MenusLayout : public MenusTest, public ::testing::WithParamInterface<engine::Vector2> {
protected:
    /// Every shown label that needs more room than its box has.
    std::vector<std::string> Overflowing() {
        Step(2);
        std::vector<engine::Text*> texts;
        engine.FindComponents<engine::Text>(texts);
        std::vector<std::string> out;
        for (const engine::Text* text : texts) {
            if (!text->Object().ActiveInHierarchy() || text->text.empty())
                continue;
            const auto* rect = text->Object().FindComponent<engine::RectTransform>();
            const engine::Vector2 box = rect->GetRect().Size();
            const engine::Vector2 needs = text->PreferredSize(box.x);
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
    engine.GetService<engine::UiSystem>()->SetScreenSize(GetParam());
    game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
    profile.SetCoins(std::numeric_limits<std::int32_t>::max());
    profile.SetLevel(999);
    profile.GameModeScores() = {99999999, 99999999, 99999999};
    race.worlds[1].price = 99999999;
    Open();
    using game::UIScreens;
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
    for (const auto& [name, show] : screens) {
        show();
        for (const std::string& line : Overflowing())
            ADD_FAILURE() << name << ": " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenusLayout,
                         ::testing::Values(engine::Vector2{1920, 1080}, engine::Vector2{2400, 1080},
                                           engine::Vector2{1280, 720}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

} // namespace
} // namespace lanefire::test
