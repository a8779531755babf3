#pragma once
// The popups over the screens: options (which is also the pause popup during a run) and
// purchase. The options set the control layout, the quality, music and sound.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Dropdown;
class Text;
} // namespace engine

namespace game {

class CustomToggle;

class PopupsMan : public engine::Behaviour {
public:
    /// Store keys of the engine's quality level and the two sound switches (1 on, 0 off).
    static constexpr const char* QUALITY_LEVEL = "QUALITY_LEVEL";
    static constexpr const char* MUSIC_ON = "MUSIC_ON";
    static constexpr const char* SOUND_ON = "SOUND_ON";
    /// The engine's quality levels the three choices stand for (low, medium, high).
    static constexpr std::int32_t kEngineLevelMedium = 2;
    static constexpr std::int32_t kEngineLevelHigh = 5;

    // --- set in the scene ---
    /// 0: options and pause, 1: purchase.
    std::vector<engine::Ref<engine::SceneObject>> popups;
    engine::Ref<engine::SceneObject> gamePauseBtns;
    /// The options' own back button, hidden while the pause buttons show.
    engine::Ref<engine::SceneObject> optionsBackBtn;
    /// The popup's title: "Paused" during a run, else "Options".
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Dropdown> controlDropDown;
    engine::Ref<engine::Dropdown> qualityDropDown;
    engine::Ref<CustomToggle> musicToggle;
    engine::Ref<CustomToggle> soundToggle;

    bool FromGamePlay() const { return _fromGame; }
    void SetFromGamePlay(bool fromGame);
    /// Shows the popup set with popup `id` alone in it.
    void SetPanelActive(std::int32_t id, bool fromGame);
    void HidePopups();
    bool AnyShown() const;
    /// Which popup shows, or -1.
    std::int32_t ShownPopup() const;

    /// 0 low, 1 medium, 2 high, from the engine's level.
    static std::int32_t QualityLevel();
    static std::int32_t EngineQualityLevel();
    void ChangeQualityLevel(int lvl);
    void OnClickInputMode(int id);
    void OnClickBack();
    void OnClickQuitResume(bool quit);
    void OnClickResume() { OnClickQuitResume(false); }
    void OnClickQuit() { OnClickQuitResume(true); }
    void SetMusic(bool on);
    void SetSound(bool on);
    void ToggleMusic();
    void ToggleSound();
    static bool MusicOn();
    static bool SoundOn();
    void GetFreeItemWithVideo() {}
    void AddIAPCoins(int) {}

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;

private:
    void ClickSound();
    void ApplySound();
    bool _fromGame = false;
};

} // namespace game
