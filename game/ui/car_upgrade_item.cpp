/*
 * Shows one stat of a car as a row with a level bar and sells further levels for coins.
 * SetProgress fills a row from outside; SetCurrentProgress does the redrawing, both there and
 * after a purchase. IncrementValue checks ownership and the maximum, then the coins, and only then
 * pays, raises the level and saves. A row's place among its siblings picks both its title and the
 * stat index written to the profile.
 */
#include "game/ui/car_upgrade_item.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/ui/ui_manager.hpp"

#include <algorithm>
#include <string>

namespace game {

namespace {

// Positions past the fifth are held at 4, so a row at index 7 reads "Grip" instead of running off
// the table.
const char* TitleAt(const engine::SceneObject& object) {
    const std::size_t i = std::min<std::size_t>(object.GetTransform().SiblingIndex(), 4);
    return UICarUpgradeItem::playerData[i];
}

} // namespace

void UILinkCarUpgradeItem::OnCreate() {
    if (engine::Text* title = titleTxt.Get())
        title->SetText(TitleAt(Object()));
}

void UILinkCarUpgradeItem::Describe(engine::TypeBuilder& b) {
    b.Field<&UILinkCarUpgradeItem::titleTxt>("titleTxt");
    b.Field<&UILinkCarUpgradeItem::progressBar>("progressBar");
}

void UICarUpgradeItem::OnCreate() {
    _id =
        static_cast<std::int32_t>(std::min<std::size_t>(Object().GetTransform().SiblingIndex(), 4));
    if (engine::Text* title = titleTxt.Get())
        title->SetText(TitleAt(Object()));
}

void UICarUpgradeItem::SetCurrentProgress(std::int32_t value) {
    _currProgress = value;
    if (UILinkCarUpgradeItem* link = moreData.Get())
        if (engine::Image* bar = link->progressBar.Get())
            bar->SetFillAmount(std::clamp(static_cast<float>(value) / kBarLevels, 0.0f, 1.0f));
    // The label says what the plus button charges.
    if (engine::Text* cost = costText.Get()) {
        std::string text = "+ ";
        cost->SetText(text.append(GameUtils::GetValueFormated(BASE_COST)));
    }
    const bool maxed = value >= max_progress;
    if (engine::SceneObject* more = addMore.Get())
        more->SetActive(!maxed && _owned);
    if (engine::SceneObject* max = maxText.Get())
        max->SetActive(maxed);
}

void UICarUpgradeItem::SetProgress(std::int32_t value, std::int32_t max, bool owned,
                                   const engine::AssetRef<engine::Sprite>& sp) {
    // The maximum and the ownership go first: SetCurrentProgress reads both to choose between the
    // plus button and the "MAX" label.
    max_progress = max;
    _owned = owned;
    SetCurrentProgress(value);
    if (engine::Image* icon = iconImg.Get(); icon && sp)
        icon->SetSprite(sp);
}

void UICarUpgradeItem::IncrementValue() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
    // A row not yet filled by SetProgress is unowned with a maximum of 0, so a press only makes
    // the click sound.
    if (!_owned || _currProgress >= max_progress)
        return;
    UIManager* ui = UIManager::FindInstance();
    const UIGaragePage* garage = ui ? ui->garagePage.Get() : nullptr;
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    if (!garage || !race)
        return;
    const CarID car = race->Car(garage->CurrCarID()).id;
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (!profile.CanAfford(static_cast<float>(BASE_COST))) {
        ui->ShowPurchaseScreen();
        return;
    }
    profile.BuyItem(BASE_COST);
    SetCurrentProgress(_currProgress + 1);
    // SetCurrentProgress has already raised _currProgress, so a purchase at level 3 stores 4.
    profile.SetCarUpgradeValue(car, _id, _currProgress);
    // The coins and the level go to the store together: a crash cannot keep one without
    // the other.
    profile.SaveGameData();
}

void UICarUpgradeItem::Describe(engine::TypeBuilder& b) {
    b.Field<&UICarUpgradeItem::titleTxt>("titleTxt");
    b.Field<&UICarUpgradeItem::costText>("costText");
    b.Field<&UICarUpgradeItem::iconImg>("iconImg");
    b.Field<&UICarUpgradeItem::maxText>("maxText");
    b.Field<&UICarUpgradeItem::addMore>("addMore");
    b.Field<&UICarUpgradeItem::moreData>("moreData");
    b.Message<&UICarUpgradeItem::IncrementValue>("IncrementValue");
}

} // namespace game
