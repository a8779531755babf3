#include "game/ui/ui_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/core/engine_role.hpp"
#include "game/core/race_session.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/service_settings.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/landing_page.hpp"
#include "game/ui/more_panels.hpp"
#include "game/ui/popups_man.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_garage_page.hpp"

#include <algorithm>
#include <cstddef>

namespace game {

namespace {

const engine::MessageId kOnClickPause("OnClickPause");
const engine::MessageId kShowInputMode("ShowInputMode");

void Show(engine::SceneObject* object, bool show) {
    if (object)
        object->SetActive(show);
}

} // namespace

std::string FormatCount(std::int64_t value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    if (negative)
        out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0f]);
        }
    }
    return out;
}

bool IsOpenableStoreAddress(std::string_view address) {
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    for (std::string_view scheme : {std::string_view("https://"), std::string_view("market://")})
        if (address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme)
            return true;
    return false;
}

bool OpenStoreAddress(const std::string& address) {
    if (!IsOpenableStoreAddress(address)) {
        std::string line = "Not opening \"";
        line.append(address).append("\": only https and market:// addresses are opened");
        engine::log::Error(line);
        return false;
    }
    engine::Engine* engine = engine::Engine::Current();
    WebPageOpener* opener = engine ? engine->GetService<WebPageOpener>() : nullptr;
    if (!opener) {
        std::string line = "No web browser to open ";
        line.append(address).append(" in");
        engine::log::Error(line);
        return false;
    }
    return opener->OpenWebPage(address);
}

// --- life cycle ---

void UIManager::OnCreate() {
    ClaimRole<InputModeSetting>(GetEngine(), *this);
    const engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>();
    SetInputMode(store ? store->GetInt(INPUT_MODE, kStoredInputModeDefault)
                       : kStoredInputModeDefault);
    GetEngine().GetTime().SetTargetFrameRate(kTargetFrameRate);
}

void UIManager::OnDestroy() {
    ReleaseRole<InputModeSetting>(GetEngine(), *this);
}

void UIManager::OnStart() {
    GetEngine().GetTime().SetTimeScale(1.0f);
    ScheduleBackgroundSound();
    started_ = true;
    // A run started before the first frame (the command line's --race) keeps its page.
    if (currPage == UIScreens::FirstLand)
        ShowPage(UIScreens::FirstLand);
    UpdateCoinsCount();
    UpdateLevel();
}

void UIManager::OnFrame() {
    if (backgroundSoundAt_ >= 0.0f && GetEngine().GetTime().SinceStart() >= backgroundSoundAt_) {
        backgroundSoundAt_ = -1.0f;
        PlayBackgroundSound();
    }
    // The profile changes coins and level from many places; the labels follow it here.
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    if (profile.Coins() != shownCoins_)
        UpdateCoinsCount();
    if (profile.Level() != shownLevel_ || profile.LevelProgress() != shownProgress_)
        UpdateLevel();
}

void UIManager::OnAfterFrame() {
    listOpen_ = false;
    if (const PopupsMan* popups = popupsMan.Get())
        for (const auto& list : {popups->controlDropDown, popups->qualityDropDown})
            if (const engine::Dropdown* dropdown = list.Get())
                listOpen_ = listOpen_ || dropdown->IsExpanded();
}

void UIManager::OnAppFocus(bool) {
    PlayBackgroundSound();
    ScheduleBackgroundSound();
}

void UIManager::ScheduleBackgroundSound() {
    backgroundSoundAt_ = GetEngine().GetTime().SinceStart() + kBackgroundSoundDelay;
}

void UIManager::PlayBackgroundSound() {
    if (engine::SceneObject* object = bgsoudn.Get())
        if (auto* source = object->FindComponent<engine::AudioSource>())
            if (!source->IsPlaying())
                source->Play();
}

// --- settings ---

void UIManager::SetInputMode(std::int32_t value) {
    _inputMode = std::clamp(value, 0, 2);
    // The in-race page shows the controls of the layout (the entry of its layouts whose
    // index is the mode).
    if (InGameUIPage* page = inGamePage.Get())
        page->Object().Send(kShowInputMode, static_cast<int>(_inputMode),
                            engine::Receiver::Optional);
    if (engine::PreferenceStore* store = GetEngine().GetService<engine::PreferenceStore>()) {
        store->SetInt(INPUT_MODE, _inputMode);
        store->Save();
    }
}

// --- screens ---

void UIManager::ShowInGamePage(bool show) {
    if (InGameUIPage* page = inGamePage.Get())
        page->Object().SetActive(show);
}

void UIManager::SetScreensInteractable(bool value) {
    if (engine::CanvasGroup* group = screensGroup.Get())
        group->interactable = value;
}

void UIManager::ShowPage(UIScreens newPage) {
    currPage = newPage;
    LandingPage* landing = landingPage.Get();
    MorePanels* panels = morePanels.Get();
    UIGaragePage* garage = garagePage.Get();
    const bool inRun = newPage == UIScreens::Init_Booster || newPage == UIScreens::PlayModeScreen;
    // The menus never draw over a race, and the top bar belongs to the menus.
    if (newPage != UIScreens::PopupScreen) {
        Show(topBar.Get(), !inRun);
        Show(menuBackdrop.Get(), !inRun);
    }
    switch (newPage) {
    case UIScreens::FirstLand:
        if (landing)
            landing->SetActive(true);
        if (panels)
            panels->HideAllMorePanels();
        if (garage)
            garage->SetActive(false, true);
        ShowInGamePage(false);
        if (PopupsMan* popups = popupsMan.Get())
            popups->HidePopups();
        Show(spinUIMan.Get(), false);
        SetScreensInteractable(true);
        break;
    case UIScreens::GarageScreen:
        if (landing)
            landing->SetActive(false);
        if (panels)
            panels->HideAllMorePanels();
        if (garage)
            garage->SetActive(true, true);
        ShowInGamePage(false);
        Show(spinUIMan.Get(), false);
        break;
    case UIScreens::Init_Booster: {
        if (panels)
            panels->HideAllMorePanels();
        ShowInGamePage(false);
        if (landing)
            landing->SetActive(false);
        if (garage)
            garage->SetActive(false, false);
        std::string error;
        RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>();
        if (!race) {
            engine::log::Error("No race in this scene to start");
        } else if (!race->StartRun(error)) {
            std::string line = "The run did not start: ";
            line.append(error);
            engine::log::Error(line);
        }
        break;
    }
    case UIScreens::PlayModeScreen:
        if (landing)
            landing->SetActive(false);
        if (garage)
            garage->SetActive(false, false);
        ShowInGamePage(true);
        break;
    case UIScreens::PopupScreen:
        break;
    case UIScreens::SpinUI:
        if (panels)
            panels->HideAllMorePanels();
        if (landing)
            landing->SetActive(false);
        ShowInGamePage(false);
        if (garage)
            garage->SetActive(false, false);
        Show(spinUIMan.Get(), true);
        break;
    }
    // The garage's showroom is the background of the pages that show it.
    if (newPage != UIScreens::PopupScreen && garage && garage->Object().ActiveSelf())
        Show(menuBackdrop.Get(), false);
}

void UIManager::ShowPopup(std::int32_t id, bool pause) {
    if (currPage != UIScreens::PopupScreen)
        pageBeforePopup_ = currPage;
    currPage = UIScreens::PopupScreen;
    SetScreensInteractable(false);
    if (PopupsMan* popups = popupsMan.Get())
        popups->SetPanelActive(id, pause);
}

void UIManager::OnPopupsClosed() {
    SetScreensInteractable(true);
    // Back to the screen under the popup, unless closing it went elsewhere.
    if (currPage == UIScreens::PopupScreen)
        currPage = pageBeforePopup_;
}

void UIManager::ShowDailyBonus() {
    Show(dailyBonusPage.Get(), true);
    SetScreensInteractable(false);
}

void UIManager::HideDailyBonus() {
    Show(dailyBonusPage.Get(), false);
    SetScreensInteractable(true);
}

void UIManager::UpdateCoinsCount() {
    shownCoins_ = PlayerDataPersistant::Instance().Coins();
    const std::string text = FormatCount(shownCoins_);
    for (const auto& label : coinCountText)
        if (engine::Text* t = label.Get())
            t->SetText(text);
}

void UIManager::UpdateLevel() {
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    shownLevel_ = profile.Level();
    shownProgress_ = profile.LevelProgress();
    if (engine::Text* label = playerLevelText.Get())
        label->SetText(std::to_string(shownLevel_));
    if (engine::Image* bar = levelProgressBar.Get())
        bar->SetFillAmount(
            std::clamp(shownProgress_ / PlayerDataPersistant::NEXT_LEVEL, 0.0f, 1.0f));
}

// --- runs ---

void UIManager::SetTrafficDirection(int mode) {
    if (RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>())
        race->SetRunMode(static_cast<GameMode>(std::clamp(mode, 0, 4)));
    ShowPage(UIScreens::Init_Booster);
}

void UIManager::SetGameWorld(int world) {
    if (RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>())
        race->SetCurrentWorld(world);
    ShowPage(UIScreens::Init_Booster);
}

void UIManager::ShowGameOverMulti() {
    gameOverMultiShown = true;
    if (UIGaragePage* garage = garagePage.Get())
        garage->SetActive(false, true);
    ShowInGamePage(false);
    // The lobby opens again on the result and pays the pot.
    if (MorePanels* panels = morePanels.Get()) {
        panels->SetActive(MorePanels::kOnlineMap, true);
        panels->MultiMode(false);
    }
}

void UIManager::QuitGame() {
    if (RaceSession* session = GetEngine().GetService<RaceSession>())
        session->QuitGame();
}

void UIManager::QuitFromGame() {
    QuitGame();
    ShowPage(UIScreens::GarageScreen);
}

void UIManager::RestartFromGame() {
    ShowPage(UIScreens::Init_Booster);
}

void UIManager::OnCheckpointEnter() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->PlayCheckpointSound();
    engine::log::Info("Checkpoint Entered");
    if (RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>())
        race->CheckpointPassed();
}

void UIManager::OnCheckpointEnded() {}

void UIManager::MoreGamef() {
    OpenStoreAddress(ServiceSettings::Instance().moreGamesAddress);
}

bool UIManager::HandleBack() {
    // In a race the in-race page owns Escape and P: it pauses the run, and resumes it from
    // the pause popup; handling the key here too would pause again what it resumed.
    if (InGameUIPage* page = inGamePage.Get(); page && page->Object().ActiveInHierarchy())
        return true;
    PopupsMan* popups = popupsMan.Get();
    if (popups && popups->AnyShown()) {
        popups->OnClickBack();
        return true;
    }
    if (engine::SceneObject* bonus = dailyBonusPage.Get(); bonus && bonus->ActiveSelf()) {
        HideDailyBonus();
        return true;
    }
    switch (currPage) {
    case UIScreens::FirstLand:
        return false;
    case UIScreens::GarageScreen:
        if (MorePanels* panels = morePanels.Get(); panels && panels->Back())
            return true;
        ShowPage(UIScreens::FirstLand);
        return true;
    case UIScreens::SpinUI:
        ShowPage(UIScreens::FirstLand);
        return true;
    case UIScreens::PlayModeScreen:
        if (RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>())
            race->SetRunPaused(true);
        if (InGameUIPage* page = inGamePage.Get())
            page->Object().Send(kOnClickPause, engine::Receiver::Optional);
        ShowPauseInGame();
        return true;
    case UIScreens::Init_Booster:
    case UIScreens::PopupScreen:
        return true;
    }
    return false;
}

void UIManager::Describe(engine::TypeBuilder& b) {
    b.Field<&UIManager::bgsoudn>("bgsoudn");
    b.Field<&UIManager::topBar>("topBar");
    b.Field<&UIManager::menuBackdrop>("menuBackdrop");
    b.Field<&UIManager::landingPage>("landingPage");
    b.Field<&UIManager::morePanels>("morePanels");
    b.Field<&UIManager::garagePage>("garagePage");
    b.Field<&UIManager::inGamePage>("inGamePage");
    b.Field<&UIManager::spinUIMan>("spinUIMan");
    b.Field<&UIManager::dailyBonusPage>("dailyBonusPage");
    b.Field<&UIManager::popupsMan>("popupsMan");
    b.Field<&UIManager::coinCountText>("coinCountText");
    b.Field<&UIManager::playerLevelText>("playerLevelText");
    b.Field<&UIManager::levelProgressBar>("levelProgressBar");
    b.Field<&UIManager::screensGroup>("screensGroup");
    b.Message<&UIManager::ShowPageIndex>("ShowPage");
    b.Message<&UIManager::ShowPurchaseScreen>("ShowPurchaseScreen");
    b.Message<&UIManager::ShowPauseInGame>("ShowPauseInGame");
    b.Message<&UIManager::ShowDailyBonus>("ShowDailyBonus");
    b.Message<&UIManager::HideDailyBonus>("HideDailyBonus");
    b.Message<&UIManager::SetTrafficDirection>("SetTrafficDirection");
    b.Message<&UIManager::SetGameWorld>("SetGameWorld");
    b.Message<&UIManager::QuitFromGame>("QuitFromGame");
    b.Message<&UIManager::RestartFromGame>("RestartFromGame");
    b.Message<&UIManager::MoreGamef>("MoreGamef");
}

} // namespace game
