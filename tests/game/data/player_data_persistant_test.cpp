// The player's profile: its stored keys, first start, load and save, the level rule, the
// wallet, and saves that are short, damaged or hold values out of range.

#include "game/data/player_data_persistant.hpp"

#include "engine/scene/data_reader.hpp"
#include "game/data/player_prefz.hpp"
#include "game/vehicles/player_movement.hpp"
#include "tests/support/engine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::CarID;
using game::CustomiztionType;
using game::PlayerCustomizeData;
using game::PlayerDataPersistant;
using game::PlayerPrefz;

constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// Three cars (the free starter, two priced ones with other key prefixes) and three worlds
// (one free, two priced).
class ProfileTest : public lanefire::test::EngineTest {
protected:
    std::vector<game::CatalogueCar> catalogue;
    const std::vector<std::int32_t> worldPrices = {0, 1000, 2500};

    ProfileTest() {
        PlayerDataPersistant::ResetInstance();
        AddCar("Starter", 0, CarID::Car1, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10});
        AddCar("Middle", 500, CarID::Car3, {0, 0, 0, 0, 0}, {5, 5, 5, 5, 5});
        AddCar("Top", 900, CarID::Car11, {2, 2, 2, 2, 2}, {10, 9, 8, 7, 6});
    }
    ~ProfileTest() override { PlayerDataPersistant::ResetInstance(); }

    void AddCar(const std::string& name, std::int32_t cost, CarID id,
                std::array<std::int32_t, 5> start, std::array<std::int32_t, 5> max) {
        auto& movement = Make(name).AddComponent<game::PlayerMovement>();
        PlayerCustomizeData& d = movement.customizationData;
        d.carId = id;
        d.acceleration = start[0];
        d.speed = start[1];
        d.resistance = start[2];
        d.nitroSpeed = start[3];
        d.grip = start[4];
        d.maxAcceleration = max[0];
        d.maxSpeed = max[1];
        d.maxResistance = max[2];
        d.maxNitroSpeed = max[3];
        d.maxGrip = max[4];
        catalogue.push_back({&d, name, cost});
    }

    PlayerDataPersistant& Profile() { return PlayerDataPersistant::Instance(); }
    PlayerDataPersistant& Loaded() {
        Profile().Load(catalogue, worldPrices);
        return Profile();
    }
    // A new process reading the same store.
    PlayerDataPersistant& Reloaded() {
        PlayerDataPersistant::ResetInstance();
        return Loaded();
    }

    static std::vector<std::int32_t> Stats(const PlayerCustomizeData& d) {
        return {d.acceleration, d.speed, d.resistance, d.nitroSpeed, d.grip};
    }
    static std::vector<std::int32_t> Maxima(const PlayerCustomizeData& d) {
        return {d.maxAcceleration, d.maxSpeed, d.maxResistance, d.maxNitroSpeed, d.maxGrip};
    }
};

TEST(CarIDNameTest, NamesTheKeyPrefix) {
    EXPECT_EQ(game::CarIDName(CarID::None), "None");
    EXPECT_EQ(game::CarIDName(CarID::Car1), "None");
    EXPECT_EQ(game::CarIDName(CarID::Car2), "Car2");
    EXPECT_EQ(game::CarIDName(CarID::Car11), "Car11");
    EXPECT_EQ(game::CarIDName(static_cast<CarID>(11)), "11");
}

TEST_F(ProfileTest, DataFilesNameCarsAndSetTheStartingRecord) {
    PlayerCustomizeData d;
    ASSERT_TRUE(engine::ReadObjectFromText(
        engine::DataTypeOf<PlayerCustomizeData>(), &d,
        R"({"carId": "Car3", "acceleration": 2, "grip": 4, "maxSpeed": 9, "maxGrip": 7})",
        "car.json", "", nullptr));
    EXPECT_EQ(d.carId, CarID::Car3);
    EXPECT_EQ(Stats(d), (std::vector<std::int32_t>{2, 0, 0, 0, 4}));
    EXPECT_EQ(Maxima(d), (std::vector<std::int32_t>{0, 9, 0, 0, 7}));
    // Car1 and None are one car; files are written with the key prefix's name.
    ASSERT_TRUE(engine::ReadObjectFromText(engine::DataTypeOf<PlayerCustomizeData>(), &d,
                                           R"({"carId": "Car1"})", "car.json", "", nullptr));
    EXPECT_EQ(d.carId, CarID::None);
    EXPECT_NE(engine::WriteObjectToText(engine::DataTypeOf<PlayerCustomizeData>(), &d)
                  .find(R"("carId": "None")"),
              std::string::npos);
    ExpectNoErrors();
}

TEST_F(ProfileTest, FirstStartValues) {
    PlayerDataPersistant& p = Loaded();
    EXPECT_EQ(p.Coins(), 1000);
    EXPECT_EQ(p.TicketSpin(), 2);
    EXPECT_EQ(p.Level(), 1);
    EXPECT_EQ(p.LevelProgress(), 15.0f);
    EXPECT_EQ(p.GameModeScores(), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(p.WorldLockStatus(), (std::vector<bool>{false, true, true}));
    ASSERT_EQ(p.CarList().size(), 3u);
    struct Expect {
        CarID id;
        bool owned;
        std::vector<std::int32_t> stats;
        std::vector<std::int32_t> max;
    };
    const Expect cars[] = {
        {CarID::Car1, true, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}},
        {CarID::Car3, false, {0, 0, 0, 0, 0}, {5, 5, 5, 5, 5}},
        {CarID::Car11, false, {2, 2, 2, 2, 2}, {10, 9, 8, 7, 6}},
    };
    for (const Expect& e : cars) {
        const PlayerCustomizeData& d = p.GetPlayerData(e.id);
        EXPECT_EQ(d.carId, e.id);
        EXPECT_EQ(d.owned, e.owned) << game::CarIDName(e.id);
        EXPECT_EQ(Stats(d), e.stats) << game::CarIDName(e.id);
        EXPECT_EQ(Maxima(d), e.max) << game::CarIDName(e.id);
        EXPECT_EQ(d.clrs, std::vector<bool>(15, false));
        EXPECT_EQ(d.sticker, std::vector<bool>(17, false));
        EXPECT_EQ(d.rims, std::vector<bool>(4, false));
        EXPECT_EQ(d.currClr + d.currSticker + d.currRim, 0);
    }
    // Loading writes nothing.
    EXPECT_TRUE(prefs.Keys().empty());
    ExpectNoErrors();
}

TEST_F(ProfileTest, SaveWritesExactlyTheseKeysInTheseKinds) {
    PlayerDataPersistant& p = Loaded();
    p.SaveGameData();
    std::vector<std::string> expected = {"P4LEVEL",      "P4PROGRESS",    "_COINS_",
                                         "SPIN_TICKETS", "WORLD_LOCKED_", "GAME_MODE_SCORES"};
    for (const char* k : {"Car3", "Car11"})
        for (const char* suffix : {"_P_ACC", "_MAX_SPEED", "_P_RESISTANCE", "NITRO_SPEED", "DAGRIP",
                                   "CAR_OWNED", "CAR_COLOR", "STICKER", "CAR_RIM_"})
            expected.push_back(std::string(k) + suffix);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(prefs.Keys(), expected);
    EXPECT_FALSE(prefs.HasPendingChanges());

    using K = engine::PreferenceKind;
    EXPECT_EQ(prefs.Kind("P4PROGRESS"), K::Float);
    for (const char* k : {"P4LEVEL", "_COINS_", "SPIN_TICKETS", "Car3_P_ACC", "Car3CAR_OWNED"})
        EXPECT_EQ(prefs.Kind(k), K::Int) << k;
    // The arrays in the typed array encoding.
    EXPECT_EQ(prefs.GetString("WORLD_LOCKED_"), "AgMAAAAG");
    EXPECT_EQ(prefs.GetString("GAME_MODE_SCORES"), "AQAAAAAAAAAAAAAAAA==");
    EXPECT_EQ(PlayerPrefz::GetBoolArray("Car11STICKER"), std::vector<bool>(17, false));
}

// The table the prefs command shows for keys not stored yet must be what a first start
// really uses: a fresh profile saved at once writes exactly those values.
TEST_F(ProfileTest, StoredDefaultsAreWhatAFirstStartSaves) {
    Loaded().SaveGameData();
    ASSERT_FALSE(PlayerDataPersistant::StoredDefaults().empty());
    for (const game::StoredDefault& d : PlayerDataPersistant::StoredDefaults()) {
        SCOPED_TRACE(std::string(d.key));
        EXPECT_FALSE(d.meaning.empty());
        const std::optional<engine::PreferenceValue> stored = prefs.Get(d.key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, d.value);
    }
}

TEST_F(ProfileTest, ChosenItemsAndUpgradesAreWrittenAtOnce) {
    PlayerDataPersistant& p = Loaded();
    p.SetCarCurrentCustomizationValue(CarID::Car3, CustomiztionType::Rim, 2);
    EXPECT_FALSE(prefs.HasPendingChanges());
    p.SetCarCurrentCustomizationValue(CarID::Car3, CustomiztionType::Color, 9);
    p.SetCarCurrentCustomizationValue(CarID::Car3, CustomiztionType::Sticker, 16);
    EXPECT_EQ(prefs.GetInt("Car3CURRENT_RIM"), 2);
    EXPECT_EQ(prefs.GetInt("Car3CURRENT_CLR"), 9);
    EXPECT_EQ(prefs.GetInt("Car3CURRENT_STICKER"), 16);

    // The starter's upgrades reach the store although SaveGameData skips the starter.
    const char* keys[] = {"None_P_ACC", "None_MAX_SPEED", "None_P_RESISTANCE", "NoneNITRO_SPEED",
                          "NoneDAGRIP"};
    for (std::int32_t i = 0; i < 5; ++i) {
        p.SetCarUpgradeValue(CarID::Car1, i, 6 + i);
        EXPECT_EQ(prefs.GetInt(keys[i]), 6 + i) << keys[i];
        EXPECT_EQ(p.GetCarUpgradeValue(CarID::Car1, i), 6 + i);
    }
    EXPECT_TRUE(prefs.HasPendingChanges()) << "an upgrade is written without a flush";
    const auto before = prefs.Keys();
    p.SetCarUpgradeValue(CarID::Car1, 5, 9);
    p.SetCarUpgradeValue(CarID::Car1, -1, 9);
    EXPECT_EQ(prefs.Keys(), before);
    EXPECT_EQ(Stats(p.GetPlayerData(CarID::Car1)), (std::vector<std::int32_t>{6, 7, 8, 9, 10}));

    p.GetPlayerData(CarID::Car1).owned = false;
    p.SaveGameData();
    EXPECT_FALSE(prefs.HasKey("NoneCAR_OWNED"));
    EXPECT_FALSE(prefs.HasKey("NoneCAR_COLOR"));
    EXPECT_EQ(prefs.GetInt("None_P_ACC"), 6);
}

TEST_F(ProfileTest, SaveThenLoadInANewProcessGivesTheSameProfile) {
    PlayerDataPersistant& p = Loaded();
    p.SetCoins(1234);
    p.SetTicketSpin(5);
    p.SetLevel(3);
    p.SetLevelProgress(40.5f);
    p.GameModeScores() = {10, 20, 30};
    PlayerCustomizeData& car = p.GetPlayerData(CarID::Car11);
    car.owned = true;
    car.clrs[14] = true;
    car.sticker[0] = true;
    car.rims[3] = true;
    for (std::int32_t i = 0; i < 5; ++i)
        p.SetCarUpgradeValue(CarID::Car11, i, 3 + i);
    p.SetCarCurrentCustomizationValue(CarID::Car11, CustomiztionType::Rim, 3);
    p.SaveGameData();
    const PlayerCustomizeData saved = car; // the old profile goes with the reload

    PlayerDataPersistant& q = Reloaded();
    EXPECT_EQ(q.Coins(), 1234);
    EXPECT_EQ(q.TicketSpin(), 5);
    EXPECT_EQ(q.Level(), 3);
    EXPECT_EQ(q.LevelProgress(), 40.5f);
    EXPECT_EQ(q.GameModeScores(), (std::vector<std::int32_t>{10, 20, 30}));
    const PlayerCustomizeData& r = q.GetPlayerData(CarID::Car11);
    EXPECT_TRUE(r.owned);
    EXPECT_EQ(Stats(r), (std::vector<std::int32_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(Maxima(r), (std::vector<std::int32_t>{10, 9, 8, 7, 6}));
    EXPECT_EQ(r.clrs, saved.clrs);
    EXPECT_EQ(r.sticker, saved.sticker);
    EXPECT_EQ(r.rims, saved.rims);
    EXPECT_EQ(r.GetCurrentItemByIndex(CustomiztionType::Rim), 3);
    EXPECT_FALSE(q.GetPlayerData(CarID::Car3).owned);
    ExpectNoErrors();
}

TEST_F(ProfileTest, ACarIsOwnedWhenFreeOrStoredAsExactlyOne) {
    prefs.SetInt("NoneCAR_OWNED", 0);
    prefs.SetInt("Car3CAR_OWNED", 1);
    prefs.SetInt("Car11CAR_OWNED", 2);
    PlayerDataPersistant& p = Loaded();
    EXPECT_TRUE(p.GetPlayerData(CarID::Car1).owned);
    EXPECT_TRUE(p.GetPlayerData(CarID::Car3).owned);
    EXPECT_FALSE(p.GetPlayerData(CarID::Car11).owned);
}

TEST_F(ProfileTest, ALaterLoadKeepsCarRecordsAndRefreshesTheRest) {
    PlayerDataPersistant& p = Loaded();
    p.GetPlayerData(CarID::Car3).acceleration = 4; // bought since, not written yet
    p.SetCoins(10);
    prefs.SetInt("Car3_P_ACC", 1);
    prefs.SetInt("_COINS_", 77);
    prefs.SetInt("SPIN_TICKETS", 9);
    p.Load(catalogue, worldPrices);
    EXPECT_EQ(p.GetPlayerData(CarID::Car3).acceleration, 4);
    EXPECT_EQ(p.Coins(), 77);
    EXPECT_EQ(p.TicketSpin(), 9);
}

TEST_F(ProfileTest, ABoughtWorldStaysOpenAcrossLoads) {
    PlayerDataPersistant& p = Loaded();
    ASSERT_TRUE(p.IsWorldLocked(1));
    p.UnlockWorld(1);
    EXPECT_FALSE(p.IsWorldLocked(1));
    p.SaveGameData();
    EXPECT_FALSE(Reloaded().IsWorldLocked(1));
    EXPECT_TRUE(Profile().IsWorldLockedByEnv(2));
    Profile().Load(catalogue, worldPrices);
    EXPECT_EQ(Profile().WorldLockStatus(), (std::vector<bool>{false, false, true}));
    ExpectNoErrors();
}

TEST_F(ProfileTest, StoredWorldFlagsWinExceptForFreeWorlds) {
    struct Case {
        const char* name;
        std::optional<std::vector<bool>> stored;
        std::vector<bool> expected;
        std::size_t errors;
    };
    const Case cases[] = {
        {"no key: the price decides", std::nullopt, {false, true, true}, 0},
        {"stored flags win", std::vector<bool>{false, false, false}, {false, false, false}, 0},
        {"a free world is never locked",
         std::vector<bool>{true, true, false},
         {false, true, false},
         0},
        {"worlds past the stored list follow their price",
         std::vector<bool>{false, false},
         {false, false, true},
         0},
        {"an empty stored list", std::vector<bool>{}, {false, true, true}, 0},
        {"flags past the configuration are kept",
         std::vector<bool>{false, false, false, true},
         {false, false, false, true},
         0},
    };
    for (const Case& c : cases) {
        log.Clear();
        prefs.DeleteKey("WORLD_LOCKED_");
        if (c.stored)
            PlayerPrefz::SetBoolArray("WORLD_LOCKED_", *c.stored);
        EXPECT_EQ(Reloaded().WorldLockStatus(), c.expected) << c.name;
        EXPECT_EQ(log.Errors().size(), c.errors) << c.name;
    }
    prefs.SetString("WORLD_LOCKED_", "garbage");
    EXPECT_EQ(Reloaded().WorldLockStatus(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Corrupt preference file for WORLD_LOCKED_"), 1u);
}

TEST_F(ProfileTest, ShortOrDamagedArraysArePaddedNeverCut) {
    PlayerPrefz::SetBoolArray("Car3CAR_COLOR", {true, false, true});
    prefs.SetString("Car3STICKER", "not an array");
    PlayerPrefz::SetBoolArray("Car3CAR_RIM_", std::vector<bool>(6, true));
    const std::int32_t oneScore[] = {42};
    PlayerPrefz::SetIntArray("GAME_MODE_SCORES", oneScore);
    PlayerDataPersistant& p = Loaded();
    const PlayerCustomizeData& d = p.GetPlayerData(CarID::Car3);
    std::vector<bool> colours(15, false);
    colours[0] = colours[2] = true;
    EXPECT_EQ(d.clrs, colours);
    EXPECT_EQ(d.sticker, std::vector<bool>(17, false));
    EXPECT_EQ(d.rims, std::vector<bool>(6, true));
    EXPECT_EQ(p.GameModeScores(), (std::vector<std::int32_t>{42, 0, 0}));
    EXPECT_TRUE(p.GetCustomizationStatus(CarID::Car3, CustomiztionType::Color, 2));
    EXPECT_FALSE(p.GetCustomizationStatus(CarID::Car3, CustomiztionType::Color, 14));
    EXPECT_FALSE(p.GetCustomizationStatus(CarID::Car3, CustomiztionType::Sticker, 16));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Corrupt preference file for Car3STICKER"});

    prefs.SetString("GAME_MODE_SCORES", "AAAAgD8=");
    EXPECT_EQ(Reloaded().GameModeScores(), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(ProfileTest, OutOfRangeStoredValuesAreClampedWhereUsed) {
    prefs.SetInt("Car3_P_ACC", 99);
    prefs.SetInt("Car3_MAX_SPEED", -4);
    prefs.SetInt("Car3CURRENT_RIM", -5);
    prefs.SetInt("Car3CURRENT_CLR", 40);
    prefs.SetInt("Car3CURRENT_STICKER", 17);
    PlayerDataPersistant& p = Loaded();
    EXPECT_EQ(p.GetCarUpgradeValue(CarID::Car3, 0), 10);
    EXPECT_EQ(p.GetCarUpgradeValue(CarID::Car3, 1), 0);
    const PlayerCustomizeData& d = p.GetPlayerData(CarID::Car3);
    EXPECT_EQ(d.GetCurrentItemByIndex(CustomiztionType::Rim), 0);
    EXPECT_EQ(d.GetCurrentItemByIndex(CustomiztionType::Color), 14);
    EXPECT_EQ(d.GetCurrentItemByIndex(CustomiztionType::Sticker), 16);
    EXPECT_FALSE(p.GetCustomizationStatus(CarID::Car3, CustomiztionType::Rim, -1));
    EXPECT_FALSE(p.GetCustomizationStatus(CarID::Car3, CustomiztionType::Rim, 4));
    // The stored values themselves are left as they were, also by a save.
    p.SaveGameData();
    EXPECT_EQ(prefs.GetInt("Car3_P_ACC"), 99);
    EXPECT_EQ(prefs.GetInt("Car3_MAX_SPEED"), -4);
    EXPECT_EQ(prefs.GetInt("Car3CURRENT_CLR"), 40);
    EXPECT_EQ(d.acceleration, 99);
}

TEST_F(ProfileTest, StatIndexesPickTheirStat) {
    PlayerDataPersistant& p = Loaded();
    // Starter: levels 1 to 5, maxima 6 to 10; any other index is acceleration.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                                           {4, 5}, {5, 1}, {-1, 1}};
    for (const auto& [index, level] : cases) {
        EXPECT_EQ(p.GetCarUpgradeValue(CarID::Car1, index), level) << index;
        EXPECT_EQ(p.GetMaxValue(CarID::Car1, index), level + 5) << index;
    }
}

TEST_F(ProfileTest, InitPlayerDataRaisesDrivingStatsToOne) {
    PlayerDataPersistant& p = Loaded();
    PlayerCustomizeData& d = p.GetPlayerData(CarID::Car3);
    d.acceleration = 0;
    d.speed = 1;
    d.resistance = 3;
    d.nitroSpeed = -2;
    d.grip = 0;
    p.InitPlayerData(CarID::Car3);
    EXPECT_EQ(Stats(d), (std::vector<std::int32_t>{1, 1, 3, 1, 0}));
}

TEST_F(ProfileTest, BuyingACarCopiesFourStatsAndSaves) {
    PlayerDataPersistant& p = Loaded();
    PlayerCustomizeData bought = *catalogue[1].start;
    bought.acceleration = 4;
    bought.speed = 3;
    bought.resistance = 2;
    bought.nitroSpeed = 1;
    bought.grip = 9;
    p.UpdateValues(bought);
    const PlayerCustomizeData& d = p.GetPlayerData(CarID::Car3);
    EXPECT_TRUE(d.owned);
    EXPECT_EQ(Stats(d), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(prefs.GetInt("Car3CAR_OWNED"), 1);
    EXPECT_EQ(prefs.GetInt("Car3_P_ACC"), 4);
    EXPECT_FALSE(prefs.HasPendingChanges());
}

TEST_F(ProfileTest, CustomisationUnlocksWriteTheWholeListAndFlush) {
    PlayerDataPersistant& p = Loaded();
    p.SetCarCustomizationValue(CarID::Car11, CustomiztionType::Sticker, 16, true);
    p.SetCarCustomizationValue(CarID::Car11, CustomiztionType::Rim, 0, true);
    p.SetCarCustomizationValue(CarID::Car11, CustomiztionType::Color, 3, true);
    p.SetCarCustomizationValue(CarID::Car11, CustomiztionType::Color, 3, false);
    EXPECT_FALSE(prefs.HasPendingChanges());
    std::vector<bool> stickers(17, false);
    stickers[16] = true;
    EXPECT_EQ(PlayerPrefz::GetBoolArray("Car11STICKER"), stickers);
    EXPECT_EQ(PlayerPrefz::GetBoolArray("Car11CAR_RIM_"),
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(PlayerPrefz::GetBoolArray("Car11CAR_COLOR"), std::vector<bool>(15, false));
    EXPECT_TRUE(p.GetCustomizationStatus(CarID::Car11, CustomiztionType::Sticker, 16));
    ExpectNoErrors();

    p.SetCarCustomizationValue(CarID::Car11, CustomiztionType::Rim, 4, true);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(p.GetPlayerData(CarID::Car11).rims.size(), 4u);
}

TEST_F(ProfileTest, LevelRuleOneLevelPerWrite) {
    struct Case {
        std::int32_t level;
        float progress;
        std::int32_t level2;
        float progress2;
    };
    const Case cases[] = {
        {3, 260.0f, 4, 0.0f},
        {3, 250.0f, 4, 0.0f},
        {3, 249.5f, 3, 249.5f},
        {1, 10000.0f, 2, 0.0f},
        {kMaxInt, 300.0f, kMaxInt, 0.0f},
    };
    PlayerDataPersistant& p = Profile();
    for (const Case& c : cases) {
        p.SetLevel(c.level);
        p.SetLevelProgress(c.progress);
        EXPECT_EQ(p.Level(), c.level2) << c.progress;
        EXPECT_EQ(p.LevelProgress(), c.progress2) << c.progress;
    }
}

TEST_F(ProfileTest, CoinSumsSaturate) {
    PlayerDataPersistant& p = Profile();
    EXPECT_EQ(p.Coins(), 1000) << "a new profile holds 1000 coins";
    EXPECT_TRUE(p.CanAfford(1000.0f));
    EXPECT_FALSE(p.CanAfford(1000.5f));
    p.SetCoins(100);
    EXPECT_TRUE(p.CanAfford(100));
    p.BuyItem(100);
    EXPECT_EQ(p.Coins(), 0);
    p.BuyItem(50);
    EXPECT_EQ(p.Coins(), -50) << "no check of its own";

    p.SetCoins(kMaxInt - 5);
    p.AddCoins(100);
    EXPECT_EQ(p.Coins(), kMaxInt);
    p.BuyItem(kMinInt);
    EXPECT_EQ(p.Coins(), kMaxInt);
    p.SetCoins(kMinInt + 5);
    p.BuyItem(100);
    EXPECT_EQ(p.Coins(), kMinInt);
    p.AddCoins(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(p.Coins(), kMinInt);
}

TEST_F(ProfileTest, OutsideTheCatalogueAndTheWorldsIsAnErrorNotACrash) {
    PlayerDataPersistant& p = Loaded();
    EXPECT_TRUE(p.IsWorldLocked(3));
    EXPECT_TRUE(p.IsWorldLocked(-1));
    p.UnlockWorld(7);
    EXPECT_EQ(p.WorldLockStatus(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(p.GetPlayerData(CarID::Car5).carId, CarID::Car5);
    EXPECT_EQ(log.Errors().size(), 4u);

    log.Clear();
    game::CatalogueCar orphan;
    orphan.name = "Ghost";
    catalogue.insert(catalogue.begin() + 1, orphan);
    Reloaded();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Car catalogue entry 1 (Ghost) has no car; it is left out of "
                                "the profile"});
    EXPECT_EQ(Profile().CarList().size(), 3u);
}

} // namespace
