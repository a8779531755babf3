// The daily bonus over the real menus with the calendar set by the test: the five days in a
// row, one payment a day, and clocks moved back and forth.

#include "engine/core/calendar.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/data/reward_clock.hpp"
#include "game/ui/ui_daily_bonus_page.hpp"
#include "tests/game/ui/menus_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lanefire::test {
namespace {

// Scene path of the bonus page; the claim button is looked up beneath it.
const std::string kBonus = "Menus/BelowBanner/DailyBonus";

// One opening of the page and the change in coins it should bring, not the balance after it.
struct Visit {
    engine::LocalDateTime when;
    std::int32_t coinsPaid; // 0: nothing paid
};

struct BonusCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters
    // and digits.
    const char* name;
    std::vector<Visit> visits;
};

// Noon keeps the plain cases well away from midnight; the case about the day's edge spells out its
// times instead.
engine::LocalDateTime Day(int year, int month, int day) {
    return {year, month, day, 12, 0, 0};
}

// Serves both the TEST_P over the visits and the plain TEST_F cases, which have no parameter and
// so must not call GetParam.
class DailyBonus : public MenusTest, public testing::WithParamInterface<BonusCase> {
protected:
    engine::FixedCalendar calendar;
    // Null until OpenPage has run, so the tests on this fixture call that first.
    game::UIDailyBonusPage* page = nullptr;

    DailyBonus() { engine.SetService<engine::Calendar>(&calendar); }
    // The engine belongs to the base fixture and outlives the calendar, so the service pointer is
    // cleared before the calendar goes.
    ~DailyBonus() override { engine.SetService<engine::Calendar>(nullptr); }

    void OpenPage() {
        Open();
        page = manager->dailyBonusPage.Get()->FindComponent<game::UIDailyBonusPage>();
        ASSERT_NE(page, nullptr);
    }
    /// Opens the bonus at `when`, presses its button when it shows, and says what was paid.
    std::int32_t VisitAt(const engine::LocalDateTime& when) {
        // The date is set before the page is shown, so the page opens on the day under test.
        calendar.Set(when);
        manager->ShowDailyBonus();
        Step(2);
        // Read after the page has opened, so the result counts just what the presses below pay.
        const std::int32_t before = game::PlayerDataPersistant::Instance().Coins();
        if (Shows(kBonus + "/Panel/Claim")) {
            EXPECT_TRUE(ui.Click(Under(kBonus + "/Panel/Claim")));
            Step(2);
        }
        // Pressing again (a double tap, a second page) never pays twice.
        page->DailyItemClicked();
        // Closing the page lets the next visit open it afresh under its own date.
        manager->HideDailyBonus();
        Step(1);
        return game::PlayerDataPersistant::Instance().Coins() - before;
    }
};

// The visits of a case share one player's data, so each payment depends on those before it. After
// 100 and 200, a skipped day brings the row back to 100. A clock put back one day and restored
// pays nothing until the next new day, which goes on with 200; put back a year, the row restarts
// at 100.
TEST_P(DailyBonus, PaysOnceADayAlongTheRow) {
    OpenPage();
    for (std::size_t i = 0; i < GetParam().visits.size(); ++i) {
        const Visit& v = GetParam().visits[i];
        EXPECT_EQ(VisitAt(v.when), v.coinsPaid) << "visit " << i << " on " << v.when.Text();
    }
}

// The fixture's rewards: 100, 200, 300, 400 and 1000 coins.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyBonus,
    testing::Values(
        BonusCase{"FiveDaysInARowThenAgain",
                  {{Day(2026, 3, 1), 100},
                   {Day(2026, 3, 2), 200},
                   {Day(2026, 3, 3), 300},
                   {Day(2026, 3, 4), 400},
                   {Day(2026, 3, 5), 1000},
                   {Day(2026, 3, 6), 100}}},
        BonusCase{
            "TheSameDayPaysOnce",
            {{Day(2026, 3, 1), 100}, {{2026, 3, 1, 23, 59, 59}, 0}, {{2026, 3, 2, 0, 0, 1}, 200}}},
        BonusCase{"AMissedDayStartsTheRowAgain",
                  {{Day(2026, 3, 1), 100}, {Day(2026, 3, 2), 200}, {Day(2026, 3, 4), 100}}},
        BonusCase{"AcrossTheEndOfAYear", {{Day(2026, 12, 31), 100}, {Day(2027, 1, 1), 200}}},
        BonusCase{"AClockPutBackFarAndRestored",
                  {{Day(2026, 3, 10), 100},
                   {Day(2025, 3, 10), 0},
                   {Day(2026, 3, 10), 0},
                   {Day(2026, 3, 11), 100}}},
        BonusCase{"AClockFarAheadThenCorrectedIsNotLocked",
                  {{Day(2030, 1, 1), 100},
                   {Day(2026, 3, 10), 0},
                   {Day(2026, 3, 10), 0},
                   {Day(2026, 3, 11), 200}}},
        BonusCase{"AClockPutBackADayAndRestored",
                  {{Day(2026, 3, 10), 100},
                   {Day(2026, 3, 9), 0},
                   {Day(2026, 3, 10), 0},
                   {Day(2026, 3, 11), 200},
                   {Day(2026, 3, 12), 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyBonus, ADayOutsideTheTablePaysNothing) {
    OpenPage();
    calendar.Set(Day(2026, 3, 1));
    manager->ShowDailyBonus();
    Step(2);
    // Five rewards make 0 to 4 the valid indexes, so -1 and 5 lie just outside on either side.
    for (const std::int32_t day : {-1, 5, 1000}) {
        // Set after the page is shown, so that the press works from this index and not from the
        // one the date gives.
        page->currDayIndx = day;
        page->DailyItemClicked();
        // The balance must stay at 1000 through all three presses.
        EXPECT_EQ(game::PlayerDataPersistant::Instance().Coins(), 1000) << day;
    }
    // A refused press must not use up the day's payment.
    EXPECT_TRUE(page->Due()) << "the day is still to be paid";
}

TEST_F(DailyBonus, TheTableReadsDay1ToDay5WithTheConfiguredCoins) {
    OpenPage();
    const auto label = [&](const std::string& path) {
        const engine::SceneObject* bonus = manager->dailyBonusPage.Get();
        return bonus->GetTransform().Find("Panel/" + path)->FindComponent<engine::Text>()->text;
    };
    // Read before ShowDailyBonus is called, so the table has to be filled by opening the menus
    // alone.
    EXPECT_EQ(label("Days/Day4/Day"), "Day4");
    EXPECT_EQ(label("Days/Day5/Coins"), "1,000");
    calendar.Set(Day(2026, 3, 1));
    manager->ShowDailyBonus();
    Step(2);
    // The title depends on the day, so it is read only after the page has been shown on a date.
    EXPECT_EQ(label("Title"), "CONGRATS!YOU EARNED DAILY BONUS OF 100");
}

TEST_F(DailyBonus, CoinsSaturateAtTheTopOfTheWallet) {
    OpenPage();
    // Leaves room for 50 coins, less than the first day's 100. A plain sum would overflow, so the
    // balance is expected to stop at the maximum.
    game::PlayerDataPersistant::Instance().SetCoins(std::numeric_limits<std::int32_t>::max() - 50);
    calendar.Set(Day(2026, 3, 1));
    manager->ShowDailyBonus();
    Step(2);
    page->DailyItemClicked();
    EXPECT_EQ(game::PlayerDataPersistant::Instance().Coins(),
              std::numeric_limits<std::int32_t>::max());
}

TEST(RewardClockDays, CountsCalendarDaysAndSeconds) {
    EXPECT_EQ(game::DayOf({1970, 1, 1}), 0);
    // 2000 is divisible by 400 and so a leap year: 28 February to 29 February to 1 March is two
    // days.
    EXPECT_EQ(game::DayOf({2000, 3, 1}) - game::DayOf({2000, 2, 28}), 2) << "leap day";
    // 2 January is day 1, one full day of 86400 seconds, and 01:00:05 adds 3605 to make 90005.
    EXPECT_EQ(game::SecondsOf({1970, 1, 2, 1, 0, 5}), 86400 + 3600 + 5);
}

} // namespace
} // namespace lanefire::test
