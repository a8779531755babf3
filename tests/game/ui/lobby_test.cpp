// The online lobby through the menus: choosing a bet, the search, the entry fee, the pot
// and the payout after the race.

#include "engine/ui/text.hpp"
#include "game/core/online_match.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/popups_man.hpp"
#include "tests/game/ui/menus_fixture.hpp"

#include <gtest/gtest.h>

namespace lanefire::test {
namespace {

// Follows an online race from the bet to the payout. Choosing a bet opens the lobby, Match starts
// the search, the fee is taken when the search ends, and the race is asked for after the pot. The
// result reaches the lobby through the shared match record: finish times go in first, then the
// game-over screen is shown and pays. Profile, match record and chosen bet all outlive a single
// test, so the fixture has to start each one clean.
const std::string kLobby = kPanels + "/Lobby";
const std::string kMatch = kLobby + "/Choose/Match";
const std::string kRivalCard = kLobby + "/p2Card";
const std::string kSearch = kLobby + "/Search";
// The search takes at most 4 s and the pot 1 s.
constexpr int kSearchFrames = 5 * 60;
// At 60 frames a second the search needs up to 240 frames and the pot 60, so the waits of 300 and
// 90 both leave a margin.
constexpr int kPotFrames = 90;

class Lobby : public MenusTest {
protected:
    // Base classes are built first, so the profile has already been reset and loaded by MenusTest
    // when this reference is bound.
    game::PlayerDataPersistant& profile = game::PlayerDataPersistant::Instance();
    game::OnlineMatch& match = game::OnlineMatch::Current();

    // The match record and the chosen bet are shared by the whole process. Without this reset, an
    // opponent or a bet from an earlier test would show up in the next.
    Lobby() {
        match = {};
        game::MultiModeUI::multGameMode = 0;
    }
    ~Lobby() override { match = {}; }

    void OpenOnlineMap(std::int32_t coins) {
        Open();
        profile.SetCoins(coins);
        manager->morePanels.Get()->MultiMap();
        Step(2);
    }
    void ChooseBet(int bet) {
        manager->morePanels.Get()->OnClickBet(bet);
        Step(2);
    }
    /// Bet, search and pot: the race is asked for.
    void EnterRace(int bet) {
        ChooseBet(bet);
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_TRUE(ui.Click(Under(kMatch)));
        Step(kSearchFrames + kPotFrames);
    }
    std::string Label(const std::string& path) {
        const engine::SceneObject* o = engine.Find(Under(path));
        const engine::Text* t = o ? o->FindComponent<engine::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    bool PurchaseShown() {
        return manager->popupsMan.Get() && manager->popupsMan.Get()->ShownPopup() == 1;
    }
};

// Finish times of both racers; the lower one wins.
struct Finish {
    float player, rival;
    bool won;
};

class LobbyPayout : public Lobby, public ::testing::WithParamInterface<Finish> {};

TEST_P(LobbyPayout, AFinishedRacePaysThePotOnceAndTiesGoToThePlayer) {
    const Finish c = GetParam();
    // The money of a won race: 1000 - 250 fee = 750, then + 500 pot = 1250. A lost race stays at
    // 750, since the fee is not given back.
    OpenOnlineMap(1000);
    EnterRace(1); // fee 250, pot 500, world 2
    EXPECT_EQ(profile.Coins(), 750);
    EXPECT_EQ(race.mode, game::GameMode::Multi);
    EXPECT_EQ(race.world, 2);
    EXPECT_FALSE(match.opponentName.empty());
    // The lobby hides as the race begins; its labels keep what they last showed.
    game::MultiModeUI* lobby = manager->morePanels.Get()->multiModeCanvas.Get();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->player2.Get()->pNameText.Get()->text, match.opponentName);
    EXPECT_EQ(lobby->betCostText.Get()->text, "500");

    // The times must be recorded before the result is shown. Without them the race counts as not
    // finished and nothing is paid.
    match.RecordFinish(c.player, c.rival);
    manager->ShowGameOverMulti();
    Step(kPotFrames);
    EXPECT_TRUE(manager->morePanels.Get()->LobbyShown());
    EXPECT_EQ(profile.Coins(), c.won ? 1250 : 750);
    EXPECT_EQ(Shows(kLobby + "/p1Card/Winner"), c.won);
    EXPECT_EQ(Shows(kRivalCard + "/Winner"), !c.won);
    // Opening the result again pays nothing more.
    manager->ShowGameOverMulti();
    Step(kPotFrames);
    // A second payout would show here as 1750 instead of 1250.
    EXPECT_EQ(profile.Coins(), c.won ? 1250 : 750);
}

// The second row is the tie, 60 against 60, which pays the player.
INSTANTIATE_TEST_SUITE_P(Results, LobbyPayout,
                         ::testing::Values(Finish{60.0f, 61.5f, true}, Finish{60.0f, 60.0f, true},
                                           Finish{62.0f, 61.0f, false}));

TEST_F(Lobby, ARaceLeftBeforeItsFinishKeepsTheFeeAndPaysNothing) {
    OpenOnlineMap(1000);
    EnterRace(0);
    // Bet 0 costs 100, so 1000 - 100 = 900. Leaving the race must neither return the fee nor pay
    // the pot.
    EXPECT_EQ(profile.Coins(), 900);
    manager->QuitFromGame();
    Step(2);
    manager->ShowGameOverMulti(); // not finished
    Step(kPotFrames);
    EXPECT_EQ(profile.Coins(), 900);
    // With no finish recorded, the rival is shown as the winner.
    EXPECT_TRUE(Shows(kRivalCard + "/Winner"));
}

TEST_F(Lobby, AWalletEmptiedDuringTheSearchTakesNoFeeAndInventsNoOpponent) {
    OpenOnlineMap(1000);
    // Bet 1 costs 250, which 1000 coins cover at this point. The wallet drops to 200 during the
    // search, so the refusal proves that the balance is checked again when the fee is due.
    ChooseBet(1);
    ASSERT_TRUE(ui.Click(Under(kMatch)));
    Step(10);
    EXPECT_TRUE(Shows(kSearch));
    profile.SetCoins(200); // spent elsewhere while searching
    Step(kSearchFrames + kPotFrames);
    EXPECT_EQ(profile.Coins(), 200);
    EXPECT_TRUE(PurchaseShown());
    EXPECT_TRUE(match.opponentName.empty());
    EXPECT_FALSE(Shows(kRivalCard));
    EXPECT_NE(race.mode, game::GameMode::Multi);
}

TEST_F(Lobby, BackDuringTheSearchCancelsIt) {
    OpenOnlineMap(1000);
    ChooseBet(0);
    ASSERT_TRUE(ui.Click(Under(kMatch)));
    Step(10);
    ASSERT_TRUE(ui.Click(Under(kPanels + "/Back")));
    // Waits out the full search and pot after Back, so that a search merely hidden and still
    // running would be caught taking the fee.
    Step(kSearchFrames + kPotFrames);
    EXPECT_EQ(profile.Coins(), 1000);
    EXPECT_TRUE(match.opponentName.empty());
    EXPECT_EQ(manager->morePanels.Get()->ShownScreen(), game::MorePanels::kOnlineMap);
    EXPECT_NE(race.mode, game::GameMode::Multi);
}

struct BetChoice {
    int bet;
    std::int32_t coins;
    bool opens, purchase;
};

class LobbyBets : public Lobby, public ::testing::WithParamInterface<BetChoice> {};

TEST_P(LobbyBets, TheMapRefusesBetsTheWalletOrTheWorldsLockForbid) {
    const BetChoice c = GetParam();
    OpenOnlineMap(c.coins);
    ChooseBet(c.bet);
    EXPECT_EQ(manager->morePanels.Get()->LobbyShown(), c.opens);
    // A refused bet must leave the 0 that the fixture set. The rows use bets 1 and 2, so a bet
    // stored by mistake would differ from it.
    EXPECT_EQ(game::MultiModeUI::multGameMode, c.opens ? c.bet : 0);
    EXPECT_EQ(PurchaseShown(), c.purchase);
}

// With a fee of 250, 249 coins are refused with the purchase popup and exactly 250 are enough. Bet
// 2 belongs to the locked world, so it is refused without that popup, however full the wallet.
INSTANTIATE_TEST_SUITE_P(Bets, LobbyBets,
                         ::testing::Values(BetChoice{1, 249, false, true},
                                           BetChoice{1, 250, true, false},
                                           BetChoice{2, 100000, false, false}));

TEST_F(Lobby, TheBetCardsShowFeePrizeAndTheLockedWorld) {
    OpenOnlineMap(1000);
    // The prize is twice the fee: 2 * 250 = 500.
    EXPECT_EQ(Label(kPanels + "/OnlineMap/Bet1/Line1"), "Entry 250  Prize 500  2 km");
    // Bet 2 points at world 1, which is locked, so its card names that world in place of fee and
    // prize.
    EXPECT_EQ(Label(kPanels + "/OnlineMap/Bet2/Line1"), "Buy Desert Dusk first");
}

} // namespace
} // namespace lanefire::test
