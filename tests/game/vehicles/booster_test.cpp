// A booster's shop item: bought with coins when the player has them, once, and showing its
// "purchased" mark in place of the buy button.

#include "game/vehicles/booster.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/game.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using game::PlayerDataPersistant;

// Runs one purchase attempt per table row: starting coins and equipped flag go in, and the result
// of TryBuy, the balance and the two button states are checked. The balance lives in the
// PlayerDataPersistant singleton, so the fixture resets it before and after each case to keep
// coins from carrying over.
struct BuyCase {
    const char* name;
    std::int32_t coins;
    bool equipped; // already
    bool bought;
    std::int32_t coinsAfter;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const BuyCase& c, std::ostream* os) {
    *os << c.name;
}

class BoosterTest : public lanefire::test::EngineTest,
                    public ::testing::WithParamInterface<BuyCase> {
protected:
    BoosterTest() {
        game::Setup(engine);
        PlayerDataPersistant::ResetInstance();
    }
    ~BoosterTest() override { PlayerDataPersistant::ResetInstance(); }
};

TEST_P(BoosterTest, BuyingSpendsThePriceOnceAndShowsThePurchase) {
    const BuyCase& c = GetParam();
    PlayerDataPersistant::Instance().SetCoins(c.coins);
    engine::SceneObject& item = Make("Shield");
    engine::SceneObject& buy = Make("Buy", &item);
    engine::SceneObject& mark = Make("Purchased", &item);
    auto& price = Make("Price", &buy).AddComponent<engine::Text>();
    auto& booster = item.AddComponent<game::Booster>();
    booster.type = game::BoosterType::Shield;
    booster.price = 300;
    booster.equipped = c.equipped;
    booster.buyBtn = &buy;
    booster.purchasedImg = &mark;
    booster.ButtonPriceTf = &price;
    // Called once the fields are set, because the label and mark checked next must reflect this
    // price and equipped flag.
    booster.InitBooster();
    EXPECT_EQ(price.text, "300");
    EXPECT_EQ(mark.ActiveSelf(), c.equipped);

    EXPECT_EQ(booster.TryBuy(), c.bought);
    EXPECT_EQ(PlayerDataPersistant::Instance().Coins(), c.coinsAfter);
    // Ownership survives a refused purchase: AlreadyEquipped gives true || false, TooFewCoins
    // false || false.
    EXPECT_EQ(booster.equipped, c.equipped || c.bought);
    EXPECT_EQ(mark.ActiveSelf(), booster.equipped);
    EXPECT_EQ(buy.ActiveSelf(), !booster.equipped);
}

// The rows straddle the price of 300: 1000 leaves 700, 300 leaves 0, and 299 is one short. Row
// names become test name suffixes, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Table, BoosterTest,
                         ::testing::Values(BuyCase{"EnoughCoins", 1000, false, true, 700},
                                           BuyCase{"ExactlyThePrice", 300, false, true, 0},
                                           BuyCase{"TooFewCoins", 299, false, false, 299},
                                           BuyCase{"AlreadyEquipped", 1000, true, false, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
