#include "game/stunt/my_ui.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/text.hpp"
#include "game/stunt/stunt_manager.hpp"

#include <string>

namespace game {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(shown);
}

MyUI* MyUI::Instance() {
    if (MyUI* live = instance_.Get())
        return live;
    engine::Engine* engine = engine::Engine::Current();
    MyUI* found = engine ? engine->FindComponent<MyUI>() : nullptr;
    instance_ = found;
    return found;
}

void MyUI::OnCreate() {
    // At creation, not at start: the level controller hands over the vehicle while the
    // scene is still being enabled.
    instance_ = this;
}

void MyUI::OnDestroy() {
    if (instance_.Get() == this)
        instance_ = nullptr;
}

void MyUI::ControllerOff() {
    isStarted = false;
    for (const auto& c : controller)
        SetShown(c, false);
}

void MyUI::ControllerON() {
    isStarted = true;
    for (const auto& c : controller)
        SetShown(c, true);
}

void MyUI::ShowCount() {
    engine::SceneObject* button = nitroObj.Get();
    if (!button || button->GetTransform().ChildCount() < 5)
        return;
    if (auto* text = button->GetTransform().Child(4).FindComponent<engine::Text>())
        text->text = std::to_string(nitroCounter);
}

void MyUI::setText() {
    nitroCounter = kStartShots;
    ShowCount();
}

void MyUI::setText2() {
    ++nitroCounter;
    ShowCount();
    SetShown(nitroObj, true);
}

void MyUI::CalculateDistance() {
    const engine::SceneObject* car = CurrentCar.Get();
    const engine::SceneObject* end = LatStayingPoint.Get();
    if (!car || !end)
        return;
    const engine::Transform& t = car->GetTransform();
    const engine::Vector3 from =
        t.ChildCount() > 0 ? t.Child(0).GetTransform().Position() : t.Position();
    distance = engine::Vector3::Distance(from, end->GetTransform().Position());
}

void MyUI::ShowPauesePop() {
    SetShown(nitroObj, false);
    SetShown(PausePanel, true);
}

void MyUI::Resume() {
    GetEngine().GetTime().SetTimeScale(1.0f);
    SetShown(nitroObj, true);
    SetShown(PausePanel, false);
}

void MyUI::ShowLevelFail() {
    SetShown(FailedPanel, true);
}

void MyUI::ShowLevelCompleted() {
    SetShown(nitroObj, false);
    SetShown(CompletedPanel, true);
}

bool MyUI::NitroClick() {
    if (nitroCounter < 1 || isNitro2)
        return false;
    if (StuntManager* level = StuntManager::Instance())
        level->NitroClick();
    isNitro = true;
    isNitro2 = true;
    --nitroCounter;
    ShowCount();
    if (nitroCounter < 1)
        SetShown(nitroObj, false);
    StartRoutine(nitrowait());
    return true;
}

engine::Routine MyUI::nitrowait() {
    co_await engine::WaitSeconds{kBurnSeconds};
    isNitro = false;
    co_await engine::WaitSeconds{kRefillSeconds};
    co_await engine::WaitSeconds{kCoolSeconds};
    isNitro2 = false;
}

void MyUI::Describe(engine::TypeBuilder& b) {
    b.Field<&MyUI::LLevelNumber>("LLevelNumber")
        .Field<&MyUI::controller>("controller")
        .Field<&MyUI::timerObj>("timerObj")
        .Field<&MyUI::PausePanel>("PausePanel")
        .Field<&MyUI::FailedPanel>("FailedPanel")
        .Field<&MyUI::CompletedPanel>("CompletedPanel")
        .Field<&MyUI::nitroObj>("nitroObj")
        .Field<&MyUI::Numbers>("Numbers");
    b.Message<&MyUI::ControllerOff>("ControllerOff")
        .Message<&MyUI::ControllerON>("ControllerON")
        .Message<&MyUI::Resume>("Resume");
}

} // namespace game
