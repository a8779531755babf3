/*
 * Shows one car at a time and keeps the page in step with it. Paging, buying and SetCurrCarID all
 * end in ChangeSelectedCar, which reads the car for _carID, refreshes the texts and buttons, and
 * hands an owned car to RaceFrontEnd as the one to race. The player profile holds the coins and
 * the looks, while the preference store remembers which car was shown last. Camera moves are
 * separate and run through Glide.
 */
#include "game/ui/ui_garage_page.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/car_customizations.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/car_customize_manager.hpp"
#include "game/ui/car_preview.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/garage_camera.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"

#include <string>

namespace game {

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
}

void Show(engine::SceneObject* object, bool shown) {
    if (object)
        object->SetActive(shown);
}

} // namespace

void UIGaragePage::OnStart() {
    // The garage opens on the car shown last, when the player still owns it; that car is
    // the one raced.
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>();
    if (!race || !store)
        return;
    // A missing number reads as 0, which the test below skips along with one out of range or not
    // owned; _carID then keeps its initial value.
    const std::int32_t last = store->GetInt(CAR_NUMBER, 0);
    if (last > 0 && last < race->CarCount() && race->Car(last).owned)
        _carID = last;
    ChangeSelectedCar();
}

void UIGaragePage::OnEnable() {
    Show(showroom.Get(), true);
}

void UIGaragePage::OnDisable() {
    Show(showroom.Get(), false);
}

// With state false this only switches the page object off. With state true, ui chooses between the
// garage with its canvas and the landing view, which shows the same car with the canvas hidden.
void UIGaragePage::SetActive(bool ui, bool state) {
    Object().SetActive(state);
    if (!state)
        return;
    Show(showroom.Get(), true);
    Show(UICanvas.Get(), ui);
    ChangeSelectedCar();
    // The landing page shows the car from afar, the garage close up.
    Glide(ui ? garageTrans.Get() : landTrans.Get());
}

// Falls back to the garage view for a number outside the list, such as -1, and for a panel without
// a pose. The range is tested before the cast, which would turn a negative number into a huge
// index.
void UIGaragePage::GlideToPanel(std::int32_t panel) {
    const bool known = panel >= 0 && panel < static_cast<std::int32_t>(panelTrans.size());
    const engine::SceneObject* pose =
        known ? panelTrans[static_cast<std::size_t>(panel)].Get() : nullptr;
    Glide(pose ? pose : garageTrans.Get());
}

void UIGaragePage::Glide(const engine::SceneObject* pose) {
    if (GarageCamera* cam = garageCam.Get(); cam && pose)
        cam->GlideTo(*pose, kGlideTime);
}

// Unlike MoveLeftRightGarage this does not write CAR_NUMBER, so the choice is not remembered for
// the next start.
void UIGaragePage::SetCurrCarID(std::int32_t value) {
    _carID = value;
    ChangeSelectedCar();
}

void UIGaragePage::MoveLeftRightGarage(bool isNext) {
    Click();
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const std::int32_t count = race ? race->CarCount() : 0;
    if (count <= 0)
        return;
    // Wraps at both ends. With 5 cars, next from 4 gives 5 % 5 = 0, and previous from 0 gives (0 +
    // 5 - 1) % 5 = 4; adding count first keeps the number from going negative.
    _carID = isNext ? (_carID + 1) % count : (_carID + count - 1) % count;
    ChangeSelectedCar();
    // The number is stored even for a car not owned; OnStart tests ownership when it reads it.
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>())
        store->SetInt(CAR_NUMBER, _carID);
}

void UIGaragePage::ChangeSelectedCar() {
    RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    // Without a front end a default MenuCar stands in, so the labels still get a text.
    const MenuCar car = race ? race->Car(_carID) : MenuCar{};
    if (engine::Text* name = carNameText.Get())
        name->SetText(car.name.empty() ? std::string("No car") : car.name);
    if (engine::Text* price = priceTxt.Get()) {
        std::string text;
        if (car.owned)
            text = "Owned";
        else
            text.append(GameUtils::GetValueFormated(car.cost)).append(" coins");
        price->SetText(text);
    }
    // The stats show for every car (a player compares before buying); the plus buttons
    // and the looks only for one owned.
    if (CarCustomizeManager* custom = carCustomize.Get())
        custom->Refresh();
    Show(purchaseUI.Get(), !car.owned);
    for (const auto& button : raceButtons)
        Show(button.Get(), car.owned);
    // Only a car the player owns is raced; paging past others keeps the last owned one.
    if (car.owned && race)
        race->SetSelectedCar(_carID);
    // With no customize manager on the page, the look is read from the player's record; a car
    // without a record shows index 0 for all three.
    if (!carCustomize.Get()) {
        const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
        const auto record = profile.CarList().find(car.id);
        if (record == profile.CarList().end())
            ShowLook(0, 0, 0);
        else
            ShowLook(record->second.GetCurrentItemByIndex(CustomiztionType::Color),
                     record->second.GetCurrentItemByIndex(CustomiztionType::Sticker),
                     record->second.GetCurrentItemByIndex(CustomiztionType::Rim));
    }
}

void UIGaragePage::OnClickBuy() {
    Click();
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    if (!race)
        return;
    const MenuCar car = race->Car(_carID);
    // start is the record the player receives, so a car without one cannot be bought and nothing
    // is charged.
    if (car.owned || !car.start)
        return;
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (!profile.CanAfford(static_cast<float>(car.cost))) {
        // A player short of coins is shown where to get more.
        if (UIManager* ui = UIManager::FindInstance())
            ui->ShowPurchaseScreen();
        return;
    }
    // The charge comes first so that the save inside UpdateValues includes it. ChangeSelectedCar
    // then reads the car again, which brings the buttons and the race selection up to date.
    profile.BuyItem(car.cost);
    profile.UpdateValues(*car.start); // marks it owned and saves the whole profile
    if (UIManager* ui = UIManager::FindInstance())
        ui->UpdateCoinsCount();
    ChangeSelectedCar();
}

void UIGaragePage::ShowLook(std::int32_t colour, std::int32_t sticker, std::int32_t rim) {
    if (CarCustomizeManager* custom = carCustomize.Get())
        if (CarPreview* preview = custom->Preview(_carID))
            preview->ShowLook(colour, sticker, rim);
    if (engine::Text* look = lookText.Get()) {
        std::string text = "Colour ";
        // Indexes count from 0 and the text from 1. The escaped bytes are a middle dot in UTF-8;
        // the space after them matters, because a hex digit there would be read as part of the
        // escape.
        text.append(std::to_string(colour + 1))
            .append("  \xc2\xb7  Sticker ")
            .append(std::to_string(sticker + 1))
            .append("  \xc2\xb7  Rim ")
            .append(std::to_string(rim + 1));
        look->SetText(text);
    }
}

void UIGaragePage::OnClickBackBtn() {
    Click();
    UIManager::Instance()->ShowPage(UIScreens::FirstLand);
}

// panelTrans is looked up by the number given to GlideToPanel, so the order of its entries
// matters.
void UIGaragePage::Describe(engine::TypeBuilder& b) {
    b.Field<&UIGaragePage::UICanvas>("UICanvas");
    b.Field<&UIGaragePage::carNameText>("carNameText");
    b.Field<&UIGaragePage::priceTxt>("priceTxt");
    b.Field<&UIGaragePage::purchaseUI>("purchaseUI");
    b.Field<&UIGaragePage::raceButtons>("raceButtons");
    b.Field<&UIGaragePage::carCustomize>("carCustomize");
    b.Field<&UIGaragePage::showroom>("showroom");
    b.Field<&UIGaragePage::garageCam>("garageCam");
    b.Field<&UIGaragePage::landTrans>("landTrans");
    b.Field<&UIGaragePage::garageTrans>("garageTrans");
    b.Field<&UIGaragePage::panelTrans>("panelTrans");
    b.Field<&UIGaragePage::lookText>("lookText");
    b.Message<&UIGaragePage::OnClickNext>("OnClickNext");
    b.Message<&UIGaragePage::OnClickPrevious>("OnClickPrevious");
    b.Message<&UIGaragePage::OnClickBuy>("OnClickBuy");
    b.Message<&UIGaragePage::OnClickBackBtn>("OnClickBackBtn");
}

} // namespace game
