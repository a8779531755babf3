#pragma once
// The online match lobby: the player's card, the pretended search for an opponent, the
// entry fee, the pot, and after the race who won and the payout.

#include "engine/core/asset.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class Sprite;
class Text;
} // namespace engine

namespace game {

/// One stat bar of a lobby card.
class UIPlayerBarMult : public engine::Behaviour {
public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> bar;

    /// Fills the bar to `level` of 10.
    void SetProgress(float level, engine::AssetRef<engine::Sprite> sp = {});

    static void Describe(engine::TypeBuilder& b);
};

/// A player's card in the lobby.
class UIPlayerInfoMul : public engine::Behaviour {
public:
    engine::Ref<engine::Text> pNameText;
    engine::Ref<engine::Text> pCountryText;
    engine::Ref<engine::Text> pLevelText;
    engine::Ref<engine::Text> worldText;
    engine::Ref<engine::Text> multiTimeText;
    engine::Ref<engine::Image> playerImg;
    std::vector<engine::Ref<UIPlayerBarMult>> playerUpgradeData;
    /// The win or lose backdrop of the card, shown after a race.
    engine::Ref<engine::Image> winnerScreen;
    engine::Ref<engine::SceneObject> winnderObj;

    float timeReached() const { return _timeReached; }
    /// Also shows the time on `multiTimeText` ("--" for a race not finished).
    void SetTimeReached(float seconds);
    /// The bars show the selected car's stat levels.
    void Refresh();
    /// The bars show random levels from 4 to 9 (an invented opponent).
    void Dummy();

    static void Describe(engine::TypeBuilder& b);

private:
    float _timeReached = -1.0f;
};

/// The searching animation: a spinning globe and avatars changing under it.
class SearchPlayer : public engine::Behaviour {
public:
    static constexpr float kAvatarInterval = 0.25f;
    std::vector<engine::Ref<engine::Image>> dummyImg;
    engine::Ref<engine::SceneObject> globe;

    void SetActive(bool shown);
    /// Every image of `dummyImg` takes a random avatar.
    void ChangeAvatar();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class MultiModeUI : public engine::Behaviour {
public:
    /// Index of the chosen bet in the configuration's bets (set by the online map).
    static inline std::int32_t multGameMode = 0;
    /// Seconds a pot count takes.
    static constexpr float kPotCountTime = 1.0f;
    static constexpr float kMinSearch = 2.0f;
    static constexpr float kMaxSearch = 4.0f;

    // --- set in the scene ---
    engine::Ref<engine::Text> betCostText;
    engine::Ref<UIPlayerInfoMul> player1;
    engine::Ref<UIPlayerInfoMul> player2;
    engine::Ref<engine::SceneObject> chooseScreen;
    engine::Ref<engine::SceneObject> backBtn;
    engine::Ref<engine::SceneObject> vsIcon;
    engine::Ref<SearchPlayer> searchScreen;
    /// The result line after a race ("You won" / "You lost").
    engine::Ref<engine::Text> resultText;
    /// The cards' backdrops after a race: index 0 lose, 1 win.
    std::vector<engine::AssetRef<engine::Sprite>> bgWinLooseInfo;

    /// The lobby opens after a race (true) or before one (false).
    bool gameOverMulti = false;
    float searh_delay = 1.5f;

    void OnClickMatchRandom();
    void CancelSearch();
    void OnClickBack();
    /// The search is over: the fee is taken (when the wallet still holds it), an opponent
    /// drawn and the pot counted up, after which the race starts.
    void PostSearch();
    /// Starts the online race in the bet's world.
    void CreateMulCar();
    bool Searching() const { return searching_; }

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnEnable() override;

private:
    void BeforeRace();
    void AfterRace();
    void ShowSearch(bool shown);
    engine::Routine Search();
    engine::Routine CountPot(std::int64_t from, std::int64_t to, bool thenRace);

    bool searching_ = false;
    engine::RoutineHandle routine_{};
};

} // namespace game
