#pragma once
// The game's front to the platform's game services: sign-in, the three leaderboards and
// the three achievements (GPGSIds), and the platform's screens for them.

#include "game/core/game_mode.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class GameServices;
}

namespace game {

/// One per process, made on first use (Instance). It talks to the engine's GameServices
/// platform of the moment; without one (tests, a build without services) it is signed out.
///
/// Reports while signed out are dropped, as the platform would refuse them. A report the
/// platform failed to keep while signed in is kept here (the best score per leaderboard, the
/// furthest progress per achievement) and sent again with the next report or sign-in, once
/// each time: never in a loop, and never twice once it landed.
class PlayGameCenterManager {
public:
    /// The process's manager, made (and signing in) on first use.
    static PlayGameCenterManager& Instance();
    /// Forgets the manager, so the next Instance() makes a new one (tests, a new engine).
    static void ResetInstance();

    /// A sign-in is on its way.
    bool Authenticating = false;
    std::string authproMessage;

    /// Whether the platform's local user is signed in.
    bool Authenticated() const;

    /// Asks the platform to sign the local user in, unless signed in or asking already
    /// (then it only says so in the log).
    void Authenticate();
    /// Reports `progress` percent towards the achievement `achId`.
    void UnlockAchievement(std::string_view achId, double progress);
    /// Reports `score` to the leaderboard `leaderboardID`; the log says "Posted ? True" or
    /// "Posted ? False" when the platform answers.
    void PostToLeaderboard(std::int64_t score, std::string_view leaderboardID);
    /// Opens the platform's achievements screen (or signs in first).
    void ShowAchievementsUI();
    /// Opens the platform's leaderboards screen (or signs in first).
    void ShowLeaderboardUI();
    /// Kept for the platform's developer tools: a player's achievements are never reset.
    void ResetAchievements() {}

    /// What the results page reports when it scores a run: the wrong-lane achievement (a
    /// Double run with 30 s or more in the wrong lane), the distance achievement (a
    /// TimeTrial run beyond 4999 m), and for Single, Double and TimeTrial a total above the
    /// profile's best of the mode becomes the new best and goes to the mode's leaderboard.
    /// A total equal to the best (the same run scored twice) posts nothing.
    void ReportRunResults(GameMode mode, std::int32_t totalScore, std::int32_t wrongLaneSeconds,
                          float distance);
    /// The online map's final world was chosen.
    void ReportFinalChallengeRace();

    /// The leaderboard of a scored mode, or empty for FreeRide and Multi.
    static std::string_view LeaderboardOf(GameMode mode);
    /// Reports waiting to be sent again.
    std::size_t PendingReports() const { return pendingScores_.size() + pendingProgress_.size(); }

private:
    static engine::GameServices* Platform();
    // Sends what failed before, once.
    void SendPending();

    static inline std::shared_ptr<PlayGameCenterManager> _instance;
    std::weak_ptr<PlayGameCenterManager> self_;
    std::map<std::string, std::int64_t, std::less<>> pendingScores_;
    std::map<std::string, double, std::less<>> pendingProgress_;
};

} // namespace game
