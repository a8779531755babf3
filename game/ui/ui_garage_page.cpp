#include "game/ui/ui_garage_page.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"

#include <cstddef>
#include <string>

namespace game {

void UIGaragePage::SetActive(bool ui, bool state) {
    Object().SetActive(state);
    if (!state)
        return;
    if (engine::SceneObject* controls = UICanvas.Get())
        controls->SetActive(ui);
    ChangeSelectedCar();
}

void UIGaragePage::SetCurrCarID(std::int32_t value) {
    _carID = value;
    ChangeSelectedCar();
}

void UIGaragePage::MoveLeftRightGarage(bool isNext) {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const std::int32_t count = race ? race->CarCount() : 0;
    if (count <= 0)
        return;
    _carID = isNext ? (_carID + 1) % count : (_carID + count - 1) % count;
    ChangeSelectedCar();
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>())
        store->SetInt(CAR_NUMBER, _carID);
}

void UIGaragePage::ChangeSelectedCar() {
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const MenuCar car = race ? race->Car(_carID) : MenuCar{};
    if (engine::Text* name = carNameText.Get())
        name->SetText(car.name.empty() ? std::string("No car") : car.name);
    if (engine::Text* price = priceTxt.Get()) {
        std::string text;
        if (car.owned)
            text = "Owned";
        else
            text.append(FormatCount(car.cost)).append(" coins");
        price->SetText(text);
    }
    for (std::size_t i = 0; i < car.levels.size(); ++i) {
        const std::int32_t max = car.maxima[i] > 0 ? car.maxima[i] : 10;
        if (i < statTexts.size())
            if (engine::Text* label = statTexts[i].Get()) {
                std::string text = playerData[i];
                text.append("  ")
                    .append(std::to_string(car.levels[i]))
                    .append(" / ")
                    .append(std::to_string(max));
                label->SetText(text);
            }
        if (i < statBars.size())
            if (engine::Image* bar = statBars[i].Get())
                bar->SetFillAmount(static_cast<float>(car.levels[i]) / static_cast<float>(max));
    }
}

void UIGaragePage::OnClickBackBtn() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
    UIManager::Instance()->ShowPage(UIScreens::FirstLand);
}

void UIGaragePage::Describe(engine::TypeBuilder& b) {
    b.Field<&UIGaragePage::UICanvas>("UICanvas");
    b.Field<&UIGaragePage::carNameText>("carNameText");
    b.Field<&UIGaragePage::priceTxt>("priceTxt");
    b.Field<&UIGaragePage::statTexts>("statTexts");
    b.Field<&UIGaragePage::statBars>("statBars");
    b.Message<&UIGaragePage::OnClickNext>("OnClickNext");
    b.Message<&UIGaragePage::OnClickPrevious>("OnClickPrevious");
    b.Message<&UIGaragePage::OnClickBackBtn>("OnClickBackBtn");
}

} // namespace game
