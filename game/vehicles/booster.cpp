/*
 * Sells one booster for the profile's coins and keeps its shop item in step. Enabling the
 * component rewrites the price label, mark and button; a purchase takes the coins, saves the
 * profile, then refreshes only mark and button.
 */
#include "game/vehicles/booster.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"

#include <string>

namespace game {

void Booster::Describe(engine::TypeBuilder& b) {
    b.Field<&Booster::type>("type");
    b.Field<&Booster::equipped>("equipped");
    b.Field<&Booster::price>("price");
    b.Field<&Booster::buyBtn>("buyBtn");
    b.Field<&Booster::ButtonPriceTf>("ButtonPriceTf");
    b.Field<&Booster::iconImage>("iconImage");
    b.Field<&Booster::purchasedImg>("purchasedImg");
    b.Message<&Booster::UpdatePurchaseStatus>("UpdatePurchaseStatus");
    b.Message<&Booster::InitBooster>("InitBooster");
    b.Message<&Booster::BuyBooster>("BuyBooster");
}

void Booster::OnEnable() {
    InitBooster();
}

void Booster::UpdatePurchaseStatus() {
    // Each reference is tested by itself, so a missing mark still lets the button switch.
    if (engine::SceneObject* mark = purchasedImg.Get())
        mark->SetActive(equipped);
    if (engine::SceneObject* button = buyBtn.Get())
        button->SetActive(!equipped);
}

void Booster::InitBooster() {
    if (engine::Text* label = ButtonPriceTf.Get())
        label->SetText(std::to_string(price));
    UpdatePurchaseStatus();
}

bool Booster::TryBuy() {
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // A balance equal to the price is enough: 250 coins at price 250 leave 0. A negative price is
    // refused, as subtracting it would add coins.
    if (equipped || price < 0 || profile.Coins() < price)
        return false;
    profile.SetCoins(profile.Coins() - price);
    profile.SaveGameData();
    equipped = true;
    UpdatePurchaseStatus();
    return true;
}

} // namespace game
