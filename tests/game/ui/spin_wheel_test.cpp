// The spin wheel over the real menus: the strip lands on the prize it was spun for and pays
// it once, tickets are spent and bought, and the free ticket follows a calendar set by the
// test.

#include "engine/core/calendar.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/spin_manager.hpp"
#include "tests/game/ui/menus_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lanefire::test {
namespace {

using game::PlayerDataPersistant;
using game::RewardType;
using game::SpinManager;

const std::string kSpin = "Menus/BelowBanner/Screens/SpinWheel";

class SpinWheel : public MenusTest {
protected:
    // Time here moves only when a test calls Set, however many frames are stepped.
    engine::FixedCalendar calendar{{2026, 5, 1, 9, 0, 0}};
    SpinManager* spin = nullptr;

    // Registered before the menus open, so that the first opening of the wheel already reads this
    // calendar. The destructor takes it out again because the engine holds only its address.
    SpinWheel() { engine.SetService<engine::Calendar>(&calendar); }
    ~SpinWheel() override { engine.SetService<engine::Calendar>(nullptr); }

    void OpenSpin(std::int32_t coins, std::int32_t tickets) {
        Open();
        // The wallet is set before the page is shown. A free ticket given on opening then adds to
        // these numbers instead of being overwritten by them.
        PlayerDataPersistant::Instance().SetCoins(coins);
        PlayerDataPersistant::Instance().SetTicketSpin(tickets);
        spin = manager->spinUIMan.Get()->FindComponent<SpinManager>();
        ASSERT_NE(spin, nullptr);
        manager->ShowPage(game::UIScreens::SpinUI);
        Step(2);
    }
    /// Leaves the page and comes back at `when`.
    void ReopenAt(const engine::LocalDateTime& when) {
        // The page is left first so that showing it again counts as a new opening, and the clock
        // changes while it is closed.
        manager->ShowPage(game::UIScreens::FirstLand);
        Step(1);
        calendar.Set(when);
        manager->ShowPage(game::UIScreens::SpinUI);
        Step(1);
    }
    std::int32_t Coins() { return PlayerDataPersistant::Instance().Coins(); }
    std::int32_t Tickets() { return PlayerDataPersistant::Instance().TicketSpin(); }
};

TEST_F(SpinWheel, EachPrizeOfTheStripIsLandedOnAndPaidOnce) {
    OpenSpin(0, 0);
    ASSERT_EQ(spin->PrizeCount(), 8);
    for (std::int32_t prize = 0; prize < spin->PrizeCount(); ++prize) {
        const game::RewardItem item = spin->rewarItem[static_cast<std::size_t>(prize)];
        const std::int32_t coins = Coins(), tickets = Tickets();
        // The prize is named directly, bypassing the button. The store starts with no tickets and
        // the checks below expect the exact prize, so this call spends none.
        spin->StartSpin(prize);
        // The full spin time in frames plus five spare ones, so that the wheel has stopped and
        // paid.
        Step(static_cast<int>(SpinManager::kSpinSeconds * 60) + 5);
        ASSERT_FALSE(spin->Spinning());
        EXPECT_EQ(spin->CurrentReward(), prize);
        spin->RewardPlayer(); // a second call pays nothing more
        const bool ticket = item.rewardType == RewardType::Ticket;
        EXPECT_EQ(Coins() - coins, ticket ? 0 : item.amountOrID) << prize;
        EXPECT_EQ(Tickets() - tickets, ticket ? item.amountOrID : 0) << prize;
    }
}

TEST_F(SpinWheel, ARimPrizePaysCoinsAndPlaysThePrizeReveal) {
    OpenSpin(0, 0);
    // Slot 3 is replaced by a rim prize, whose number is then paid out as 50 coins.
    spin->rewarItem[3] = {engine::Color::White(), 50, RewardType::Rim};
    spin->StartSpin(3);
    Step(130);
    EXPECT_EQ(Coins(), 50);
    const auto* reveal = engine.Find(Under(kSpin + "/Window/Strip/Row/Cunk Value 3/Reveal"));
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->FindComponent<game::EndRewardObject>()->LastAnim(), "prizeReward");
}

TEST_F(SpinWheel, WithoutTicketsTheSpinButtonOffersToBuyAndNothingMoves) {
    // There are coins enough for a ticket, yet the button must not buy one unasked: the balance
    // stays at 1000.
    OpenSpin(1000, 0);
    ClickAll({kSpin + "/Spin"});
    EXPECT_TRUE(Shows(kSpin + "/GetMoreSpins"));
    EXPECT_FALSE(spin->Spinning());
    EXPECT_EQ(Coins(), 1000);
}

TEST_F(SpinWheel, ASpinSpendsOneTicketAndASecondPressWhileSpinningNone) {
    OpenSpin(0, 2);
    // Both clicks land in the same spin. Two tickets were there, so the second press could have
    // spent one, and the remaining ticket shows that it did not.
    ClickAll({kSpin + "/Spin", kSpin + "/Spin"});
    EXPECT_TRUE(spin->Spinning());
    EXPECT_EQ(Tickets(), 1);
}

TEST_F(SpinWheel, ATicketCostsThreeHundredCoins) {
    // One coin below the price: the purchase popup opens and neither coins nor tickets change.
    // With exactly 300 the purchase goes through and leaves 0.
    OpenSpin(299, 0);
    ClickAll({kSpin + "/BuyTicket"});
    EXPECT_TRUE(Shows(kPopups + "/Purchase"));
    EXPECT_EQ(Coins(), 299);
    EXPECT_EQ(Tickets(), 0);
    manager->ShowPage(game::UIScreens::SpinUI);
    PlayerDataPersistant::Instance().SetCoins(300);
    spin->OnClickBuySpin();
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Tickets(), 1);
}

struct TicketVisit {
    engine::LocalDateTime when;
    // Counts the tickets gained by this visit alone, not the running total.
    std::int32_t ticketsGiven;
};

struct TicketCase {
    // Becomes part of the generated test name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::vector<TicketVisit> visits;
};

class FreeTicket : public SpinWheel, public testing::WithParamInterface<TicketCase> {};

TEST_P(FreeTicket, ComesEveryTwentyThreeHoursWhateverTheClockDoes) {
    OpenSpin(0, 0); // first opening at 2026-05-01 09:00 with an empty store
    EXPECT_EQ(Tickets(), 0) << "the first opening starts the 23 hours";
    for (std::size_t i = 0; i < GetParam().visits.size(); ++i) {
        const TicketVisit& v = GetParam().visits[i];
        const std::int32_t before = Tickets();
        ReopenAt(v.when);
        EXPECT_EQ(Tickets() - before, v.ticketsGiven) << "visit " << i << " at " << v.when.Text();
    }
}

// From 09:00, 23 hours end at 08:00 the next day, so 07:59:59 gives nothing. The ticket taken at
// 08:00 starts the next wait, which ends at 07:00. A clock put back twelve days leaves that wait
// as it was. After a visit in 2031 the wait starts afresh from the corrected time: 10:00 on 1 May
// leads to 09:00 on 2 May.
INSTANTIATE_TEST_SUITE_P(Clocks, FreeTicket,
                         testing::Values(TicketCase{"TwentyThreeHoursLater",
                                                    {{{2026, 5, 2, 7, 59, 59}, 0},
                                                     {{2026, 5, 2, 8, 0, 0}, 1},
                                                     {{2026, 5, 2, 20, 0, 0}, 0},
                                                     {{2026, 5, 3, 7, 0, 0}, 1}}},
                                         TicketCase{"AClockPutBackAndRestored",
                                                    {{{2026, 5, 2, 8, 0, 0}, 1},
                                                     {{2026, 4, 20, 8, 0, 0}, 0},
                                                     {{2026, 5, 2, 9, 0, 0}, 0},
                                                     {{2026, 5, 3, 7, 0, 0}, 1}}},
                                         TicketCase{"AClockFarAheadThenCorrectedIsNotLocked",
                                                    {{{2031, 1, 1, 0, 0, 0}, 1},
                                                     {{2026, 5, 1, 10, 0, 0}, 0},
                                                     {{2026, 5, 2, 8, 59, 59}, 0},
                                                     {{2026, 5, 2, 9, 0, 0}, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpinWheel, TheCountdownRunsWhileThePageIsOpenAndGivesTheTicketAtZero) {
    OpenSpin(0, 0);
    // Looks the label up on every call, so each check reads the text as it is then.
    const auto timer = [&] {
        return engine.Find(Under(kSpin + "/Timer"))->FindComponent<engine::Text>()->text;
    };
    EXPECT_EQ(timer(), "Free ticket in 23:00:00");
    calendar.Set({2026, 5, 1, 10, 30, 15});
    // A little over one second of frames, enough for the label to take up the new time. From
    // 10:30:15 to 08:00 the next day leaves 21:29:45.
    Step(65);
    EXPECT_EQ(timer(), "Free ticket in 21:29:45");
    calendar.Set({2026, 5, 2, 8, 0, 0});
    Step(65);
    // The ticket arrives with the page still open, and the countdown starts again from the full 23
    // hours.
    EXPECT_EQ(Tickets(), 1);
    EXPECT_EQ(timer(), "Free ticket in 23:00:00");
}

TEST_F(SpinWheel, AStampThatIsNotADateGivesTheTicket) {
    // Stored before the page opens, since the opening reads it. An unreadable stamp counts as due,
    // unlike an empty store, which only starts the wait. It is then replaced by the current time
    // in the normal format.
    prefs.SetString(SpinManager::TIMER_KEY, "yesterday-ish");
    OpenSpin(0, 0);
    EXPECT_EQ(Tickets(), 1);
    EXPECT_EQ(prefs.GetString(SpinManager::TIMER_KEY), "2026-05-01 09:00:00");
}

} // namespace
} // namespace lanefire::test
