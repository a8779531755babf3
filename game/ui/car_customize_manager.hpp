#pragma once
// The garage's customisation side: the stat rows, the colour, sticker and rim panels with
// their items, and the panel that sells an item not owned yet.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/data/car_id.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

class CarPreview;
class CustomPanel;
class UICarUpgradeItem;

/// A colour, sticker set or rim of the panels. Its number is its position among its
/// siblings.
class UICarCustomizeItem : public engine::Behaviour {
public:
    CustomiztionType customiztionType = CustomiztionType::Color;
    engine::Ref<engine::Image> ImgCustomize;
    /// The lock badge: shown while the item is not owned.
    engine::Ref<engine::Image> buyIcon;
    engine::Ref<engine::SceneObject> selectIcon;

    std::int32_t Id() const;
    bool Owned() const { return _owned; }
    void SetOwned(bool owned);
    void SetSelected(bool selected);
    void SetColorValue(engine::Color clr, bool owned, bool selected);
    void SetItemImage(const engine::AssetRef<engine::Sprite>& sp, bool owned, bool selected);
    void OnClick();

    static void Describe(engine::TypeBuilder& b);

private:
    bool _owned = false;
};

class CarCustomizeManager : public engine::Behaviour {
public:
    /// Coins per position of an item, by kind (colour, sticker, rim).
    static constexpr std::array<std::int32_t, 3> CUST_PRICE = {100, 100, 200};
    /// `custPanel` when no customisation panel is open.
    static constexpr std::int32_t kNoPanel = -2;

    // --- set in the scene ---
    std::vector<engine::Ref<UICarUpgradeItem>> upgrades;
    /// The object holding every car's preview, in car order.
    engine::Ref<engine::SceneObject> previewParent;
    /// The upgrade panel, then the colour, sticker and rim panels.
    std::vector<engine::Ref<CustomPanel>> customPanels;
    /// The items of each kind, in panel order.
    std::vector<engine::Ref<UICarCustomizeItem>> colorItems;
    std::vector<engine::Ref<UICarCustomizeItem>> stickerItems;
    std::vector<engine::Ref<UICarCustomizeItem>> rimItems;
    /// The panel that sells the chosen item, and the buttons it replaces.
    engine::Ref<engine::SceneObject> purchaseUI;
    engine::Ref<engine::SceneObject> backBtn;
    engine::Ref<engine::Text> custCostText;
    /// The tabs of the looks, shown for an owned car.
    engine::Ref<engine::SceneObject> customTabs;
    std::vector<engine::AssetRef<engine::Sprite>> upgradeIcon;
    /// The buy badge by owned (0 not owned, 1 owned).
    std::vector<engine::AssetRef<engine::Sprite>> spCust;

    /// Shows the selected car's stat levels, closes the customisation panels and puts the
    /// preview back to the car's chosen look.
    void Refresh();
    bool PurchaseBtn() const { return purchaseShown_; }
    void SetPurchaseBtn(bool value);
    /// Opens panel `id` (0 upgrades, 1 colours, 2 stickers, 3 rims); the items show what the
    /// car owns and wears. A negative id closes them all.
    void ShowCustomizationUI(std::int32_t id);
    void RemoveUnownedCustomizations();
    UICarCustomizeItem* SelectedItem() const;
    void SetSelectedItem(UICarCustomizeItem* item);
    std::int32_t CustPanel() const { return custPanel; }
    /// An item was pressed: previewed; worn at once when owned, else offered for sale.
    void HandleCustomization(UICarCustomizeItem* custItem);
    /// The price of the selected item (its position times its kind's price).
    std::int32_t GetItemCost() const;
    static std::int32_t ItemCost(CustomiztionType type, std::int32_t id);
    void OnClickPurchaseCustomization();
    void EquipCustomization();
    void BackFromPurchaseUI();
    void SetActive(bool v);
    /// The preview of car `index` (null outside the catalogue or without one).
    CarPreview* Preview(std::int32_t index) const;
    /// The previews under `previewParent`, index = car id.
    std::vector<engine::Ref<CarPreview>> carPreviews;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;

private:
    CarID SelectedCarId() const;
    void FillItems(CustomiztionType type);
    /// The garage preview in the car's chosen look, or with the selected item on.
    void ShowPreview();
    std::vector<engine::Ref<UICarCustomizeItem>>& ItemsOf(CustomiztionType type);

    std::array<engine::Ref<UICarCustomizeItem>, 3> _selectedItem;
    std::int32_t custPanel = kNoPanel;
    bool purchaseShown_ = false;
};

} // namespace game
