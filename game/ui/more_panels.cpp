/*
 * Runs the menu panels between the garage and a race: world map, online map, stunt levels, mode
 * choice, the day and night panel and the online lobby. SetActive brings up one entry of `screens`
 * by index and hides the two extra panels, while OnClickWorld and MultiMode hide the screens
 * themselves to raise one of those extras. No separate record of the current panel is kept; Back
 * works it out from which objects are active. Locks, prices and bets come from the race front end,
 * coins and scores from the player's profile, and Refresh turns them into labels.
 */
#include "game/ui/more_panels.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/text.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/ui/multi_mode_ui.hpp"
#include "game/ui/race_front_end.hpp"
#include "game/ui/ui_garage_page.hpp"
#include "game/ui/ui_manager.hpp"

#include <charconv>
#include <cstddef>
#include <string>

namespace game {

namespace {

// An unset reference is skipped, so a scene may leave a panel unwired.
void Show(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (engine::SceneObject* o = object.Get())
        o->SetActive(show);
}

// An index past the end of the list is ignored, so a scene may have fewer labels than there are
// worlds or bets.
void Say(const std::vector<engine::Ref<engine::Text>>& labels, std::size_t i,
         const std::string& text) {
    if (i < labels.size())
        if (engine::Text* label = labels[i].Get())
            label->SetText(text);
}

// Null without a running engine or a store; the readers here then fall back to 0 for the stored
// level.
engine::PreferenceStore* Store() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<engine::PreferenceStore>() : nullptr;
}

RaceFrontEnd* Race() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<RaceFrontEnd>() : nullptr;
}

void HideGarage() {
    if (UIManager* ui = UIManager::FindInstance())
        if (UIGaragePage* garage = ui->garagePage.Get())
            garage->SetActive(false, false);
}

} // namespace

void MorePanels::OnStart() {
    const engine::PreferenceStore* store = Store();
    // Despite its name, LOCKED holds how far the player has got: a stored 3 hides entries 0, 1 and
    // 2, and LoadStuntLevelNamed then admits levels up to 3. This runs only at start; Refresh does
    // not touch these objects.
    const std::int32_t unlocked = store ? store->GetInt(LOCKED, 0) : 0;
    for (std::int32_t k = 0; k < unlocked && static_cast<std::size_t>(k) < LevelsbUttons.size();
         ++k)
        Show(LevelsbUttons[static_cast<std::size_t>(k)], false);
    Refresh();
}

// Without a panelSet the component's own object is the root, so hiding the panels then switches
// off this component's object too.
engine::SceneObject& MorePanels::PanelSet() {
    engine::SceneObject* set = panelSet.Get();
    return set ? *set : Object();
}

const engine::SceneObject& MorePanels::PanelSet() const {
    const engine::SceneObject* set = panelSet.Get();
    return set ? *set : Object();
}

void MorePanels::HideAllMorePanels() {
    PanelSet().SetActive(false);
}

// Closing switches off only the root. The children keep their own active flags, which is why
// ShownScreen and LobbyShown test the root first.
void MorePanels::SetActive(std::int32_t popupId, bool root) {
    PanelSet().SetActive(root);
    if (!root)
        return;
    // The position in `screens` is the popup id, so the order set in the scene must match the
    // kWorldMap, kOnlineMap, kStuntLevels and kModeChoice constants. An id outside the list hides
    // every screen.
    for (std::size_t i = 0; i < screens.size(); ++i)
        Show(screens[i], static_cast<std::int32_t>(i) == popupId);
    Show(DayNightPanel, false);
    Show(lobby, false);
    Refresh();
}

// Returns -1 when the set is closed, and also while only the lobby or the day and night panel is
// up, since neither belongs to `screens`.
std::int32_t MorePanels::ShownScreen() const {
    if (!PanelSet().ActiveSelf())
        return -1;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (const engine::SceneObject* s = screens[i].Get(); s && s->ActiveSelf())
            return static_cast<std::int32_t>(i);
    return -1;
}

bool MorePanels::LobbyShown() const {
    const engine::SceneObject* l = lobby.Get();
    return PanelSet().ActiveSelf() && l && l->ActiveSelf();
}

void MorePanels::SingleMap() {
    HideGarage();
    SetActive(kWorldMap, true);
}

void MorePanels::MultiMap() {
    HideGarage();
    SetActive(kOnlineMap, true);
}

void MorePanels::StuntMap() {
    HideGarage();
    SetActive(kStuntLevels, true);
}

void MorePanels::SingleMode() {
    SetActive(kModeChoice, true);
}

// Stores 0 for night, 1 for day or 2 for snow, then moves on to the mode choice. World 0 is made
// current because it is the world whose press opens this panel.
void MorePanels::SelectDayMode(std::int32_t dayMode) {
    if (engine::PreferenceStore* store = Store())
        store->SetInt(DAY_MODE, dayMode);
    Show(DayNightPanel, false);
    for (const auto& light : Lights)
        Show(light, true);
    if (RaceFrontEnd* race = Race())
        race->SetCurrentWorld(0);
    SingleMode();
}

void MorePanels::SelectDay() {
    SelectDayMode(1);
}

void MorePanels::SelectNight() {
    SelectDayMode(0);
}

void MorePanels::SelectSnow() {
    SelectDayMode(2);
}

// One press either buys a locked world or chooses an open one, never both.
void MorePanels::OnClickWorld(int world) {
    RaceFrontEnd* race = Race();
    if (!race || world < 0 || world >= race->WorldCount())
        return;
    const MenuWorld shown = race->World(world);
    if (shown.locked) {
        PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
        // Checked before anything is changed, so a player short of coins keeps both the coins and
        // the current world.
        if (!profile.CanAfford(static_cast<float>(shown.price))) {
            UIManager::Instance()->ShowPurchaseScreen();
            return;
        }
        // Bought, not yet chosen: the next press picks it.
        profile.BuyItem(shown.price);
        profile.UnlockWorld(world);
        // Saved after both the payment and the unlock, so the stored profile holds the two
        // together.
        profile.SaveGameData();
        Refresh();
        return;
    }
    race->SetCurrentWorld(world);
    // World 0 asks for day, night or snow before the mode. The screens are hidden by hand here
    // because SetActive would hide DayNightPanel as well.
    if (world == 0) {
        for (std::size_t i = 0; i < screens.size(); ++i)
            Show(screens[i], false);
        Show(DayNightPanel, true);
    } else {
        SingleMode();
    }
}

// Swaps the screens for the lobby but leaves the root alone, so the set must already be open for
// the lobby to be seen. The lobby's gameOverMulti flag gets the opposite of `init`; a newly chosen
// bet passes true and so clears it.
void MorePanels::MultiMode(bool init) {
    if (MultiModeUI* lobbyScreen = multiModeCanvas.Get())
        lobbyScreen->gameOverMulti = !init;
    for (std::size_t i = 0; i < screens.size(); ++i)
        Show(screens[i], false);
    Show(lobby, true);
}

void MorePanels::OnClickBet(int bet) {
    RaceFrontEnd* race = Race();
    if (!race || bet < 0 || bet >= race->BetCount())
        return;
    const MenuBet chosen = race->Bet(bet);
    // A bet raced in a world still locked waits until the world is bought on the map.
    if (chosen.world < 0 || chosen.world >= race->WorldCount() || race->World(chosen.world).locked)
        return;
    // This only checks that the entry can be paid; no coins are taken here.
    if (!PlayerDataPersistant::Instance().CanAfford(static_cast<float>(chosen.price))) {
        // The previous bet stays chosen.
        UIManager::Instance()->ShowPurchaseScreen();
        return;
    }
    // Written once every check has passed and before the lobby comes up.
    MultiModeUI::multGameMode = bet;
    MultiMode(true);
}

// The level is read from the name of the last selected object, so renaming a button in the scene
// changes what it loads.
void MorePanels::LoadStuntLevel() {
    const auto* events = GetEngine().GetService<engine::EventSystem>();
    const engine::SceneObject* pressed = events ? events->LastSelected() : nullptr;
    if (!pressed) {
        engine::log::Error("A stunt level button was pressed, but no button is known");
        return;
    }
    LoadStuntLevelNamed(pressed->Name());
}

bool MorePanels::LoadStuntLevelNamed(std::string_view name) {
    std::string_view digits = name;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    int level = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
    // The whole rest of the name must be a number from 0 up: " 12" gives 12, while "12a", "-1", an
    // empty name or a number too big for an int is refused. The test on `end` is what catches
    // "12a", because from_chars stops at the first character it cannot use and still reports
    // success.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || level < 0) {
        std::string line = "The stunt level button \"";
        line.append(name).append("\" names no level number");
        engine::log::Error(line);
        return false;
    }
    engine::PreferenceStore* store = Store();
    // The buttons of locked levels are covered, but a key press still reaches them.
    if (level > (store ? store->GetInt(LOCKED, 0) : 0)) {
        std::string line = "Stunt level ";
        line.append(std::to_string(level)).append(" is still locked");
        engine::log::Info(line);
        return false;
    }
    // Stored before the load starts, and it stays stored even if the load then fails.
    if (store)
        store->SetInt(LEVEL_NUMBER, level);
    std::string scene = "Stunt ";
    // Built from the parsed number rather than the button's name, so a button named "07" loads
    // "Stunt 7".
    scene.append(std::to_string(level));
    engine::Engine* engine = engine::Engine::Current();
    auto* scenes = engine ? engine->GetService<engine::SceneManager>() : nullptr;
    return scenes && scenes->LoadScene(scene);
}

// Steps back one level and returns true when it used the press; false means the panels were
// closed. The day and night panel and the lobby are tested first because the screens are hidden
// while they are up.
bool MorePanels::Back() {
    if (!PanelSet().ActiveSelf())
        return false;
    if (const engine::SceneObject* dayNight = DayNightPanel.Get();
        dayNight && dayNight->ActiveSelf()) {
        SetActive(kWorldMap, true);
        return true;
    }
    if (LobbyShown()) {
        // The search for a rival is cancelled before the lobby goes.
        if (MultiModeUI* lobbyScreen = multiModeCanvas.Get())
            lobbyScreen->CancelSearch();
        SetActive(kOnlineMap, true);
        return true;
    }
    if (ShownScreen() == kModeChoice) {
        SetActive(kWorldMap, true);
        return true;
    }
    // What remains is one of the maps or the stunt levels, and from there the way back is the
    // garage.
    HideAllMorePanels();
    if (UIManager* ui = UIManager::FindInstance())
        ui->ShowPage(UIScreens::GarageScreen);
    return true;
}

// Rewrites the labels from current data. Call it after a change to locks, prices or scores, as
// OnClickWorld does after a purchase. Best scores come first because they need only the profile,
// not the race front end.
void MorePanels::Refresh() {
    const PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    const auto& best = profile.GameModeScores();
    for (std::size_t i = 0; i < bestScoreTexts.size(); ++i) {
        std::string text = "Best: ";
        // A mode without a stored score shows a best of 0.
        text.append(FormatCount(i < best.size() ? best[i] : 0));
        Say(bestScoreTexts, i, text);
    }
    RaceFrontEnd* race = Race();
    if (!race)
        return;
    for (std::int32_t i = 0; i < race->WorldCount(); ++i) {
        const MenuWorld world = race->World(i);
        const auto at = static_cast<std::size_t>(i);
        Say(worldTitles, at, world.name);
        std::string state;
        if (world.locked)
            state.append("Locked: ").append(FormatCount(world.price)).append(" coins");
        else
            state = i == race->CurrentWorld() ? "Selected" : "Open";
        Say(worldStates, at, state);
    }
    for (std::int32_t i = 0; i < race->BetCount(); ++i) {
        const MenuBet bet = race->Bet(i);
        const auto at = static_cast<std::size_t>(i);
        Say(betTitles, at, bet.title);
        // The prize is twice the entry: 500 gives 1000. The price is widened to 64 bits before
        // doubling so that a large one cannot overflow.
        std::string details = "Entry ";
        details.append(FormatCount(bet.price))
            .append("  Prize ")
            .append(FormatCount(2 * static_cast<std::int64_t>(bet.price)))
            .append("  ")
            .append(std::to_string(bet.distance))
            .append(" km");
        // Replaces the whole line for a bet that OnClickBet would refuse because its world is
        // locked. The range test comes first so that World is not asked for an index it does not
        // have.
        if (bet.world >= 0 && bet.world < race->WorldCount() && race->World(bet.world).locked)
            details = std::string("Buy ").append(race->World(bet.world).name).append(" first");
        Say(betDetails, at, details);
    }
}

// SelectDayMode is not registered: a button picks day, night or snow by which of the three
// messages it sends.
void MorePanels::Describe(engine::TypeBuilder& b) {
    b.Field<&MorePanels::panelSet>("panelSet");
    b.Field<&MorePanels::DayNightPanel>("DayNightPanel");
    b.Field<&MorePanels::Lights>("Lights");
    b.Field<&MorePanels::LevelsbUttons>("LevelsbUttons");
    b.Field<&MorePanels::screens>("screens");
    b.Field<&MorePanels::multiModeCanvas>("multiModeCanvas");
    b.Field<&MorePanels::lobby>("lobby");
    b.Field<&MorePanels::bestScoreTexts>("bestScoreTexts");
    b.Field<&MorePanels::worldTitles>("worldTitles");
    b.Field<&MorePanels::worldStates>("worldStates");
    b.Field<&MorePanels::betTitles>("betTitles");
    b.Field<&MorePanels::betDetails>("betDetails");
    b.Message<&MorePanels::SingleMap>("SingleMap");
    b.Message<&MorePanels::MultiMap>("MultiMap");
    b.Message<&MorePanels::StuntMap>("StuntMap");
    b.Message<&MorePanels::SingleMode>("SingleMode");
    b.Message<&MorePanels::SelectDay>("SelectDay");
    b.Message<&MorePanels::SelectNight>("SelectNight");
    b.Message<&MorePanels::SelectSnow>("SelectSnow");
    b.Message<&MorePanels::OnClickWorld>("OnClickWorld");
    b.Message<&MorePanels::OpenLobby>("OpenLobby");
    b.Message<&MorePanels::OnClickBet>("OnClickBet");
    b.Message<&MorePanels::LoadStuntLevel>("LoadStuntLevel");
    b.Message<&MorePanels::OnClickBack>("OnClickBack");
}

} // namespace game
