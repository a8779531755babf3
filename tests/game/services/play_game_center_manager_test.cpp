// The game's front to the game services, on the local back end with the game's screens:
// sign-in, the results page's report (a score goes up only above the best, achievements
// at their thresholds), what the screens show of it, a failed report sent again once, and
// everything still there after the program starts again.

#include "engine/services/leaderboard_screen.hpp"
#include "game/data/player_data_persistant.hpp"
#include "game/services/play_game_center_manager.hpp"
#include "game/services/service_settings.hpp"
#include "tests/engine/services/services_fixture.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::LocalGameServices;
using game::GameMode;
using game::GPGSIds;
using game::PlayGameCenterManager;

class PlayGameCenterManagerTest : public lanefire::test::ServicesTest {
protected:
    PlayGameCenterManagerTest() {
        game::ServiceSettings::SetInstance(nullptr);
        game::PlayerDataPersistant::ResetInstance();
        PlayGameCenterManager::ResetInstance();
    }
    ~PlayGameCenterManagerTest() override {
        PlayGameCenterManager::ResetInstance();
        game::PlayerDataPersistant::ResetInstance();
    }

    // The back end the game runs with: the settings' ids and the game's screens.
    std::unique_ptr<LocalGameServices>
    GameServices(engine::ScoreBook book = engine::ScoreBook::InMemory(), bool signedIn = true) {
        const GPGSIds& ids = GPGSIds::Current();
        return std::make_unique<LocalGameServices>(engine, std::move(book), calendar,
                                                   ServiceLook(signedIn), ids.Leaderboards(),
                                                   ids.Achievements());
    }
    static std::vector<std::int64_t> Board(const LocalGameServices& s, GameMode mode) {
        std::vector<std::int64_t> scores;
        for (const engine::ScoreEntry& e :
             s.Book().TopScores(PlayGameCenterManager::LeaderboardOf(mode)))
            scores.push_back(e.score);
        return scores;
    }
    static bool Unlocked(const LocalGameServices& s, const engine::ServiceItem& achievement) {
        return s.Book().Progress(achievement.id).IsUnlocked();
    }
};

TEST_F(PlayGameCenterManagerTest, ASecondSignInOnlySaysSoAndSignedOutReportsGoNowhere) {
    auto services = GameServices(engine::ScoreBook::InMemory(), /*signedIn=*/false);
    // The first use signs in (the local player says yes at once).
    PlayGameCenterManager& manager = PlayGameCenterManager::Instance();
    EXPECT_EQ(manager.authproMessage, "Signing In.");
    EXPECT_TRUE(manager.Authenticated());
    EXPECT_FALSE(manager.Authenticating);
    for (int call = 1; call <= 2; ++call) {
        manager.Authenticate();
        EXPECT_EQ(log.Count(engine::LogLevel::Info, "Ignoring repeated call to Authenticate()."),
                  static_cast<std::size_t>(call));
    }

    services->SignOut();
    log.Clear();
    manager.PostToLeaderboard(500, GPGSIds::Current().leaderboard_single_lane_leaderboard.id);
    manager.UnlockAchievement(GPGSIds::Current().achievement_30_sec_of_wrong_lane_driving.id, 100);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(manager.PendingReports(), 0u);
    EXPECT_TRUE(Board(*services, GameMode::Single).empty());
}

struct FinishedRun {
    GameMode mode;
    std::int32_t total;
    std::int32_t wrongLaneSeconds;
    float distance;
    std::vector<std::int64_t> board; // the mode's board afterwards
    bool wrongLaneUnlocked;
    bool distanceUnlocked;
};

// One player's runs in order: each row is what the boards and achievements hold after it.
TEST_F(PlayGameCenterManagerTest, RunsPostOnlyAboveTheBestAndUnlockAtTheirThresholds) {
    auto services = GameServices();
    PlayGameCenterManager& manager = PlayGameCenterManager::Instance();
    const GPGSIds& ids = GPGSIds::Current();
    const FinishedRun runs[] = {
        {GameMode::Single, 1000, 0, 900, {1000}, false, false},
        {GameMode::Single, 900, 0, 800, {1000}, false, false},
        {GameMode::Single, 1000, 0, 900, {1000}, false, false}, // equal: not above the best
        {GameMode::Single, 1292, 45, 1234, {1292, 1000}, false, false},
        {GameMode::Double, 500, 29, 700, {500}, false, false},
        {GameMode::Double, 400, 30, 650, {500}, true, false}, // unlocks without a best
        {GameMode::TimeTrial, 3000, 0, 4999.0f, {3000}, true, false},
        {GameMode::TimeTrial, 2000, 0, 4999.5f, {3000}, true, true},
        {GameMode::FreeRide, 99999, 60, 9000, {}, true, true},
        {GameMode::Multi, 99999, 60, 9000, {}, true, true},
    };
    std::size_t posts = 0;
    for (const FinishedRun& run : runs) {
        SCOPED_TRACE(std::to_string(static_cast<int>(run.mode)) + " " + std::to_string(run.total));
        const auto& best = game::PlayerDataPersistant::Instance().GameModeScores();
        const auto mode = static_cast<std::size_t>(run.mode);
        const std::int32_t before = mode < best.size() ? best[mode] : 0;
        manager.ReportRunResults(run.mode, run.total, run.wrongLaneSeconds, run.distance);
        if (!PlayGameCenterManager::LeaderboardOf(run.mode).empty()) {
            EXPECT_EQ(Board(*services, run.mode), run.board);
            EXPECT_EQ(best[mode], std::max(before, run.total));
            if (run.total > before)
                ++posts;
        }
        EXPECT_EQ(Unlocked(*services, ids.achievement_30_sec_of_wrong_lane_driving),
                  run.wrongLaneUnlocked);
        EXPECT_EQ(Unlocked(*services, ids.achievement_reach_5000_meters_in_time_trial),
                  run.distanceUnlocked);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Posted ? True"), posts);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Posted ? False"), 0u);
    manager.ReportFinalChallengeRace();
    EXPECT_TRUE(Unlocked(*services, ids.achievement_play_the_final_challenge_mode_race));
    ExpectNoErrors();
}

// The landing page's buttons open the screens (signed in, the leaderboards button used to
// do nothing), and they show what the runs posted.
TEST_F(PlayGameCenterManagerTest, TheScreensShowWhatTheRunsPosted) {
    auto services = GameServices();
    PlayGameCenterManager& manager = PlayGameCenterManager::Instance();
    manager.ReportRunResults(GameMode::Single, 1292, 0, 1234);
    manager.ReportRunResults(GameMode::Single, 2048, 0, 2000);
    manager.ReportRunResults(GameMode::Double, 777, 31, 900);

    manager.ShowLeaderboardUI();
    Step();
    ASSERT_NE(services->OpenScreen(), nullptr);
    const auto* board = services->OpenScreen()->FindComponent<engine::LeaderboardScreen>();
    ASSERT_EQ(board->RowCount(), 2u);
    EXPECT_EQ(TextAt(*board->Row(0), "Score"), "2,048");
    EXPECT_EQ(TextAt(*board->Row(1), "Score"), "1,292");
    EXPECT_EQ(TextAt(*board->Row(1), "Name"), "Ana");
    EXPECT_EQ(TextAt(*board->Row(1), "Date"), "2025-10-02");
    EXPECT_EQ(TextAt(*board->Tab(0), "Label"), "Single lane");

    manager.ShowAchievementsUI();
    Step();
    const auto* feats = services->OpenScreen()->FindComponent<engine::AchievementsScreen>();
    ASSERT_NE(feats, nullptr);
    EXPECT_EQ(TextAt(*services->OpenScreen(), "Summary"), "1 of 3 unlocked");
    EXPECT_EQ(TextAt(*feats->Row(0), "Title"), "Against the flow");
    EXPECT_EQ(TextAt(*feats->Row(0), "State"), "Unlocked 2025-10-02");
    EXPECT_EQ(TextAt(*feats->Row(1), "State"), "Locked");
    ExpectNoErrors();
}

// The program ends (or is killed) after a run: the next start shows the same boards.
TEST_F(PlayGameCenterManagerTest, PostedRunsAreOnTheScreensAfterARestart) {
    lanefire::test::ScratchFolder folder;
    {
        auto services = GameServices(engine::ScoreBook::Open(folder.Path()));
        PlayGameCenterManager::Instance().ReportRunResults(GameMode::TimeTrial, 5123, 0, 5200);
    }
    PlayGameCenterManager::ResetInstance();
    game::PlayerDataPersistant::ResetInstance();
    auto services = GameServices(engine::ScoreBook::Open(folder.Path()));
    PlayGameCenterManager::Instance().ShowLeaderboardUI();
    Step();
    auto* board = services->OpenScreen()->FindComponent<engine::LeaderboardScreen>();
    ASSERT_TRUE(ui().Click(board->Tab(2)->Path()));
    ASSERT_EQ(board->RowCount(), 1u);
    EXPECT_EQ(TextAt(*board->Row(0), "Score"), "5,123");
    EXPECT_TRUE(
        Unlocked(*services, GPGSIds::Current().achievement_reach_5000_meters_in_time_trial));
    ExpectNoErrors();
}

// A platform that loses some reports: what it lost is sent again with the next report,
// once, and what landed is never sent twice.
class LossyServices final : public engine::GameServices {
public:
    int lose = 0;
    std::vector<std::string> landed;

    bool IsSignedIn() const override { return true; }
    const engine::PlayerAccount& LocalPlayer() const override { return player_; }
    void SignIn(Done done) override { done(true); }
    void ReportScore(std::string_view board, std::int64_t score, Done done) override {
        Answer(std::string(board) + " " + std::to_string(score), done);
    }
    void ReportProgress(std::string_view id, double percent, Done done) override {
        Answer(std::string(id) + " " + std::to_string(static_cast<int>(percent)), done);
    }
    void ShowLeaderboards(std::string_view) override {}
    void ShowAchievements() override {}

private:
    void Answer(std::string what, const Done& done) {
        const bool ok = lose-- <= 0;
        if (ok)
            landed.push_back(std::move(what));
        done(ok);
    }
    engine::PlayerAccount player_{"local", "Ana"};
};

TEST_F(PlayGameCenterManagerTest, AReportThePlatformLostIsSentAgainOnceWithTheNext) {
    LossyServices lossy;
    engine.SetService<engine::GameServices>(&lossy);
    PlayGameCenterManager& manager = PlayGameCenterManager::Instance();
    lossy.lose = 2;
    manager.PostToLeaderboard(1500, "single");
    EXPECT_EQ(manager.PendingReports(), 1u);
    // The next report sends it first: lost again, it stays; the new one lands.
    manager.PostToLeaderboard(1800, "double");
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Posted ? False"), 2u);
    EXPECT_EQ(manager.PendingReports(), 1u);
    EXPECT_EQ(lossy.landed, (std::vector<std::string>{"double 1800"}));

    lossy.lose = 0;
    manager.UnlockAchievement("far", 100);
    EXPECT_EQ(lossy.landed, (std::vector<std::string>{"double 1800", "single 1500", "far 100"}));
    EXPECT_EQ(manager.PendingReports(), 0u);
    manager.PostToLeaderboard(1900, "double");
    EXPECT_EQ(lossy.landed.size(), 4u) << "a report that landed was sent again";

    // A lost achievement says so (its result was once ignored) and goes again too.
    lossy.lose = 1;
    manager.UnlockAchievement("wrong", 100);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Achievement wrong not reported."});
    manager.PostToLeaderboard(2000, "double");
    EXPECT_EQ(lossy.landed.back(), "double 2000");
    EXPECT_EQ(lossy.landed[lossy.landed.size() - 2], "wrong 100");
    EXPECT_EQ(manager.PendingReports(), 0u);
    engine.SetService<engine::GameServices>(nullptr);
}

} // namespace
