#pragma once
// The menus between the garage and a race: the world map, the day/night/snow choice, the
// mode choice with the best scores, the online map and lobby entry, and the stunt levels.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace game {

class MultiModeUI;

class MorePanels : public engine::Behaviour {
public:
    /// Indices of `screens`.
    static constexpr std::int32_t kWorldMap = 0;
    static constexpr std::int32_t kModeChoice = 1;
    static constexpr std::int32_t kOnlineMap = 2;
    static constexpr std::int32_t kStuntLevels = 3;
    static constexpr const char* DAY_MODE = "DayMode";
    static constexpr const char* LEVEL_NUMBER = "LevelNumber";
    static constexpr const char* LOCKED = "Lockedd";

    // --- set in the scene ---
    /// The panels (a child: this object stays active to take the garage's calls).
    engine::Ref<engine::SceneObject> panelSet;
    engine::Ref<engine::SceneObject> DayNightPanel;
    std::vector<engine::Ref<engine::SceneObject>> Lights;
    /// One per stunt level after the first: the lock drawn over level k + 1.
    std::vector<engine::Ref<engine::SceneObject>> LevelsbUttons;
    std::vector<engine::Ref<engine::SceneObject>> screens;
    engine::Ref<MultiModeUI> multiModeCanvas;
    engine::Ref<engine::SceneObject> lobby;
    std::vector<engine::Ref<engine::Text>> bestScoreTexts;
    /// The world map's items (title, price or state, button), one per configured world.
    std::vector<engine::Ref<engine::Text>> worldTitles;
    std::vector<engine::Ref<engine::Text>> worldStates;
    /// The online map's items (title, details), one per configured bet.
    std::vector<engine::Ref<engine::Text>> betTitles;
    std::vector<engine::Ref<engine::Text>> betDetails;

    void HideAllMorePanels();
    /// The panel set shows iff `root`; then entry `popupId` of `screens` is the one shown.
    void SetActive(std::int32_t popupId, bool root);
    /// Which entry of `screens` shows, or -1.
    std::int32_t ShownScreen() const;
    bool LobbyShown() const;
    void SingleMap();
    void MultiMap();
    void SingleMode();
    void StuntMap();
    void SelectDay();
    void SelectNight();
    void SelectSnow();
    /// A world of the map was pressed: a locked one is bought when the wallet allows (else
    /// the purchase popup opens); an open one becomes the next run's world and leads to
    /// the day/night/snow choice (world 0) or straight to the mode choice.
    void OnClickWorld(int world);
    void MultiMode(bool init);
    /// A bet of the online map was pressed: it is the lobby's bet, and the lobby opens.
    void OnClickBet(int bet);
    void OpenLobby() { MultiMode(true); }
    void LoadStuntLevel();
    /// Loads the stunt level a button named `name` stands for (" 5": level 5); false, with
    /// one line, when the name is no level number.
    static bool LoadStuntLevelNamed(std::string_view name);
    /// Back from the panel showing: true when it went somewhere, false when no panel shows.
    bool Back();
    void OnClickBack() { Back(); }
    /// Fills the maps' and mode choice's labels from the profile and the configuration.
    void Refresh();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;

private:
    engine::SceneObject& PanelSet();
    const engine::SceneObject& PanelSet() const;
    void SelectDayMode(std::int32_t dayMode);
};

} // namespace game
