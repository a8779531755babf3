#pragma once
// The results of an endless run: the paid continue, then the rows, the total, the best
// score and the coins into the wallet.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"
#include "game/ui/game_over_item.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class SceneObject;
class Selectable;
class Text;
} // namespace engine

namespace game {

class InGameUIPage;

/// Closes a run outside the online mode. When the session allows a continue it first
/// offers one for 100 coins, with the game paused and a countdown that declines by itself;
/// declined (or not allowed), it scores the run once: five rows with their coin rewards, a
/// total, the mode's best score, the run's coins into the wallet and progress towards the
/// next level. Leaving the page in any way resumes the game clock.
class GameOverPage : public engine::Behaviour {
public:
    static constexpr std::int32_t SAVE_ME_COST = 100;
    /// The continue offer declines itself after this many real seconds.
    static constexpr float kSaveMeSeconds = 6.0f;

    // --- set in the scene ---
    engine::Ref<engine::SceneObject> saveMeBtn;
    engine::Ref<engine::SceneObject> saveMePanel;
    engine::Ref<engine::SceneObject> gameOverPanel;
    engine::Ref<engine::SceneObject> gameOverItemsParent;
    engine::Ref<engine::Text> totalCurrencyWonText;
    /// The offer's countdown, the run's score, the mode's best and the wallet.
    engine::Ref<engine::Text> saveMeCountdownText;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> bestScoreText;
    engine::Ref<engine::Text> walletText;
    /// Focused first on the offer and on the results.
    engine::Ref<engine::Selectable> saveMeFirstButton;
    engine::Ref<engine::Selectable> resultsFirstButton;
    /// The in-race page it belongs to; the nearest above when unset.
    engine::Ref<InGameUIPage> page;

    // --- the run's result ---
    std::vector<engine::Ref<GameOverItem>> gameOverItems;
    std::int32_t totalCurrency = 0;
    std::int32_t totalScore = 0;
    /// The score this run set as the mode's best.
    bool newBest = false;
    /// The offer is up / the run has been scored since the page was opened.
    bool offerOpen = false;
    bool scored = false;
    /// The seconds above high speed and in the wrong lane the last scoring counted.
    float scoredHighSpeed = 0.0f;
    float scoredWrongLane = 0.0f;

    /// The end of a run: shows the page with the offer when the session allows a continue,
    /// else the results.
    void Open();
    void ShowGameOver(bool endGame);
    void OnClickAgainstCoins();
    void DontContinue();
    void PlayAd() {}
    void OnClickQuitRestart(bool quit);
    void SetActive(bool state);
    void ComputeProgress();

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    InGameUIPage* Page() const;
    void Focus(const engine::Ref<engine::Selectable>& button);

    CountUp countUp_;
    float offerLeft_ = 0.0f;
    bool pausedByOffer_ = false;
};

} // namespace game
