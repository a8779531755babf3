#pragma once
// The garage: the car catalogue one car at a time, buying the car shown, its stat upgrades
// and looks (through the customisation manager), and the ways on to a race (the world map,
// the online map, the stunt levels) for a car the player owns.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

class CarCustomizeManager;
class GarageCamera;

class UIGaragePage : public engine::Behaviour {
public:
    /// Store key of the car shown last (the stunt levels read it; the garage opens on it).
    static constexpr const char* CAR_NUMBER = "CarNumber";

    // --- set in the scene ---
    /// The garage's controls.
    engine::Ref<engine::SceneObject> UICanvas;
    engine::Ref<engine::Text> carNameText;
    engine::Ref<engine::Text> priceTxt;
    /// The buy-car panel, shown for a car not owned.
    engine::Ref<engine::SceneObject> purchaseUI;
    /// The race buttons, shown for an owned car.
    std::vector<engine::Ref<engine::SceneObject>> raceButtons;
    engine::Ref<CarCustomizeManager> carCustomize;
    /// The lit showroom with the car previews, shown while this page is.
    engine::Ref<engine::SceneObject> showroom;
    /// The showroom's camera, and its poses: the landing view, the garage view, and one per
    /// customisation panel (stats, colours, stickers, rims).
    engine::Ref<GarageCamera> garageCam;
    engine::Ref<engine::SceneObject> landTrans;
    engine::Ref<engine::SceneObject> garageTrans;
    std::vector<engine::Ref<engine::SceneObject>> panelTrans;
    /// What the car wears: "Colour 3 · Sticker 1 · Rim 2".
    engine::Ref<engine::Text> lookText;

    std::int32_t CurrCarID() const { return _carID; }
    void SetCurrCarID(std::int32_t value);
    /// Shows the page (with its controls when `ui`), or hides it when `state` is false.
    void SetActive(bool ui, bool state);
    /// Next or previous car, wrapping at both ends.
    void MoveLeftRightGarage(bool isNext);
    void OnClickNext() { MoveLeftRightGarage(true); }
    void OnClickPrevious() { MoveLeftRightGarage(false); }
    void ChangeSelectedCar();
    /// Buys the car shown when the wallet holds its price; short of coins, the purchase
    /// popup.
    void OnClickBuy();
    void OnClickBackBtn();
    /// The car shown in colour `colour`, sticker set `sticker` and rim `rim`.
    void ShowLook(std::int32_t colour, std::int32_t sticker, std::int32_t rim);
    /// The camera glides to the view of customisation panel `panel` (the garage view for
    /// none).
    void GlideToPanel(std::int32_t panel);

    /// How long the camera takes from one view to another, seconds.
    static constexpr float kGlideTime = 0.5f;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Glide(const engine::SceneObject* pose);

    std::int32_t _carID = 0;
};

} // namespace game
