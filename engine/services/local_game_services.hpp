#pragma once
// The local game services: a player signed in on this machine, leaderboards and
// achievements kept in the data folder (score_book.hpp), and the leaderboards and
// achievements screens drawn in the game's window over everything but a full-screen
// advert (canvas order 950), kept across scene changes until closed.

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/services/achievements_screen.hpp"
#include "engine/services/game_services.hpp"
#include "engine/services/score_book.hpp"

#include <string>
#include <vector>

namespace engine {

class Calendar;
class TypeBuilder;

/// A leaderboard or an achievement the game defines: its platform id and what the screens
/// call it.
struct ServiceItem {
    std::string id;
    std::string title;
    std::string description;

    static void Describe(TypeBuilder& b);
};

/// How the local services behave.
struct LocalGameServicesSettings {
    /// The name the local player has on the leaderboards.
    std::string playerName = "Player";
    /// Whether the local player is signed in from the start (else at the first SignIn).
    bool signedIn = true;
    /// The templates of the two screens; without one, that screen does not open.
    std::string leaderboardsTemplate;
    std::string achievementsTemplate;

    static void Describe(TypeBuilder& b);
};

/// The local back end: the engine's GameServices service while it lives (make it after the
/// template library, destroy it before the engine). Reports are checked against the
/// leaderboards and achievements it was given; an unknown id is refused, as a platform
/// refuses one it was never told of. Callbacks are called before the call returns.
class LocalGameServices final : public GameServices {
public:
    static constexpr int kScreenSortingOrder = 950;
    static constexpr const char* kPlayerId = "local";

    LocalGameServices(Engine& engine, ScoreBook book, const Calendar& calendar,
                      LocalGameServicesSettings settings, std::vector<ServiceItem> leaderboards,
                      std::vector<ServiceItem> achievements);
    ~LocalGameServices() override;
    LocalGameServices(const LocalGameServices&) = delete;
    LocalGameServices& operator=(const LocalGameServices&) = delete;

    bool IsSignedIn() const override { return signedIn_; }
    const PlayerAccount& LocalPlayer() const override;
    void SignIn(Done done) override;
    void ReportScore(std::string_view leaderboardId, std::int64_t score, Done done) override;
    void ReportProgress(std::string_view achievementId, double percent, Done done) override;
    void ShowLeaderboards(std::string_view leaderboardId = {}) override;
    void ShowAchievements() override;

    /// The local player signs out (a later SignIn signs them in again).
    void SignOut();
    /// The screen open now (leaderboards or achievements), or null.
    SceneObject* OpenScreen() const { return screen_.Get(); }
    /// Closes the open screen, as its close button does.
    void CloseScreen();

    const std::vector<ServiceItem>& Leaderboards() const { return leaderboards_; }
    const std::vector<ServiceItem>& Achievements() const { return achievements_; }
    const ScoreBook& Book() const { return book_; }
    /// Every achievement with its progress, in the order given.
    std::vector<AchievementView> AchievementViews() const;

private:
    enum class ScreenKind { None, Leaderboards, Achievements };

    const ServiceItem* FindItem(const std::vector<ServiceItem>& items, std::string_view id) const;
    // Copies a screen's template over the game; null when it cannot be drawn.
    SceneObject* OpenScreenFrom(const std::string& templateName, const char* what);
    void ShowBoard(std::size_t index);
    // Shows what the record holds now on the open screen.
    void Refresh();

    Engine& engine_;
    ScoreBook book_;
    const Calendar& calendar_;
    LocalGameServicesSettings settings_;
    std::vector<ServiceItem> leaderboards_;
    std::vector<ServiceItem> achievements_;
    PlayerAccount player_;
    PlayerAccount signedOut_;
    bool signedIn_ = false;
    Ref<SceneObject> screen_;
    ScreenKind screenKind_ = ScreenKind::None;
    std::size_t board_ = 0;
};

} // namespace engine
