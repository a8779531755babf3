#pragma once
// The garage: the car catalogue one car at a time, its price or owned state and its five
// stat levels, and the ways on to a race (the world map, the online map, the stunt levels).

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

class UIGaragePage : public engine::Behaviour {
public:
    static constexpr const char* CAR_NUMBER = "CarNumber";
    /// Titles of the stat rows, by stat index.
    static constexpr const char* playerData[5] = {"Acceleration", "Max Speed", "Brake", "Nitro",
                                                  "Grip"};

    // --- set in the scene ---
    /// The garage's controls.
    engine::Ref<engine::SceneObject> UICanvas;
    engine::Ref<engine::Text> carNameText;
    engine::Ref<engine::Text> priceTxt;
    /// One per stat: its "4 / 10" label and its fill bar.
    std::vector<engine::Ref<engine::Text>> statTexts;
    std::vector<engine::Ref<engine::Image>> statBars;

    std::int32_t CurrCarID() const { return _carID; }
    void SetCurrCarID(std::int32_t value);
    /// Shows the page (with its controls when `ui`), or hides it when `state` is false.
    void SetActive(bool ui, bool state);
    /// Next or previous car, wrapping at both ends.
    void MoveLeftRightGarage(bool isNext);
    void OnClickNext() { MoveLeftRightGarage(true); }
    void OnClickPrevious() { MoveLeftRightGarage(false); }
    void ChangeSelectedCar();
    void OnClickBackBtn();

    static void Describe(engine::TypeBuilder& b);

private:
    std::int32_t _carID = 0;
};

} // namespace game
