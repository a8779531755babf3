/*
 * Runs the garage screen where a car's colours, stickers and rims are tried on, bought and
 * equipped, and shows its upgrade rows. Refresh sets the screen up for the car the garage shows,
 * and ShowCustomizationUI opens one panel and fills its items from the saved profile. A pressed
 * item finds the manager above it in the scene and goes through HandleCustomization, which either
 * equips it or offers it for sale. custPanel and the matching slot of _selectedItem hold the
 * current choice, and SelectedItem, the pricing, purchase and preview code all read them, so both
 * must be set before those run.
 */
#include "game/ui/car_customize_manager.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/data/car_customizations.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/car_preview.hpp"
#include "game/ui/car_upgrade_item.hpp"
#include "game/ui/custom_panel.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/ui/ui_manager.hpp"

#include <cstddef>

namespace game {

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
}

// Null while there is no UI manager or its page is unset, so callers check the result before use.
UIGaragePage* Garage() {
    UIManager* ui = UIManager::FindInstance();
    return ui ? ui->garagePage.Get() : nullptr;
}

CarCustomizeManager* ManagerAbove(const engine::SceneObject& object) {
    return object.FindComponentAbove<CarCustomizeManager>(true);
}

} // namespace

// --- UICarCustomizeItem ---

std::int32_t UICarCustomizeItem::Id() const {
    // The id is the item's place among its siblings, and both the price and the profile's
    // ownership records go by it. Reordering the items in the scene therefore changes what each
    // one costs and which saved unlock it stands for.
    return static_cast<std::int32_t>(Object().GetTransform().SiblingIndex());
}

// Entry 0 of spCust is the badge for an item still to buy, entry 1 the one for an owned item.
// Without a manager or that sprite, the badge is simply shown for unowned items and hidden for
// owned ones.
void UICarCustomizeItem::SetOwned(bool owned) {
    _owned = owned;
    CarCustomizeManager* manager = ManagerAbove(Object());
    const std::size_t index = owned ? 1 : 0;
    if (engine::Image* badge = buyIcon.Get()) {
        if (manager && index < manager->spCust.size() && manager->spCust[index])
            badge->SetSprite(manager->spCust[index]);
        else
            badge->Object().SetActive(!owned);
    }
}

void UICarCustomizeItem::SetSelected(bool selected) {
    if (engine::SceneObject* mark = selectIcon.Get())
        mark->SetActive(selected);
}

void UICarCustomizeItem::SetColorValue(engine::Color clr, bool owned, bool selected) {
    if (engine::Image* image = ImgCustomize.Get())
        image->SetColor(clr);
    SetOwned(owned);
    SetSelected(selected);
}

void UICarCustomizeItem::SetItemImage(const engine::AssetRef<engine::Sprite>& sp, bool owned,
                                      bool selected) {
    // A null sprite leaves the picture as it is; FillItems relies on this for stickers and rims,
    // whose pictures it does not supply.
    if (engine::Image* image = ImgCustomize.Get(); image && sp)
        image->SetSprite(sp);
    SetOwned(owned);
    SetSelected(selected);
}

void UICarCustomizeItem::OnClick() {
    Click();
    if (CarCustomizeManager* manager = ManagerAbove(Object()))
        manager->HandleCustomization(this);
}

void UICarCustomizeItem::Describe(engine::TypeBuilder& b) {
    b.Field<&UICarCustomizeItem::customiztionType>("customiztionType");
    b.Field<&UICarCustomizeItem::ImgCustomize>("ImgCustomize");
    b.Field<&UICarCustomizeItem::buyIcon>("buyIcon");
    b.Field<&UICarCustomizeItem::selectIcon>("selectIcon");
    b.Message<&UICarCustomizeItem::OnClick>("OnClick");
}

// --- CarCustomizeManager ---

CarPreview* CarCustomizeManager::Preview(std::int32_t index) const {
    // The negative check comes first because the cast would turn -1 into a huge unsigned index.
    if (index < 0 || static_cast<std::size_t>(index) >= carPreviews.size())
        return nullptr;
    return carPreviews[static_cast<std::size_t>(index)].Get();
}

void CarCustomizeManager::OnCreate() {
    // Every preview under the parent, hidden ones too, in child order: index = car id.
    if (carPreviews.empty())
        if (engine::SceneObject* parent = previewParent.Get()) {
            engine::Transform& t = parent->GetTransform();
            // A child without a CarPreview still takes an entry, a null one, so the entries after
            // it keep matching their car ids.
            for (std::size_t i = 0; i < t.ChildCount(); ++i)
                carPreviews.emplace_back(t.Child(i).FindComponent<CarPreview>());
        }
    // Rows not listed in the scene are those under the upgrade panel.
    if (upgrades.empty() && !customPanels.empty())
        if (CustomPanel* panel = customPanels.front().Get()) {
            // The order found here matters: Refresh uses a row's index as the stat number and as
            // its index into upgradeIcon.
            std::vector<UICarUpgradeItem*> rows;
            panel->Object().FindComponentsBelow<UICarUpgradeItem>(rows, true);
            for (UICarUpgradeItem* row : rows)
                upgrades.emplace_back(row);
        }
}

// Translates the garage's car index into the id the profile is keyed by. Gives CarID::None when
// the page or the race front end is absent.
CarID CarCustomizeManager::SelectedCarId() const {
    const UIGaragePage* garage = Garage();
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    return garage && race ? race->Car(garage->CurrCarID()).id : CarID::None;
}

std::vector<engine::Ref<UICarCustomizeItem>>& CarCustomizeManager::ItemsOf(CustomiztionType type) {
    switch (type) {
    case CustomiztionType::Sticker:
        return stickerItems;
    case CustomiztionType::Rim:
        return rimItems;
    default:
        return colorItems;
    }
}

// Run this when the car shown changes: it rereads levels and ownership, drops the choices made for
// the previous car and returns to the first panel.
void CarCustomizeManager::Refresh() {
    const UIGaragePage* garage = Garage();
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const MenuCar car = garage && race ? race->Car(garage->CurrCarID()) : MenuCar{};
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // The profile is asked for levels just for cars it lists; for others the rows show level 0 of
    // 0.
    const bool known = profile.CarList().count(car.id) != 0;
    for (std::size_t i = 0; i < upgrades.size(); ++i)
        if (UICarUpgradeItem* row = upgrades[i].Get()) {
            const auto stat = static_cast<std::int32_t>(i);
            const std::int32_t level = known ? profile.GetCarUpgradeValue(car.id, stat) : 0;
            const std::int32_t max = known ? profile.GetMaxValue(car.id, stat) : 0;
            row->SetProgress(level, max, car.owned,
                             i < upgradeIcon.size() ? upgradeIcon[i] : nullptr);
        }
    if (engine::SceneObject* tabs = customTabs.Get())
        tabs->SetActive(car.owned);
    // Cleared before ShowCustomizationUI, whose preview would otherwise read a choice made on
    // another car.
    for (auto& slot : _selectedItem)
        slot = nullptr;
    // Only the car shown stands on the turntable.
    for (std::size_t i = 0; i < carPreviews.size(); ++i)
        if (CarPreview* preview = carPreviews[i].Get())
            preview->SetActive(garage && static_cast<std::int32_t>(i) == garage->CurrCarID());
    ShowCustomizationUI(-1);
    SetPurchaseBtn(false);
}

// The purchase panel and the back button exclude each other: showing one hides the other.
void CarCustomizeManager::SetPurchaseBtn(bool value) {
    purchaseShown_ = value;
    if (engine::SceneObject* panel = purchaseUI.Get())
        panel->SetActive(value);
    if (engine::SceneObject* back = backBtn.Get())
        back->SetActive(!value);
}

// Sets the ownership badge and the selection mark of each item in one list from the profile. For a
// car the profile does not list, it returns early and the items keep their former look.
void CarCustomizeManager::FillItems(CustomiztionType type) {
    const CarID car = SelectedCarId();
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (profile.CarList().count(car) == 0)
        return;
    const std::int32_t worn = profile.GetPlayerData(car).GetCurrentItemByIndex(type);
    for (const auto& ref : ItemsOf(type))
        if (UICarCustomizeItem* item = ref.Get()) {
            const std::int32_t id = item->Id();
            // The first item of each list is free: the car comes with it.
            const bool owned = id == 0 || profile.GetCustomizationStatus(car, type, id);
            if (type == CustomiztionType::Color)
                item->SetColorValue(CarPaint(car, id), owned, id == worn);
            else
                item->SetItemImage(nullptr, owned, id == worn);
        }
}

// Panel 0 is the upgrade panel, so customization type n sits on panel n + 1. For example, id 2
// shows customPanels[2] and sets custPanel to 1, which picks slot 1 and type 1. Id 0 gives
// custPanel -1, meaning no type is open. A negative id also shows panel 0 but skips the clean-up
// of unowned choices.
void CarCustomizeManager::ShowCustomizationUI(std::int32_t id) {
    if (id >= 0)
        RemoveUnownedCustomizations();
    custPanel = id < 0 ? kNoPanel : id - 1;
    for (std::size_t i = 0; i < customPanels.size(); ++i)
        if (CustomPanel* panel = customPanels[i].Get())
            panel->SetActive(static_cast<std::int32_t>(i) == (id < 0 ? 0 : id));
    if (custPanel >= 0 && custPanel < 3) {
        // With the slot empty, the marks FillItems sets and the preview below both start from what
        // the car wears.
        _selectedItem[static_cast<std::size_t>(custPanel)] = nullptr;
        FillItems(static_cast<CustomiztionType>(custPanel));
    }
    SetPurchaseBtn(false);
    ShowPreview();
    if (UIGaragePage* garage = Garage())
        garage->GlideToPanel(id);
}

// Ends any try-on: choices not owned lose their mark and their slot, while owned ones stay
// selected.
void CarCustomizeManager::RemoveUnownedCustomizations() {
    for (auto& slot : _selectedItem)
        if (UICarCustomizeItem* item = slot.Get(); item && !item->Owned()) {
            item->SetSelected(false);
            slot = nullptr;
        }
    SetPurchaseBtn(false);
}

UICarCustomizeItem* CarCustomizeManager::SelectedItem() const {
    if (custPanel < 0 || custPanel >= 3)
        return nullptr;
    return _selectedItem[static_cast<std::size_t>(custPanel)].Get();
}

// Needs custPanel to be the item's own type already, since it picks both the list whose marks
// change and the slot that is filled.
void CarCustomizeManager::SetSelectedItem(UICarCustomizeItem* item) {
    if (custPanel < 0 || custPanel >= 3)
        return;
    // The mark moves from whatever the panel showed as chosen to the new item.
    for (const auto& ref : ItemsOf(static_cast<CustomiztionType>(custPanel)))
        if (UICarCustomizeItem* other = ref.Get())
            other->SetSelected(other == item);
    _selectedItem[static_cast<std::size_t>(custPanel)] = item;
}

void CarCustomizeManager::HandleCustomization(UICarCustomizeItem* custItem) {
    if (!custItem)
        return;
    // An item pressed while its panel is not the open one opens it.
    const auto kind = static_cast<std::int32_t>(custItem->customiztionType);
    // Opening the panel must come before the selection, because ShowCustomizationUI empties the
    // slot and refreshes each item's owned flag, which is read below. An item of type 2 opens
    // panel 3.
    if (custPanel != kind)
        ShowCustomizationUI(kind + 1);
    SetSelectedItem(custItem);
    SetPurchaseBtn(false);
    if (custItem->Owned()) {
        EquipCustomization();
    } else {
        SetPurchaseBtn(true);
        if (engine::Text* cost = custCostText.Get())
            cost->SetText(GameUtils::GetValueFormated(GetItemCost()));
    }
    ShowPreview();
}

// The price rises evenly with the position in the list: item 0 costs nothing and item 3 costs
// three times its type's entry in CUST_PRICE. An unknown type or a negative id also gives 0.
std::int32_t CarCustomizeManager::ItemCost(CustomiztionType type, std::int32_t id) {
    const auto kind = static_cast<std::size_t>(type);
    if (kind >= CUST_PRICE.size() || id < 0)
        return 0;
    return CUST_PRICE[kind] * id;
}

std::int32_t CarCustomizeManager::GetItemCost() const {
    const UICarCustomizeItem* item = SelectedItem();
    return item ? ItemCost(item->customiztionType, item->Id()) : 0;
}

// Buys the item being tried on. If the player cannot afford it, the purchase screen opens and the
// choice stays selected, so nothing is spent or unlocked.
void CarCustomizeManager::OnClickPurchaseCustomization() {
    Click();
    UICarCustomizeItem* item = SelectedItem();
    if (!item)
        return;
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    const std::int32_t cost = GetItemCost();
    if (!profile.CanAfford(static_cast<float>(cost))) {
        if (UIManager* ui = UIManager::FindInstance())
            ui->ShowPurchaseScreen();
        return;
    }
    SetPurchaseBtn(false);
    profile.BuyItem(cost);
    // Marks the item itself as owned, so a later RemoveUnownedCustomizations keeps it selected.
    item->SetOwned(true);
    profile.SetCarCustomizationValue(SelectedCarId(), item->customiztionType, item->Id(), true);
    EquipCustomization();
    // The coins reach the store with the unlock.
    profile.SaveGameData();
}

// Records the selected item as the one the car wears. Callers make sure it is owned first; with no
// selection nothing changes.
void CarCustomizeManager::EquipCustomization() {
    if (const UICarCustomizeItem* item = SelectedItem())
        PlayerDataPersistant::Instance().SetCarCurrentCustomizationValue(
            SelectedCarId(), item->customiztionType, item->Id());
}

// Starts from the items the profile says the car wears, or all zeros for an unlisted car, then
// replaces the selected type's entry. With {2, 0, 1} worn and item 4 of type 2 selected, the
// garage shows 2, 0, 4. The profile is not changed.
void CarCustomizeManager::ShowPreview() {
    UIGaragePage* garage = Garage();
    if (!garage)
        return;
    const CarID car = SelectedCarId();
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    std::array<std::int32_t, 3> look{};
    if (profile.CarList().count(car) != 0)
        for (std::size_t t = 0; t < look.size(); ++t)
            look[t] =
                profile.GetPlayerData(car).GetCurrentItemByIndex(static_cast<CustomiztionType>(t));
    // An item on offer is tried on before it is bought.
    if (const UICarCustomizeItem* item = SelectedItem())
        look[static_cast<std::size_t>(item->customiztionType)] = item->Id();
    garage->ShowLook(look[0], look[1], look[2]);
}

void CarCustomizeManager::BackFromPurchaseUI() {
    Click();
    // Must precede ShowPreview: once the unowned choice is out of its slot, the preview falls back
    // to the worn look.
    RemoveUnownedCustomizations();
    ShowPreview();
}

void CarCustomizeManager::SetActive(bool v) {
    Object().SetActive(v);
}

// carPreviews is not among these fields; OnCreate fills it from the children of previewParent.
// Item presses are not listed either, as they arrive through UICarCustomizeItem::OnClick.
void CarCustomizeManager::Describe(engine::TypeBuilder& b) {
    b.Field<&CarCustomizeManager::upgrades>("upgrades");
    b.Field<&CarCustomizeManager::previewParent>("previewParent");
    b.Field<&CarCustomizeManager::customPanels>("customPanels");
    b.Field<&CarCustomizeManager::colorItems>("colorItems");
    b.Field<&CarCustomizeManager::stickerItems>("stickerItems");
    b.Field<&CarCustomizeManager::rimItems>("rimItems");
    b.Field<&CarCustomizeManager::purchaseUI>("purchaseUI");
    b.Field<&CarCustomizeManager::backBtn>("backBtn");
    b.Field<&CarCustomizeManager::custCostText>("custCostText");
    b.Field<&CarCustomizeManager::customTabs>("customTabs");
    b.Field<&CarCustomizeManager::upgradeIcon>("upgradeIcon");
    b.Field<&CarCustomizeManager::spCust>("spCust");
    b.Message<&CarCustomizeManager::ShowCustomizationUI>("ShowCustomizationUI");
    b.Message<&CarCustomizeManager::OnClickPurchaseCustomization>("OnClickPurchaseCustomization");
    b.Message<&CarCustomizeManager::BackFromPurchaseUI>("BackFromPurchaseUI");
}

} // namespace game
