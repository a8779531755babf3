/*
 * Drives the options, pause and purchase popups and applies the settings chosen in them. The
 * preference store is the single source for quality, music and sound: setters write to it, and the
 * controls and audio are then refreshed by reading it back. SetPanelActive opens one popup and
 * records whether it came from a run, which later decides whether going back also resumes that
 * run. Closing goes through HidePopups, which tells the UI manager.
 */
#include "game/ui/popups_man.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/custom_toggle.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_manager.hpp"

#include <cstddef>
#include <string>

namespace game {

namespace {

const engine::MessageId kActivateShadow("ActivateShadow");
const engine::MessageId kOnClickResume("OnClickResume");

engine::PreferenceStore* Store() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<engine::PreferenceStore>() : nullptr;
}

// A switch that was never stored counts as on, and so does one read without a store.
bool StoredSwitch(const char* key) {
    const engine::PreferenceStore* store = Store();
    return !store || store->GetInt(key, 1) != 0;
}

void StoreSwitch(const char* key, bool on) {
    if (engine::PreferenceStore* store = Store()) {
        store->SetInt(key, on ? 1 : 0);
        store->Save();
    }
}

} // namespace

std::int32_t PopupsMan::EngineQualityLevel() {
    const engine::PreferenceStore* store = Store();
    return store ? store->GetInt(QUALITY_LEVEL, kEngineLevelHigh) : kEngineLevelHigh;
}

// Inverse of the mapping in ChangeQualityLevel: engine level 5 gives choice 2, level 2 gives
// choice 1, and every other level counts as low.
std::int32_t PopupsMan::QualityLevel() {
    const std::int32_t level = EngineQualityLevel();
    if (level == kEngineLevelHigh)
        return 2;
    if (level == kEngineLevelMedium)
        return 1;
    return 0;
}

bool PopupsMan::MusicOn() {
    return StoredSwitch(MUSIC_ON);
}

bool PopupsMan::SoundOn() {
    return StoredSwitch(SOUND_ON);
}

void PopupsMan::OnEnable() {
    if (engine::Dropdown* control = controlDropDown.Get())
        if (const UIManager* ui = UIManager::FindInstance())
            control->SetValueWithoutNotify(ui->GetInputMode());
    if (engine::Dropdown* quality = qualityDropDown.Get())
        quality->SetValueWithoutNotify(QualityLevel());
    if (CustomToggle* music = musicToggle.Get())
        music->SetEnable(MusicOn());
    if (CustomToggle* sound = soundToggle.Get())
        sound->SetEnable(SoundOn());
    // Brings the audio in line with the stored switches whenever the popups open, even if nothing
    // is changed in them.
    ApplySound();
}

void PopupsMan::SetFromGamePlay(bool fromGame) {
    _fromGame = fromGame;
    if (engine::SceneObject* buttons = gamePauseBtns.Get())
        buttons->SetActive(fromGame);
    if (engine::SceneObject* back = optionsBackBtn.Get())
        back->SetActive(!fromGame);
    if (engine::Text* title = titleText.Get())
        title->SetText(fromGame ? "Paused" : "Options");
}

void PopupsMan::SetPanelActive(std::int32_t id, bool fromGame) {
    SetFromGamePlay(fromGame);
    Object().SetActive(true);
    // Popups other than `id` are switched off in the same pass, so at most one entry shows. An id
    // outside the list, such as -1, hides them all and ShownPopup then gives -1.
    for (std::size_t i = 0; i < popups.size(); ++i)
        if (engine::SceneObject* popup = popups[i].Get())
            popup->SetActive(static_cast<std::int32_t>(i) == id);
}

void PopupsMan::HidePopups() {
    // Read before the object is switched off, so that hiding popups that were already hidden does
    // not report a closing to the UI manager.
    const bool wasShown = Object().ActiveSelf();
    Object().SetActive(false);
    if (wasShown)
        if (UIManager* ui = UIManager::FindInstance())
            ui->OnPopupsClosed();
}

bool PopupsMan::AnyShown() const {
    return Object().ActiveSelf() && ShownPopup() >= 0;
}

// The popups keep their own active flags while the parent is off, so the parent is checked first;
// otherwise a closed popup would still be reported as showing.
std::int32_t PopupsMan::ShownPopup() const {
    if (!Object().ActiveSelf())
        return -1;
    for (std::size_t i = 0; i < popups.size(); ++i)
        if (const engine::SceneObject* popup = popups[i].Get(); popup && popup->ActiveSelf())
            return static_cast<std::int32_t>(i);
    return -1;
}

void PopupsMan::ChangeQualityLevel(int lvl) {
    // Choices and engine levels are different scales: choice 1 becomes level 2, choice 2 becomes
    // level 5, and 0 passes through unchanged. A `lvl` of 2 therefore means high here, although 2
    // is also the engine's medium level.
    const std::int32_t engineLevel =
        lvl == 1 ? kEngineLevelMedium : (lvl == 2 ? kEngineLevelHigh : lvl);
    // Picking the level already in force neither writes to the store nor messages the car.
    if (engineLevel != EngineQualityLevel()) {
        if (engine::PreferenceStore* store = Store()) {
            store->SetInt(QUALITY_LEVEL, engineLevel);
            store->Save();
        }
        // The car gets true for any level below high and false for high. Having no object tagged
        // Player is normal in the menus and is skipped.
        if (engine::SceneObject* car = GetEngine().FindWithTag("Player"))
            car->Broadcast(kActivateShadow, engineLevel != kEngineLevelHigh,
                           engine::Receiver::Optional);
    }
    std::string line = "Quality Level is ";
    line.append(std::to_string(QualityLevel()));
    engine::log::Info(line);
}

void PopupsMan::ClickSound() {
    if (SoundManager* sound = SoundManager::FindInstance())
        sound->Click();
}

void PopupsMan::OnClickInputMode(int id) {
    ClickSound();
    UIManager::Instance()->SetInputMode(id);
}

void PopupsMan::OnClickBack() {
    ClickSound();
    HidePopups();
    // During a run, leaving the options also has to release the pause, so back acts as resume.
    if (_fromGame)
        OnClickQuitResume(false);
}

void PopupsMan::OnClickQuitResume(bool quit) {
    ClickSound();
    UIManager* ui = UIManager::Instance();
    if (quit) {
        ui->QuitFromGame();
    } else {
        // The page is set and the run released before HidePopups, so the UI manager already finds
        // the play screen current when it hears that the popups closed.
        ui->currPage = UIScreens::PlayModeScreen;
        if (RaceFrontEnd* race = GetEngine().GetService<RaceFrontEnd>())
            race->SetRunPaused(false);
        if (InGameUIPage* page = ui->inGamePage.Get())
            page->Object().Send(kOnClickResume, engine::Receiver::Optional);
    }
    HidePopups();
}

// The sound switch drives the master volume, which covers the music too, so music is heard only
// with both switches on. The music switch mutes just the background source.
void PopupsMan::ApplySound() {
    if (engine::AudioSystem* audio = engine::AudioSystem::Current())
        audio->SetMasterVolume(SoundOn() ? 1.0f : 0.0f);
    if (const UIManager* ui = UIManager::FindInstance())
        if (engine::SceneObject* music = ui->bgsoudn.Get())
            if (auto* source = music->FindComponent<engine::AudioSource>())
                source->mute = !MusicOn();
}

void PopupsMan::SetMusic(bool on) {
    ClickSound();
    // Must come before ApplySound, which takes the switch from the store and not from `on`.
    StoreSwitch(MUSIC_ON, on);
    if (CustomToggle* toggle = musicToggle.Get())
        toggle->SetEnable(on);
    ApplySound();
}

void PopupsMan::SetSound(bool on) {
    // The click is requested before the new setting is applied, so it is started while the old
    // volume still holds.
    ClickSound();
    StoreSwitch(SOUND_ON, on);
    if (CustomToggle* toggle = soundToggle.Get())
        toggle->SetEnable(on);
    ApplySound();
}

// Flips the stored value, not the state drawn on the toggle, and SetMusic then redraws the toggle
// to match.
void PopupsMan::ToggleMusic() {
    SetMusic(!MusicOn());
}

void PopupsMan::ToggleSound() {
    SetSound(!SoundOn());
}

void PopupsMan::Describe(engine::TypeBuilder& b) {
    b.Field<&PopupsMan::popups>("popups");
    b.Field<&PopupsMan::gamePauseBtns>("gamePauseBtns");
    b.Field<&PopupsMan::optionsBackBtn>("optionsBackBtn");
    b.Field<&PopupsMan::titleText>("titleText");
    b.Field<&PopupsMan::controlDropDown>("controlDropDown");
    b.Field<&PopupsMan::qualityDropDown>("qualityDropDown");
    b.Field<&PopupsMan::musicToggle>("musicToggle");
    b.Field<&PopupsMan::soundToggle>("soundToggle");
    b.Message<&PopupsMan::ChangeQualityLevel>("ChangeQualityLevel");
    b.Message<&PopupsMan::OnClickInputMode>("OnClickInputMode");
    b.Message<&PopupsMan::OnClickBack>("OnClickBack");
    b.Message<&PopupsMan::OnClickResume>("OnClickResume");
    b.Message<&PopupsMan::OnClickQuit>("OnClickQuit");
    b.Message<&PopupsMan::ToggleMusic>("ToggleMusic");
    b.Message<&PopupsMan::ToggleSound>("ToggleSound");
    b.Message<&PopupsMan::GetFreeItemWithVideo>("GetFreeItemWithVideo");
    b.Message<&PopupsMan::AddIAPCoins>("AddIAPCoins");
}

} // namespace game
