#pragma once
// The game-services platform: the player's account on the platform, leaderboards and
// achievements, and the platform's own screens for them. A phone build puts the platform's
// library behind it; this build's back end is local_game_services.hpp, which keeps them in
// the data folder and draws the screens in the game's window.
//
// Callbacks arrive on the main thread. A report is answered true only once the platform
// holds it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// The player as the platform knows them.
struct PlayerAccount {
    std::string id;
    std::string name;
};

/// The game-services platform.
class GameServices {
public:
    /// Receives whether the request succeeded.
    using Done = std::function<void(bool ok)>;

    virtual ~GameServices() = default;

    /// Whether the platform's local user is signed in.
    virtual bool IsSignedIn() const = 0;
    /// The signed-in player (empty fields when signed out).
    virtual const PlayerAccount& LocalPlayer() const = 0;
    /// Asks the platform to sign the local user in; `done` says whether they are.
    virtual void SignIn(Done done) = 0;

    /// Reports a score to a leaderboard (higher is better). Refused while signed out.
    virtual void ReportScore(std::string_view leaderboardId, std::int64_t score, Done done) = 0;
    /// Reports progress towards an achievement, in percent (100 unlocks it; progress never
    /// goes back). Refused while signed out.
    virtual void ReportProgress(std::string_view achievementId, double percent, Done done) = 0;

    /// Opens the platform's leaderboards screen, on `leaderboardId` (or the first board).
    virtual void ShowLeaderboards(std::string_view leaderboardId = {}) = 0;
    /// Opens the platform's achievements screen.
    virtual void ShowAchievements() = 0;
};

} // namespace engine
