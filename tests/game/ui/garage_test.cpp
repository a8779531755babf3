// The garage through its buttons: buying cars, stat upgrades, looks on sale and the car
// that is raced, over the real menus and a profile in an in-memory store.

#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/text.hpp"
#include "game/data/car_customizations.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/car_customize_manager.hpp"
#include "game/ui/car_preview.hpp"
#include "game/ui/car_upgrade_item.hpp"
#include "game/ui/garage_camera.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/vehicles/player_movement.hpp"
#include "tests/game/ui/menus_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lanefire::test {
namespace {

using game::CarID;
using game::CustomiztionType;
using game::PlayerDataPersistant;

// Drives the garage by clicking the real menus and reads results from three places: what is shown,
// the profile and `race.selectedCar`. A test fills the wallet or edits a car's record first and
// then clicks Play, so the garage comes up on those values. Purchases are checked a second time
// after the profile is dropped and read back from the store, which catches a change made in memory
// but not saved. The later tests call the dressing, preview, camera and paint code directly,
// without buying anything.
const std::string kCustom = kGarage + "/Customize";

class GarageTest : public MenusTest {
protected:
    PlayerDataPersistant& Profile() { return PlayerDataPersistant::Instance(); }

    // The menus are built before the coins are set, and the Play click comes last, so the garage
    // is entered with this wallet. A test that needs another car record must change it before that
    // click.
    void OpenGarage(std::int32_t coins) {
        Open();
        Profile().SetCoins(coins);
        ClickAll({kLanding + "/Play"});
    }
    std::string TextAt(const std::string& path) {
        const engine::SceneObject* object = engine.Find(Under(path));
        const engine::Text* label = object ? object->FindComponent<engine::Text>() : nullptr;
        return label ? label->text : std::string("<none>");
    }
    /// The profile as the next start of the program reads it from the same store.
    void Restart() {
        // Dropping the instance first is what makes this a test of saving: whatever was changed in
        // memory but not written to the store is gone when Load runs. Fetch records through
        // Profile() again afterwards.
        PlayerDataPersistant::ResetInstance();
        const std::vector<game::CatalogueCar> catalogue = race.Catalogue();
        Profile().Load(catalogue, {});
    }
};

TEST_F(GarageTest, BuyingACarWithExactlyItsPriceLeavesNothingAndLetsItRace) {
    // The second car costs 2000, so this is the exact boundary: 2000 - 2000 = 0 must still count
    // as affordable.
    OpenGarage(2000);
    ClickAll({kGarage + "/Car/Next"});
    EXPECT_TRUE(Shows(kGarage + "/BuyCar"));
    EXPECT_FALSE(Shows(kGarage + "/Race"));
    EXPECT_EQ(race.selectedCar, 0) << "a car not owned is never the raced one";
    ClickAll({kGarage + "/BuyCar"});
    EXPECT_EQ(Profile().Coins(), 0);
    EXPECT_TRUE(Profile().GetPlayerData(CarID::Car2).owned);
    EXPECT_EQ(TextAt(kGarage + "/Car/Price"), "Owned");
    EXPECT_TRUE(Shows(kGarage + "/Race"));
    EXPECT_FALSE(Shows(kGarage + "/BuyCar"));
    // Buying alone moves the selection from 0 to 1. No further click on the car is needed before
    // it can be raced.
    EXPECT_EQ(race.selectedCar, 1);
    EXPECT_TRUE(Shows(kCustom + "/Tabs/ColorTab"));
    Restart();
    EXPECT_TRUE(Profile().GetPlayerData(CarID::Car2).owned);
    EXPECT_EQ(Profile().Coins(), 0) << "the coins were saved with the car";
}

TEST_F(GarageTest, ACarTheWalletCannotPayForOpensThePurchasePopupAndCostsNothing) {
    // One coin below the price of 2000, the closest wallet that must be refused.
    OpenGarage(1999);
    ClickAll({kGarage + "/Car/Next", kGarage + "/BuyCar"});
    EXPECT_EQ(Profile().Coins(), 1999);
    EXPECT_FALSE(Profile().GetPlayerData(CarID::Car2).owned);
    EXPECT_TRUE(Shows(kPopups + "/Purchase"));
    EXPECT_FALSE(Shows(kCustom + "/Tabs"));
}

// One row of the upgrade table. `coinsTaken` of 0 marks a refused upgrade, and the test then also
// skips its restart part.
struct UpgradeCase {
    const char* name;
    std::int32_t level, max;
    bool owned;
    std::int32_t levelAfter, coinsTaken;
};

class GarageUpgrade : public GarageTest, public testing::WithParamInterface<UpgradeCase> {};

TEST_P(GarageUpgrade, ThePlusButtonBuysOneLevelBelowTheMaximumOnly) {
    const UpgradeCase& c = GetParam();
    Open();
    // This is a reference to the live record, so the edits below change the profile itself. They
    // are made before the Play click, so the garage page is entered with them.
    game::PlayerCustomizeData& car = Profile().GetPlayerData(CarID::Car2);
    car.owned = c.owned;
    // Nitro speed is stat 3 in the order the menus use: acceleration 0, speed 1, resistance 2,
    // nitro speed 3, grip 4. The row "Stat3" and the index 3 below both mean this field.
    car.nitroSpeed = c.level;
    car.maxNitroSpeed = c.max;
    Profile().SetCoins(1000);
    ClickAll({kLanding + "/Play", kGarage + "/Car/Next"});
    auto* row = engine.Find(Under(kCustom + "/UpgradePanel/Stat3"))
                    ->FindComponent<game::UICarUpgradeItem>();
    row->IncrementValue(); // the button itself is hidden where it cannot buy
    Step(2);
    EXPECT_EQ(Profile().GetCarUpgradeValue(CarID::Car2, 3), c.levelAfter);
    EXPECT_EQ(Profile().Coins(), 1000 - c.coinsTaken);
    // The comparison is >= and not ==, because a stored level may lie above its maximum. Level 8
    // of 6 stays at 8, costs nothing and still shows the Max sign.
    const bool maxed = c.levelAfter >= c.max;
    EXPECT_EQ(Shows(kCustom + "/UpgradePanel/Stat3/Max"), maxed);
    // For the car not owned at level 4 of 6, neither sign is up: it is not maxed, and Plus needs
    // ownership.
    EXPECT_EQ(Shows(kCustom + "/UpgradePanel/Stat3/Plus"), c.owned && !maxed);
    // Only a purchase is followed across a restart. The starting level was written straight into
    // the record, so a refused row makes no claim about what the store holds.
    if (c.coinsTaken == 0)
        return;
    Restart();
    EXPECT_EQ(Profile().GetCarUpgradeValue(CarID::Car2, 3), c.levelAfter);
    EXPECT_EQ(Profile().Coins(), 1000 - c.coinsTaken) << "coins saved with the level";
}

// An upgrade costs 100 here, so a bought level leaves 1000 - 100 = 900 coins. The rows step over
// the maximum of 6: one ends below it, one lands on it, one starts on it and one starts above it.
INSTANTIATE_TEST_SUITE_P(Rows, GarageUpgrade,
                         testing::Values(UpgradeCase{"FourToFive", 4, 6, true, 5, 100},
                                         UpgradeCase{"ToTheMaximum", 5, 6, true, 6, 100},
                                         UpgradeCase{"AtTheMaximum", 6, 6, true, 6, 0},
                                         UpgradeCase{"AboveTheMaximum", 8, 6, true, 8, 0},
                                         UpgradeCase{"NotOwned", 4, 6, false, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GarageTest, AnUpgradeShortOfCoinsOpensThePurchasePopup) {
    // One coin short of the 100 an upgrade costs. Stat 0 of the first car starts at level 1, so an
    // unchanged 1 below means that nothing was bought.
    OpenGarage(99);
    ClickAll({kCustom + "/UpgradePanel/Stat0/Plus"});
    EXPECT_TRUE(Shows(kPopups + "/Purchase"));
    EXPECT_EQ(Profile().GetCarUpgradeValue(CarID::Car1, 0), 1);
    EXPECT_EQ(Profile().Coins(), 99);
}

// `shown` is the name on the garage page and `raced` the index handed to the race. They must
// agree: a remembered car that is no longer owned falls back to the first one in both.
struct LastCarCase {
    const char* name;
    bool owned;
    const char* shown;
    std::int32_t raced;
};

class GarageLastCar : public GarageTest, public testing::WithParamInterface<LastCarCase> {};

TEST_P(GarageLastCar, TheGarageOpensOnTheCarShownLastWhenItIsStillOwned) {
    // The remembered index and the ownership are both set before the menus are built, as they
    // would be found at a new start.
    prefs.SetInt(game::UIGaragePage::CAR_NUMBER, 1);
    Profile().GetPlayerData(CarID::Car2).owned = GetParam().owned;
    // No car has the index -1, so the check below passes only if opening the garage really sets
    // the selection. With the usual 0, the "NoLongerOwned" row would pass even if nothing were
    // set.
    race.selectedCar = -1;
    OpenGarage(0);
    EXPECT_EQ(TextAt(kGarage + "/Car/Name"), GetParam().shown);
    EXPECT_EQ(race.selectedCar, GetParam().raced);
}

INSTANTIATE_TEST_SUITE_P(Restarts, GarageLastCar,
                         testing::Values(LastCarCase{"Owned", true, "Compact", 1},
                                         LastCarCase{"NoLongerOwned", false, "Hatchback", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// An item's price is its position times 200 for rims and times 100 for colours and stickers: rim 3
// costs 3 * 200 = 600, sticker 16 costs 16 * 100 = 1600. Position 0 is therefore free for every
// kind.
TEST(GarageItemCost, PositionTimesTheKindsPrice) {
    struct Case {
        CustomiztionType type;
        std::int32_t id, cost;
    };
    for (const Case& c :
         {Case{CustomiztionType::Rim, 3, 600}, Case{CustomiztionType::Color, 3, 300},
          Case{CustomiztionType::Sticker, 16, 1600}, Case{CustomiztionType::Color, 0, 0},
          Case{CustomiztionType::Rim, 0, 0}, Case{CustomiztionType::Sticker, 0, 0}})
        EXPECT_EQ(game::CarCustomizeManager::ItemCost(c.type, c.id), c.cost)
            << static_cast<int>(c.type) << " " << c.id;
}

TEST_F(GarageTest, AColourIsBoughtOnceThenWornAndKeptAcrossARestart) {
    OpenGarage(1000);
    const std::string item = kCustom + "/ColorPanel/Item3";
    // Clicking a locked item tries it on and brings up the offer. The purchase is a separate click
    // on Buy.
    ClickAll({kCustom + "/Tabs/ColorTab", item});
    EXPECT_TRUE(Shows(kCustom + "/BuyLook"));
    EXPECT_EQ(TextAt(kCustom + "/BuyLook/Price"), "300");
    EXPECT_EQ(Profile().Coins(), 1000) << "trying a colour on costs nothing";
    ClickAll({kCustom + "/BuyLook/Buy"});
    EXPECT_EQ(Profile().Coins(), 700);
    EXPECT_FALSE(Shows(kCustom + "/BuyLook"));
    EXPECT_FALSE(Shows(item + "/Lock"));
    EXPECT_TRUE(Shows(item + "/Worn"));
    // Another colour and back: the one bought is worn again for nothing.
    ClickAll({kCustom + "/ColorPanel/Item0", item});
    // Item 0 costs nothing and item 3 is already owned, so the wallet stays at 1000 - 300 = 700
    // after both clicks.
    EXPECT_EQ(Profile().Coins(), 700);
    EXPECT_FALSE(Shows(kCustom + "/BuyLook"));
    Restart();
    // Owning the colour and wearing it are two separate facts in the record, so each is checked
    // after the restart.
    EXPECT_TRUE(Profile().GetCustomizationStatus(CarID::Car1, CustomiztionType::Color, 3));
    EXPECT_EQ(Profile().GetPlayerData(CarID::Car1).currClr, 3);
    EXPECT_EQ(Profile().Coins(), 700);
}

TEST_F(GarageTest, ALookTheWalletCannotPayForOpensThePopupAndIsNotWorn) {
    // Rim 3 costs 3 * 200 = 600, so 599 is one coin short. The rim has been tried on by the time
    // Buy is refused, yet the record must keep rim 0.
    OpenGarage(599);
    ClickAll({kCustom + "/Tabs/RimTab", kCustom + "/RimPanel/Item3", kCustom + "/BuyLook/Buy"});
    EXPECT_TRUE(Shows(kPopups + "/Purchase"));
    EXPECT_EQ(Profile().Coins(), 599);
    EXPECT_FALSE(Profile().GetCustomizationStatus(CarID::Car1, CustomiztionType::Rim, 3));
    EXPECT_EQ(Profile().GetPlayerData(CarID::Car1).currRim, 0);
}

TEST_F(GarageTest, TheRacedCarWearsTheChosenPaintAndRims) {
    Open();
    Profile().SetCarCurrentCustomizationValue(CarID::Car2, CustomiztionType::Color, 5);
    Profile().SetCarCurrentCustomizationValue(CarID::Car2, CustomiztionType::Rim, 2);
    // A car made by hand from the few parts this test looks at: a body to paint and one wheel with
    // a rim. The test gives neither a colour nor a mesh, so what is checked below comes from
    // DressCar.
    engine::SceneObject& car = engine.CreateObject("Car");
    auto& paint = engine.CreateObject("Body", &car).AddComponent<engine::MeshRenderer>();
    engine::SceneObject& rim = engine.CreateObject("Rim", &engine.CreateObject("WheelFL", &car));
    auto& rimRenderer = rim.AddComponent<engine::MeshRenderer>();
    game::DressCar(car, nullptr, CarID::Car2);
    EXPECT_EQ(paint.color, game::CarPaint(CarID::Car2, 5));
    // Guards the line above, which would also hold if colour 5 merely fell back to the factory
    // paint.
    EXPECT_NE(paint.color, game::CarPaint(CarID::Car2, 0));
    ASSERT_TRUE(rimRenderer.mesh);
    EXPECT_EQ(rimRenderer.mesh->Name(), "models/vehicles/rim_2");
}

TEST_F(GarageTest, TheRacedCarWearsTheChosenStickersOnBothFlanksAndTheRoof) {
    Open();
    Profile().SetCarCurrentCustomizationValue(CarID::Car2, CustomiztionType::Sticker, 3);
    engine::SceneObject& car = engine.CreateObject("Car");
    auto& paint = engine.CreateObject("Body", &car).AddComponent<engine::MeshRenderer>();
    // The body gets a box as its mesh, which gives the decals known sides to be placed against:
    // half a unit from the centre each way.
    paint.mesh = engine.GetService<engine::Resources>()->Load<engine::Mesh>("primitives/box");
    game::DressCar(car, nullptr, CarID::Car2);
    // The decals hang below the painted body and not below the car's root, so their local
    // positions are measured from the body.
    const engine::SceneObject* decals = paint.Object().GetTransform().Find(game::kDecalsName);
    ASSERT_NE(decals, nullptr);
    ASSERT_EQ(decals->GetTransform().ChildCount(), 3u);
    // The count was asserted just before, so each child index is valid here, and each decal must
    // carry exactly one material.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* r = decals->GetTransform().Child(i).FindComponent<engine::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->materials.size(), 1u);
        EXPECT_EQ(r->materials[0]->Name(), "materials/stickers/sticker_3");
    }
    // The flanks stand just outside the unit box, the roof just above it.
    const auto& left = decals->GetTransform().Child(0).GetTransform();
    // Children keep a fixed order: 0 is the left flank, 2 the roof, which leaves 1 for the other
    // flank. Beyond 0.5 on its axis, a decal lies outside the box and is not buried in it.
    EXPECT_LT(left.LocalPosition().x, -0.5f);
    EXPECT_GT(decals->GetTransform().Child(2).GetTransform().LocalPosition().y, 0.5f);
    // Dressed again with another set, the same three decals change their material.
    Profile().SetCarCurrentCustomizationValue(CarID::Car2, CustomiztionType::Sticker, 99);
    // Sticker 99 is past the end of the list and ends up as the last one, 16. The count must stay
    // at 3: a second dressing that added decals instead of reusing them would give 6.
    game::DressCar(car, nullptr, CarID::Car2);
    ASSERT_EQ(decals->GetTransform().ChildCount(), 3u);
    EXPECT_EQ(
        decals->GetTransform().Child(1).FindComponent<engine::MeshRenderer>()->materials[0]->Name(),
        "materials/stickers/sticker_16");
}

TEST_F(GarageTest, ThePreviewIsTheShownCarsOwnModelInItsChosenLook) {
    OpenGarage(0);
    auto* custom = engine.Find(Under(kCustom))->FindComponent<game::CarCustomizeManager>();
    ASSERT_NE(custom, nullptr);
    ASSERT_EQ(custom->carPreviews.size(), 11u);
    Step(2);
    game::CarPreview* first = custom->Preview(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Rend(), nullptr) << "the body is copied from the car's template";
    ASSERT_TRUE(first->Rend()->mesh);
    EXPECT_EQ(first->Rend()->mesh->Name(), "models/vehicles/car01_hatchback_body");
    EXPECT_EQ(first->Rend()->color, game::CarPaint(CarID::Car1, 0));
    // The preview copies the look of the car but must not carry the component that drives it.
    EXPECT_EQ(first->Object().FindComponent<game::PlayerMovement>(), nullptr);
    // Trying on a colour paints the preview before it is bought.
    ClickAll({kCustom + "/Tabs/ColorTab", kCustom + "/ColorPanel/Item4"});
    // The wallet holds 0 coins, so this paint cannot come from a purchase. It is the try-on itself
    // that colours the preview.
    EXPECT_EQ(first->Rend()->color, game::CarPaint(CarID::Car1, 4));
    // Paging shows the next car alone.
    ClickAll({kGarage + "/Car/Next"});
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_TRUE(custom->Preview(1)->Object().ActiveSelf());
    EXPECT_EQ(custom->Preview(11), nullptr);
}

// The camera travels from (0, 5, -10) to (0, 2, -6) in half a second. Each step must stay between
// the two ends, and the last must land on the pose without a remainder.
TEST_F(GarageTest, TheCameraGlideEndsExactlyOnItsPose) {
    engine::SceneObject& pivot = engine.CreateObject("Pivot");
    engine::SceneObject& pose = engine.CreateObject("Pose");
    pose.GetTransform().SetLocalPosition({0, 2, -6});
    engine::SceneObject& cam = engine.CreateObject("Camera");
    cam.GetTransform().SetLocalPosition({0, 5, -10});
    auto& glide = cam.AddComponent<game::GarageCamera>();
    glide.target = &pivot;
    glide.GlideTo(pose, 0.5f);
    EXPECT_TRUE(glide.Gliding());
    // Starts outside the range of the glide, so the final check fails if the loop never runs.
    float last = 10.0f;
    // The cap of 60 steps keeps a glide that never ends from hanging the test. Gliding() would
    // then still be true and the check after the loop would fail.
    for (int i = 0; i < 60 && glide.Gliding(); ++i) {
        Step(1);
        const float z = cam.GetTransform().LocalPosition().z;
        // Together these two bounds forbid an overshoot past either end; 1e-4 allows for rounding.
        EXPECT_GE(z, -10.0f - 1e-4f);
        EXPECT_LE(z, -6.0f + 1e-4f);
        last = z;
    }
    EXPECT_FALSE(glide.Gliding());
    EXPECT_FLOAT_EQ(glide.Progress(), 1.0f);
    EXPECT_FLOAT_EQ(last, -6.0f);
    EXPECT_FLOAT_EQ(cam.GetTransform().LocalPosition().y, 2.0f);
}

TEST(CarPaintTable, FactoryColourForTheFirstAndForDamagedIndexes) {
    // An index below zero or past the last colour gives the car's own factory paint, the same as
    // index 0. This keeps a damaged stored value from reading outside the table.
    for (const std::int32_t damaged : {-1, 15, 1000})
        EXPECT_EQ(game::CarPaint(CarID::Car3, damaged), game::CarPaint(CarID::Car3, 0));
    EXPECT_NE(game::CarPaint(CarID::Car3, 0), game::CarPaint(CarID::Car4, 0));
    // Index 0 differs from car to car, but the other colour checked here is shared: number 7 looks
    // the same on both cars.
    EXPECT_EQ(game::CarPaint(CarID::Car3, 7), game::CarPaint(CarID::Car4, 7));
    // Rims and stickers treat a bad index differently from paint: it goes to the nearest end of
    // the list. Rim 9 becomes the last rim, 3, and sticker -4 becomes 0.
    EXPECT_EQ(game::RimModel(9), "models/vehicles/rim_3");
    EXPECT_EQ(game::StickerMaterial(-4), "materials/stickers/sticker_0");
}

} // namespace
} // namespace lanefire::test
