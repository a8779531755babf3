#include "game/ui/in_game_ui_page.hpp"

#include "engine/core/component_type.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/input_mode.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/ui/game_over_page.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/mini_time_trial_timer.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"
#include "game/vehicles/player_movement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {
constexpr float kMetresPerKm = 1000.0f;
}

namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(show);
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string_view value) {
    if (engine::Text* text = label.Get())
        text->SetText(value);
}

// Seven digits, zero-filled ("{0:0000000}"); longer numbers keep all their digits.
std::string SevenDigits(std::int32_t value) {
    std::string digits = std::to_string(value < 0 ? 0 : value);
    if (digits.size() < 7)
        digits.insert(0, 7 - digits.size(), '0');
    return digits;
}

TimeSource* MasterClock() {
    TimeManager* time = TimeManager::FindInstance();
    return time ? &time->MasterSource() : nullptr;
}

void ClickSound() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
}

} // namespace

bool AnswersMessage(const engine::SceneObject& object, std::string_view name) {
    const engine::MessageId id(name);
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        if (object.ComponentAt(i).Type().FindHandler(id))
            return true;
    return false;
}

RaceSession* InGameUIPage::Session() const {
    return GetEngine().GetService<RaceSession>();
}

PlayerMovement* InGameUIPage::pD() const {
    RaceSession* session = Session();
    return session ? session->CurrentCar() : nullptr;
}

// --- showing and hiding ---

void InGameUIPage::OnEnable() {
    RaceSession* session = Session();
    const GameMode mode = session ? session->RunMode() : GameMode::Single;
    if (session)
        if (engine::SceneObject* camera = session->RaceCamera())
            camera->SetActive(true);
    Show(slowmoBtn, mode != GameMode::Multi);
    gameOverPageShown = false;
    if (GameOverPage* results = gameOverPage.Get())
        results->SetActive(false);
    ActivatePausePanel(false);
    Show(wrongLaneObj, false);
    wrongLaneShown = false;
    if (MiniTimeTrialTimer* sheet = timerSheetObj.Get())
        sheet->Object().SetActive(false);
    timerSheetShown = false;
    Show(timerObj, mode == GameMode::TimeTrial);
    Show(coinsBg, mode != GameMode::FreeRide);
    // Each showing is a run of its own: its stints start from nothing.
    timeHighSpeed = 0.0f;
    timeWrongLane = 0.0f;
    if (session)
        session->OnInitGameplayTime();
    RefreshLabels();
    Show(pauseButton, mode != GameMode::Multi);
    Show(quitBtn, mode == GameMode::Multi);
    Show(multiBars, mode == GameMode::Multi);
    Setasked4Quit(false);
    ShowInputLayout();
}

void InGameUIPage::OnDisable() {
    if (RaceSession* session = Session())
        if (engine::SceneObject* camera = session->RaceCamera())
            camera->SetActive(false);
    // Nothing of this run stays up for the next showing.
    if (MiniTimeTrialTimer* sheet = timerSheetObj.Get())
        sheet->Object().SetActive(false);
    Show(highSpeedObj, false);
    Show(wrongLaneObj, false);
    pausePending_ = false;
    if (pausePanelShown || pausedByPanel_)
        ActivatePausePanel(false);
}

void InGameUIPage::ShowInputLayout() {
    ShowLayout(static_cast<std::size_t>(ReadInputMode(GetEngine())));
}

void InGameUIPage::ShowInputMode(int mode) {
    // The message carries the new layout: the store may not hold it yet.
    ShowLayout(static_cast<std::size_t>(ClampInputMode(mode)));
}

void InGameUIPage::ShowLayout(std::size_t chosen) {
    for (std::size_t i = 0; i < inputModeUI.size(); ++i)
        Show(inputModeUI[i], i == chosen);
}

// --- labels ---

void InGameUIPage::NowStartGame() {
    ++startRefreshes;
    RefreshLabels();
}

void InGameUIPage::RefreshLabels() {
    UpdateIngameCoinsText();
    prevVal = 0.0f;
    SetLabel(speedText, "0");
    RefreshDistanceAndClock();
}

void InGameUIPage::UpdateIngameCoinsText() {
    const RaceSession* session = Session();
    coinsShown_ = std::to_string(session ? session->CoinsCollected() : 0);
    SetLabel(coinsText, coinsShown_);
}

void InGameUIPage::RefreshDistanceAndClock() {
    const RaceSession* session = Session();
    SetLabel(timeText, GameUtils::MMSSFF(session ? session->GamePlayTime() : 0.0f));
    SetLabel(meterText, SevenDigits(interfaceDistance));
}

void InGameUIPage::SetNitroFill(float value) {
    nitroFill_ = value;
    if (engine::Image* bar = nitroBarIndicator.Get())
        bar->SetFillAmount(value);
}

void InGameUIPage::SetSlowmoFill(float value) {
    slowmoFill_ = value;
    if (engine::Image* bar = slowmoBar.Get())
        bar->SetFillAmount(value);
}

void InGameUIPage::IsInWrongLane(bool val) {
    wrongLaneShown = val;
    Show(wrongLaneObj, val);
}

void InGameUIPage::ShowHideOnTimerSheet(bool isPositive, bool status) {
    isPositiveTimer = isPositive;
    timerSheetShown = status;
    if (MiniTimeTrialTimer* sheet = timerSheetObj.Get())
        sheet->Object().SetActive(status);
}

// --- every frame ---

void InGameUIPage::OnFrame() {
    const engine::Input* input = GetEngine().GetService<engine::Input>();
    if (!input || gameOverPageShown)
        return;
    const bool back = input->BackPressed();
    const bool pauseKey = input->ActionPressed(engine::InputAction::Pause);
    if (!back && !pauseKey)
        return;
    if (pausePanelShown) {
        OnClickResume();
        return;
    }
    const RaceSession* session = Session();
    if (session && session->RunMode() == GameMode::Multi) {
        if (back)
            OnClickQuitMulti();
        return;
    }
    const engine::SceneObject* button = pauseButton.Get();
    const bool canPause = session && session->GameState() == GameplayStates::Racing &&
                          (!button || button->ActiveInHierarchy());
    if (canPause)
        PauseClicked();
}

void InGameUIPage::OnAfterFrame() {
    TimeSource* clock = MasterClock();
    const bool paused = clock && clock->IsPaused();
    const float dt = clock ? clock->DeltaTime() : GetEngine().GetTime().FrameDeltaTime();
    RaceSession* session = Session();
    const PlayerMovement* car = pD();

    if (car && !paused && session && (session->GamePlayStarted() || car->isStopping) &&
        car->distance > 0.0f)
        interfaceDistance = static_cast<std::int32_t>(car->distance);

    updateTimer -= dt;
    if (updateTimer < 0.0f) {
        updateTimer = kRefreshInterval;
        RefreshDistanceAndClock();
    }

    if (session && session->RunMode() == GameMode::Multi)
        RefreshRaceBars(car);

    const float speed = car ? car->Speed() : 0.0f;
    if (std::fabs(speed - prevVal) > 1.0f) {
        prevVal = speed;
        SetLabel(speedText, std::to_string(static_cast<long long>(std::ceil(speed * 3.0f))));
    }
    if (engine::SceneObject* sign = highSpeedObj.Get()) {
        const bool high = speed > kHighSpeed;
        if (sign->ActiveSelf() != high)
            sign->SetActive(high);
    }
}

void InGameUIPage::RefreshRaceBars(const PlayerMovement* car) {
    const RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
    const float length =
        race ? static_cast<float>(race->Bet(MultiModeUI::multGameMode).distance) * kMetresPerKm
             : 0.0f;
    if (!car || length <= 0.0f)
        return;
    const float player = std::max(0.0f, car->distance);
    float rival = 0.0f;
    // The rival's distance: the player's and the gap between the two cars along the road.
    if (const engine::SceneObject* other = GetEngine().FindWithTag("RivalCar"))
        rival = std::max(0.0f, player + other->GetTransform().Position().z -
                                   car->Object().GetTransform().Position().z);
    if (engine::Image* fill = playerProgress.Get())
        fill->fillAmount = std::clamp(player / length, 0.0f, 1.0f);
    if (engine::Image* fill = rivalProgress.Get())
        fill->fillAmount = std::clamp(rival / length, 0.0f, 1.0f);
}

// --- controls ---

void InGameUIPage::PauseClicked() {
    ClickSound();
    if (pausePending_ || pausePanelShown)
        return;
    pausePending_ = true;
    StartRoutine(PauseAtEndOfFrame());
}

engine::Routine InGameUIPage::PauseAtEndOfFrame() {
    co_await engine::EndOfFrame{};
    if (!pausePending_)
        co_return;
    pausePending_ = false;
    if (RaceSession* session = Session())
        session->ChangeState(GameplayStates::Paused);
    ActivatePausePanel(true);
}

void InGameUIPage::ActivatePausePanel(bool activate) {
    TimeManager* time = TimeManager::FindInstance();
    UIManager* ui = UIManager::FindInstance();
    if (activate) {
        pausePanelShown = true;
        // The pause popup is the screen manager's (resume and quit).
        if (ui && AnswersMessage(ui->Object(), "ShowPauseInGame"))
            ui->Object().Send("ShowPauseInGame");
        // One pause of the clock per panel, however often it is asked for.
        if (time && !pausedByPanel_) {
            time->PauseGame();
            pausedByPanel_ = true;
        }
        return;
    }
    pausePanelShown = false;
    if (time && time->IsGamePaused())
        time->ResumeGame();
    pausedByPanel_ = false;
}

void InGameUIPage::OnClickResume() {
    ActivatePausePanel(false);
    if (RaceSession* session = Session())
        if (session->GameState() == GameplayStates::Paused)
            session->ChangeState(GameplayStates::Racing);
}

void InGameUIPage::TriggerNitro(bool nitroRun) {
    // The session starts nitro on a press with gauge left, and marks the control held
    // either way.
    if (RaceSession* session = Session())
        session->SetNitroButtonPressed(nitroRun);
}

void InGameUIPage::TriggerSlowMo() {
    if (RaceSession* session = Session())
        session->Setslowmoed(!session->slowmoed());
}

void InGameUIPage::OnLeftPointer(bool down) {
    if (PlayerMovement* car = pD())
        car->inputLeft = down;
}

void InGameUIPage::OnRightPointer(bool down) {
    if (PlayerMovement* car = pD())
        car->inputRight = down;
}

void InGameUIPage::OnUpPointer(bool down) {
    if (PlayerMovement* car = pD())
        car->inputUp = down;
}

void InGameUIPage::OnDownPointer(bool down) {
    if (PlayerMovement* car = pD())
        car->inputDown = down;
}

void InGameUIPage::Setasked4Quit(bool value) {
    _quitAsked = value;
    Show(quitSureObj, value);
}

void InGameUIPage::OnClickQuitMulti() {
    ClickSound();
    if (_quitAsked) {
        StopRoutine(quitAskRoutine_);
        Setasked4Quit(false);
        QuitFromGame();
        return;
    }
    Setasked4Quit(true);
    quitAskRoutine_ = StartRoutine(ForgetQuitAsk());
}

engine::Routine InGameUIPage::ForgetQuitAsk() {
    co_await engine::WaitRealSeconds{kQuitConfirmTime};
    Setasked4Quit(false);
}

void InGameUIPage::MissionCompleted() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->PlayGeneralGameSound(SoundManager::GeneralGameSounds::MissionCompleted);
}

// --- end of a run ---

void InGameUIPage::GameOver() {
    gameOverPageShown = true;
    if (GameOverPage* results = gameOverPage.Get())
        results->Open();
}

void InGameUIPage::RessurectPlayer() {
    if (RaceSession* session = Session()) {
        session->SetCarHealth(2);
        session->RessurectingPlayerNow(10.0f);
    }
    gameOverPageShown = false;
    if (GameOverPage* results = gameOverPage.Get())
        results->SetActive(false);
}

void InGameUIPage::QuitFromGame() {
    ActivatePausePanel(false);
    UIManager* ui = UIManager::FindInstance();
    if (ui && AnswersMessage(ui->Object(), "QuitFromGame")) {
        ui->Object().Send("QuitFromGame");
        return;
    }
    if (ui) {
        ui->QuitGame();
        ui->ShowPage(UIScreens::FirstLand);
    } else if (RaceSession* session = Session()) {
        session->QuitGame();
    }
    Object().SetActive(false);
}

void InGameUIPage::RestartFromGame() {
    ActivatePausePanel(false);
    UIManager* ui = UIManager::FindInstance();
    if (ui && AnswersMessage(ui->Object(), "RestartFromGame")) {
        ui->Object().Send("RestartFromGame");
        return;
    }
    // Hidden first, so the run starter's showing of the page starts the run's counters.
    Object().SetActive(false);
    if (RaceSession* session = Session())
        session->RestartRun();
}

void InGameUIPage::Describe(engine::TypeBuilder& b) {
    b.Field<&InGameUIPage::coinsText>("coinsText");
    b.Field<&InGameUIPage::speedText>("speedText");
    b.Field<&InGameUIPage::meterText>("meterText");
    b.Field<&InGameUIPage::timeText>("timeText");
    b.Field<&InGameUIPage::nitroCountText>("nitroCountText");
    b.Field<&InGameUIPage::highSpeedObj>("highSpeedObj");
    b.Field<&InGameUIPage::wrongLaneObj>("wrongLaneObj");
    b.Field<&InGameUIPage::coinsBg>("coinsBg");
    b.Field<&InGameUIPage::timerObj>("timerObj");
    b.Field<&InGameUIPage::slowmoBtn>("slowmoBtn");
    b.Field<&InGameUIPage::pauseButton>("pauseButton");
    b.Field<&InGameUIPage::quitBtn>("quitBtn");
    b.Field<&InGameUIPage::quitSureObj>("quitSureObj");
    b.Field<&InGameUIPage::timerSheetObj>("timerSheetObj");
    b.Field<&InGameUIPage::gameOverPage>("gameOverPage");
    b.Field<&InGameUIPage::nitroBarIndicator>("nitroBarIndicator");
    b.Field<&InGameUIPage::slowmoBar>("slowmoBar");
    b.Field<&InGameUIPage::inputModeUI>("inputModeUI");
    b.Message<&InGameUIPage::PauseClicked>("PauseClicked");
    b.Message<&InGameUIPage::TriggerNitro>("TriggerNitro");
    b.Message<&InGameUIPage::TriggerSlowMo>("TriggerSlowMo");
    b.Message<&InGameUIPage::OnLeftPointer>("OnLeftPointer");
    b.Message<&InGameUIPage::OnRightPointer>("OnRightPointer");
    b.Message<&InGameUIPage::OnUpPointer>("OnUpPointer");
    b.Message<&InGameUIPage::OnDownPointer>("OnDownPointer");
    b.Message<&InGameUIPage::OnClickQuitMulti>("OnClickQuitMulti");
    b.Field<&InGameUIPage::multiBars>("multiBars");
    b.Field<&InGameUIPage::playerProgress>("playerProgress");
    b.Field<&InGameUIPage::rivalProgress>("rivalProgress");
    b.Message<&InGameUIPage::MissionCompleted>("MissionCompleted");
    b.Message<&InGameUIPage::OnRestartRace>("OnRestartRace");
    b.Message<&InGameUIPage::OnClickResume>("OnClickResume");
    b.Message<&InGameUIPage::ShowInputMode>("ShowInputMode");
}

} // namespace game
