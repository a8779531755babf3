/*
 * Runs the page shown at the end of a run, which is in one of two states: a continue offer with
 * the clock paused, or the scored results. Showing the page clears the marks of the last scoring
 * and asks the session which state comes first. Paying closes the offer and hands the run back to
 * the in-race page; declining, a back press or the end of the countdown leads to the results.
 * Scoring reads the in-race page and the session, fills the rows, then updates the profile and
 * saves it. The flags offerOpen and scored keep one offer from being paid twice and one run from
 * being scored twice.
 */
#include "game/ui/game_over_page.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "game/core/race_session.hpp"
#include "game/core/time_manager.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/ui/game_utils.hpp"
#include "game/ui/in_game_ui_page.hpp"
#include "game/ui/ui_manager.hpp"

#include <cmath>
#include <string>

namespace game {

namespace {

void SetLabel(const engine::Ref<engine::Text>& label, std::string_view value) {
    if (engine::Text* text = label.Get())
        text->SetText(value);
}

// Asks before resuming, so the callers can use it on every way out without tracking whether the
// clock was stopped.
void ResumeClockIfPaused() {
    if (TimeManager* time = TimeManager::FindInstance())
        if (time->IsGamePaused())
            time->ResumeGame();
}

} // namespace

// The page set in the scene wins; otherwise the hierarchy is searched again on each call. The
// result can be null, and callers check for it.
InGameUIPage* GameOverPage::Page() const {
    if (InGameUIPage* owner = page.Get())
        return owner;
    return Object().FindComponentAbove<InGameUIPage>(true);
}

void GameOverPage::OnCreate() {
    // Rows already in the list are kept, so they are not added a second time.
    if (!gameOverItems.empty())
        return;
    if (engine::SceneObject* parent = gameOverItemsParent.Get()) {
        const engine::Transform& rows = parent->GetTransform();
        // Only direct children are looked at, and one without a GameOverItem is skipped. The order
        // found here is the index ComputeProgress uses to pick each row's count.
        for (std::size_t i = 0; i < rows.ChildCount(); ++i)
            if (GameOverItem* item = rows.Child(i).FindComponent<GameOverItem>())
                gameOverItems.emplace_back(item);
    }
}

void GameOverPage::SetActive(bool state) {
    Object().SetActive(state);
}

void GameOverPage::Open() {
    // Read before SetActive, because afterwards the page would count as showing in either case.
    const bool wasShowing = Object().ActiveInHierarchy();
    SetActive(true);
    // Shown already (a run ended again with the page up): open it again.
    if (wasShowing)
        OnEnable();
}

// The marks are cleared before ShowGameOver, which skips the scoring while scored is still true.
// Without a session there is no offer and the results come at once.
void GameOverPage::OnEnable() {
    scored = false;
    newBest = false;
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    ShowGameOver(!(session && session->CanRessurect()));
}

// Runs when the page is hidden, also after a paid continue: RessurectPlayer hides the page, and
// this restarts the clock the offer had stopped.
void GameOverPage::OnDisable() {
    offerOpen = false;
    pausedByOffer_ = false;
    ResumeClockIfPaused();
}

void GameOverPage::Focus(const engine::Ref<engine::Selectable>& button) {
    if (auto* events = GetEngine().GetService<engine::EventSystem>())
        if (engine::Selectable* first = button.Get())
            events->SetSelected(&first->Object());
}

void GameOverPage::ShowGameOver(bool endGame) {
    if (engine::SceneObject* offer = saveMePanel.Get())
        offer->SetActive(!endGame);
    if (engine::SceneObject* results = gameOverPanel.Get())
        results->SetActive(endGame);
    if (!endGame) {
        offerOpen = true;
        offerLeft_ = kSaveMeSeconds;
        SetLabel(saveMeCountdownText, std::to_string(static_cast<int>(std::ceil(offerLeft_))));
        TimeManager* time = TimeManager::FindInstance();
        // pausedByOffer_ limits an offer to one PauseGame, even if ShowGameOver(false) is called
        // again while it is up.
        if (time && !pausedByOffer_) {
            time->PauseGame();
            pausedByOffer_ = true;
        }
        Focus(saveMeFirstButton);
        return;
    }
    // Closed before the scoring, so a late press on the continue button returns early and the
    // countdown in OnFrame stops.
    offerOpen = false;
    pausedByOffer_ = false;
    ResumeClockIfPaused();
    // A run is scored once, however often the results are asked for.
    if (!scored)
        ComputeProgress();
    Focus(resultsFirstButton);
}

void GameOverPage::OnClickAgainstCoins() {
    // One continue per offer: a second press (or the countdown in the same frame) finds
    // the offer gone.
    if (!offerOpen)
        return;
    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    // Exactly 100 coins are enough. With fewer, the offer stays open and its countdown goes on;
    // the label is the fallback when no purchase screen answers.
    if (profile.Coins() < SAVE_ME_COST) {
        UIManager* ui = UIManager::FindInstance();
        if (ui && AnswersMessage(ui->Object(), "ShowPurchaseScreen"))
            ui->Object().Send("ShowPurchaseScreen");
        else
            SetLabel(saveMeCountdownText, "Not enough coins");
        return;
    }
    // The offer is closed first, then the price is taken and saved, and only then is the player
    // brought back.
    offerOpen = false;
    profile.SetCoins(profile.Coins() - SAVE_ME_COST);
    profile.SaveGameData();
    if (InGameUIPage* owner = Page())
        owner->RessurectPlayer();
}

void GameOverPage::DontContinue() {
    ShowGameOver(true);
}

// The owner is looked up before the page is hidden. Quitting leaves the rest to the owner;
// restarting resumes the clock and hides this page before the new run is asked for.
void GameOverPage::OnClickQuitRestart(bool quit) {
    InGameUIPage* owner = Page();
    if (quit) {
        if (owner)
            owner->QuitFromGame();
        return;
    }
    ResumeClockIfPaused();
    SetActive(false);
    if (owner)
        owner->RestartFromGame();
}

void GameOverPage::ComputeProgress() {
    scored = true;
    InGameUIPage* owner = Page();
    const RaceSession* session = GetEngine().GetService<RaceSession>();
    const GameMode mode = session ? session->RunMode() : GameMode::Single;
    const bool isDouble = mode == GameMode::Double;
    const std::int32_t distance = owner ? owner->interfaceDistance : 0;
    const std::int32_t nearMisses = session ? session->nearMissCount() : 0;
    const float highSpeed = owner ? owner->timeHighSpeed : 0.0f;
    const float wrongLane = owner ? owner->timeWrongLane : 0.0f;
    const std::int32_t coins = session ? session->CoinsCollected() : 0;
    // The rows show whole seconds with the fraction dropped, so 12.9 counts as 12, while the score
    // below uses the full value.
    const auto highSpeedWhole = static_cast<std::int32_t>(highSpeed);
    const auto wrongLaneWhole = isDouble ? static_cast<std::int32_t>(wrongLane) : 0;

    // The order must match GameOverItem::titles, since the row's index picks its count.
    const std::int32_t counts[] = {distance, nearMisses, highSpeedWhole, coins, wrongLaneWhole};
    totalCurrency = 0;
    for (std::size_t i = 0; i < gameOverItems.size(); ++i) {
        GameOverItem* row = gameOverItems[i].Get();
        if (!row)
            continue;
        const std::int32_t count = i < std::size(counts) ? counts[i] : 0;
        // The fifth row is the wrong lane, shown in the Double mode and hidden in the others,
        // where its count is 0.
        if (i == 4)
            row->SetValue(isDouble, count);
        else
            row->SetValue(count);
        totalCurrency += row->currency;
    }

    const float sum = highSpeed + static_cast<float>(distance + nearMisses) +
                      static_cast<float>(coins) + (isDouble ? wrongLane : 0.0f);
    // Rounded up once, after adding. In Double, 1500 m, 8 near misses, 20 coins, 12.4 s of high
    // speed and 3.5 s in the wrong lane add up to 1543.9 and score 1544; in another mode the wrong
    // lane is left out and 1540.4 scores 1541.
    totalScore = static_cast<std::int32_t>(std::ceil(sum));
    scoredHighSpeed = highSpeed;
    scoredWrongLane = wrongLane;
    // The seconds are cleared once they have been copied, so a later scoring does not count them
    // again.
    if (owner) {
        owner->timeHighSpeed = 0.0f;
        owner->timeWrongLane = 0.0f;
    }

    SetLabel(totalCurrencyWonText, GameUtils::GetValueFormated(totalCurrency));
    countUp_.Start(0, totalCurrency);

    PlayerDataPersistant& profile = PlayerDataPersistant::Instance();
    const auto modeIndex = static_cast<std::size_t>(mode);
    const std::vector<std::int32_t>& best = profile.GameModeScores();
    const bool scoredMode = !PlayGameCenterManager::LeaderboardOf(mode).empty();
    // Decided before ReportRunResults, which deals with the new best itself. Equalling the old
    // best is not a new one, and a mode without a leaderboard or a stored score has none.
    newBest = scoredMode && modeIndex < best.size() && best[modeIndex] < totalScore;
    // The achievements, the new best and its leaderboard post.
    PlayGameCenterManager::Instance().ReportRunResults(mode, totalScore, wrongLaneWhole,
                                                       static_cast<float>(distance));

    std::string scoreLine = "Score ";
    scoreLine += GameUtils::GetValueFormated(totalScore);
    SetLabel(scoreText, scoreLine);
    if (scoredMode && modeIndex < best.size()) {
        std::string bestLine = newBest ? "New best! " : "Best ";
        bestLine += GameUtils::GetValueFormated(best[modeIndex]);
        SetLabel(bestScoreText, bestLine);
    } else {
        SetLabel(bestScoreText, "");
    }

    // The wallet gets the coins picked up, not the rewards.
    profile.AddCoins(coins);
    // Built after AddCoins, so the label shows the balance with this run's coins in it.
    std::string wallet = "Wallet ";
    wallet += GameUtils::GetValueFormated(profile.Coins());
    SetLabel(walletText, wallet);

    if (mode != GameMode::FreeRide) {
        // Each metre adds between 0.001 and 0.005, drawn once per run: 2000 m adds 2 to 10.
        // FreeRide adds nothing.
        const float factor = GetEngine().Rng().Range(0.001f, 0.005f);
        profile.SetLevelProgress(profile.LevelProgress() + factor * static_cast<float>(distance));
    }
    // Written at once: a game closed or killed on the results keeps what the run won.
    profile.SaveGameData();
}

void GameOverPage::OnFrame() {
    if (countUp_.running) {
        const std::int64_t value = countUp_.Step(GetEngine().GetTime().FrameDeltaTime());
        SetLabel(totalCurrencyWonText, GameUtils::GetValueFormated(value));
    }
    if (!offerOpen)
        return;
    const engine::Input* input = GetEngine().GetService<engine::Input>();
    // The return keeps the countdown from declining the same offer again in this frame.
    if (input && input->BackPressed()) {
        DontContinue();
        return;
    }
    // The game is paused under the offer: its countdown runs on real time.
    const float before = offerLeft_;
    offerLeft_ -= GetEngine().GetTime().RealDeltaTime();
    if (offerLeft_ <= 0.0f) {
        DontContinue();
        return;
    }
    // The label is rewritten only when the rounded-up second changes: going from 5.02 to 4.99
    // turns "6" into "5".
    if (std::ceil(before) != std::ceil(offerLeft_))
        SetLabel(saveMeCountdownText, std::to_string(static_cast<int>(std::ceil(offerLeft_))));
}

// The strings are the names that scene data and messages use. The rows are not listed, as OnCreate
// collects them.
void GameOverPage::Describe(engine::TypeBuilder& b) {
    b.Field<&GameOverPage::saveMeBtn>("saveMeBtn");
    b.Field<&GameOverPage::saveMePanel>("saveMePanel");
    b.Field<&GameOverPage::gameOverPanel>("gameOverPanel");
    b.Field<&GameOverPage::gameOverItemsParent>("gameOverItemsParent");
    b.Field<&GameOverPage::totalCurrencyWonText>("totalCurrencyWonText");
    b.Field<&GameOverPage::saveMeCountdownText>("saveMeCountdownText");
    b.Field<&GameOverPage::scoreText>("scoreText");
    b.Field<&GameOverPage::bestScoreText>("bestScoreText");
    b.Field<&GameOverPage::walletText>("walletText");
    b.Field<&GameOverPage::saveMeFirstButton>("saveMeFirstButton");
    b.Field<&GameOverPage::resultsFirstButton>("resultsFirstButton");
    b.Field<&GameOverPage::page>("page");
    b.Message<&GameOverPage::OnClickAgainstCoins>("OnClickAgainstCoins");
    b.Message<&GameOverPage::DontContinue>("DontContinue");
    b.Message<&GameOverPage::PlayAd>("PlayAd");
    b.Message<&GameOverPage::OnClickQuitRestart>("OnClickQuitRestart");
}

} // namespace game
