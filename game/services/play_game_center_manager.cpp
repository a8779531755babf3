/*
 * Passes scores and achievements to the platform's game services and keeps those that fail while
 * signed in. Each report first calls SendPending, which sends the kept ones again, and a
 * successful sign-in does the same. The platform answers through callbacks that hold a weak
 * pointer to the manager, so an answer arriving after ResetInstance is harmless to the new
 * manager. ReportRunResults sits on top: it turns a finished run into achievements, a new best in
 * the profile and a leaderboard post.
 */
#include "game/services/play_game_center_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/services/game_services.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/service_settings.hpp"

#include <algorithm>

namespace game {

PlayGameCenterManager& PlayGameCenterManager::Instance() {
    if (!_instance) {
        _instance = std::make_shared<PlayGameCenterManager>();
        // Must be set before Authenticate, whose callback copies this weak pointer; an empty copy
        // could not find the manager, and Authenticating would stay true.
        _instance->self_ = _instance;
        _instance->authproMessage = "Signing In.";
        _instance->Authenticate();
    }
    return *_instance;
}

void PlayGameCenterManager::ResetInstance() {
    // References obtained from Instance() earlier are no longer valid after this.
    _instance.reset();
}

engine::GameServices* PlayGameCenterManager::Platform() {
    // Looked up on each call and not stored, so the manager follows a change of engine.
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetService<engine::GameServices>() : nullptr;
}

bool PlayGameCenterManager::Authenticated() const {
    const engine::GameServices* platform = Platform();
    return platform && platform->IsSignedIn();
}

void PlayGameCenterManager::Authenticate() {
    engine::GameServices* platform = Platform();
    if (Authenticated() || Authenticating) {
        engine::log::Info("Ignoring repeated call to Authenticate().");
        return;
    }
    if (!platform)
        return; // nothing to sign in to; a later call may find a platform
    // Set before SignIn, so that an answer given at once clears it afterwards and not before.
    Authenticating = true;
    // The flag clears when the platform answers, so a sign-in that failed can be tried
    // again instead of blocking every later attempt.
    platform->SignIn([weak = self_](bool ok) {
        std::shared_ptr<PlayGameCenterManager> self = weak.lock();
        if (!self)
            return;
        self->Authenticating = false;
        if (ok)
            self->SendPending();
    });
}

void PlayGameCenterManager::UnlockAchievement(std::string_view achId, double progress) {
    engine::GameServices* platform = Platform();
    // Being signed in implies a platform, so the pointer needs no null check of its own below.
    if (!Authenticated())
        return;
    SendPending();
    // The callback owns a copy of the id, because the caller's view may have ended by the time the
    // platform answers.
    platform->ReportProgress(achId, progress,
                             [weak = self_, id = std::string(achId), progress](bool ok) {
                                 std::shared_ptr<PlayGameCenterManager> self = weak.lock();
                                 if (ok) {
                                     if (self)
                                         self->pendingProgress_.erase(id);
                                     return;
                                 }
                                 engine::log::Error("Achievement {} not reported.", id);
                                 if (self) {
                                     // A new id starts at 0, so the failed progress is stored as
                                     // it is; with 40 kept, a failed 25 leaves 40.
                                     double& kept = self->pendingProgress_[id];
                                     kept = std::max(kept, progress);
                                 }
                             });
}

void PlayGameCenterManager::PostToLeaderboard(std::int64_t score, std::string_view leaderboardID) {
    engine::GameServices* platform = Platform();
    if (!Authenticated())
        return;
    SendPending();
    platform->ReportScore(leaderboardID, score,
                          [weak = self_, id = std::string(leaderboardID), score](bool ok) {
                              engine::log::Info("Posted ? {}", ok ? "True" : "False");
                              std::shared_ptr<PlayGameCenterManager> self = weak.lock();
                              if (!self)
                                  return;
                              // Looked up when the answer comes, since other reports may have
                              // changed the map meanwhile. With 900 kept, a landed 1200 removes
                              // it, a landed 700 leaves it, and a failed 1200 replaces it.
                              const auto it = self->pendingScores_.find(id);
                              if (ok) {
                                  // A better score landing makes a kept lower one pointless.
                                  if (it != self->pendingScores_.end() && it->second <= score)
                                      self->pendingScores_.erase(it);
                              } else if (it == self->pendingScores_.end() || it->second < score) {
                                  self->pendingScores_.insert_or_assign(id, score);
                              }
                          });
}

void PlayGameCenterManager::SendPending() {
    engine::GameServices* platform = Platform();
    if (!platform || !platform->IsSignedIn())
        return;
    // Taken out first: each goes once now, and comes back only if it fails again.
    const auto scores = std::exchange(pendingScores_, {});
    // Both maps have to be emptied before the loops: the two report methods call SendPending
    // themselves, and with full maps they would send the same entries again and again without end.
    const auto progress = std::exchange(pendingProgress_, {});
    for (const auto& [board, score] : scores)
        PostToLeaderboard(score, board);
    for (const auto& [achievement, percent] : progress)
        UnlockAchievement(achievement, percent);
}

void PlayGameCenterManager::ShowAchievementsUI() {
    if (Authenticated())
        Platform()->ShowAchievements();
    else
        Authenticate();
}

// While signed out this only begins a sign-in. The screen does not open when that succeeds, so it
// has to be asked for again.
void PlayGameCenterManager::ShowLeaderboardUI() {
    if (Authenticated())
        Platform()->ShowLeaderboards();
    else
        Authenticate();
}

// The empty result is what tells ReportRunResults that a mode keeps no score.
std::string_view PlayGameCenterManager::LeaderboardOf(GameMode mode) {
    const GPGSIds& ids = GPGSIds::Current();
    switch (mode) {
    case GameMode::Single:
        return ids.leaderboard_single_lane_leaderboard.id;
    case GameMode::Double:
        return ids.leaderboard_dual_lane_leaderboard.id;
    case GameMode::TimeTrial:
        return ids.leaderboard_time_trial_leaderboard.id;
    default:
        return {};
    }
}

void PlayGameCenterManager::ReportRunResults(GameMode mode, std::int32_t totalScore,
                                             std::int32_t wrongLaneSeconds, float distance) {
    const GPGSIds& ids = GPGSIds::Current();
    // Achievements are judged before the score, so a run below the best can still earn one. Here
    // 29 seconds is too few and 30 is enough; below, exactly 4999 meters is not.
    if (mode == GameMode::Double && wrongLaneSeconds >= 30)
        UnlockAchievement(ids.achievement_30_sec_of_wrong_lane_driving.id, 100.0);
    if (mode == GameMode::TimeTrial && distance > 4999.0f)
        UnlockAchievement(ids.achievement_reach_5000_meters_in_time_trial.id, 100.0);
    const std::string_view board = LeaderboardOf(mode);
    if (board.empty())
        return;
    // A reference into the profile, so the assignment below changes the stored best itself.
    std::vector<std::int32_t>& best = PlayerDataPersistant::Instance().GameModeScores();
    const auto index = static_cast<std::size_t>(mode);
    // The mode's number is the index, checked against the list's size before it is read. A best of
    // 1200 lets 1201 through and stops 1200.
    if (index >= best.size() || best[index] >= totalScore)
        return;
    best[index] = totalScore;
    PostToLeaderboard(totalScore, board);
}

// Reports full progress in one step; like other reports, it is dropped while signed out.
void PlayGameCenterManager::ReportFinalChallengeRace() {
    UnlockAchievement(GPGSIds::Current().achievement_play_the_final_challenge_mode_race.id, 100.0);
}

} // namespace game
