// The local game services: reports need a signed-in player and a known id, and the
// leaderboards and achievements screens show what was posted, with name and date, also
// after the program starts again.

#include "engine/input/input_driver.hpp"
#include "engine/services/leaderboard_screen.hpp"
#include "tests/engine/services/services_fixture.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::LeaderboardScreen;
using engine::LocalGameServices;

// Drives a LocalGameServices and its score book from the outside: a test posts scores or progress,
// shows a screen, steps the engine and then reads the texts a player would see. Report turns the
// callback answer into a value, and Rows flattens the open leaderboard into strings, so whole
// boards can be compared at once. The fixture's calendar supplies the dates, and its log collects
// error lines, which most tests expect to stay empty. Rows needs the leaderboards to be the open
// screen. The last test checks the number grouping on its own.
class LocalGameServicesTest : public lanefire::test::ServicesTest {
protected:
    // What the platform answered to one report.
    static std::optional<bool> Report(LocalGameServices& s, std::string_view board,
                                      std::int64_t score) {
        // Starts empty and is filled by reference, so the answer has to come before ReportScore
        // returns. An empty optional equals neither true nor false, so a report that never answers
        // fails either comparison in the callers.
        std::optional<bool> answer;
        s.ReportScore(board, score, [&](bool ok) { answer = ok; });
        return answer;
    }

    // The rows of the open leaderboards screen, as "rank|name|score|date".
    std::vector<std::string> Rows(const LocalGameServices& s) {
        std::vector<std::string> rows;
        // Dereferences the open screen and its component without a check, so call this only while
        // the leaderboards are the open screen.
        const auto* screen = s.OpenScreen()->FindComponent<LeaderboardScreen>();
        for (std::size_t i = 0; i < screen->RowCount(); ++i) {
            const engine::SceneObject& row = *screen->Row(i);
            // A row that is counted but hidden would still have readable texts, so being active is
            // checked apart from them.
            EXPECT_TRUE(row.ActiveInHierarchy());
            rows.push_back(TextAt(row, "Rank") + "|" + TextAt(row, "Name") + "|" +
                           TextAt(row, "Score") + "|" + TextAt(row, "Date"));
        }
        return rows;
    }
};

TEST_F(LocalGameServicesTest, ReportsNeedASignedInPlayerAndAKnownId) {
    auto services = MakeServices(engine::ScoreBook::InMemory(), false);
    EXPECT_FALSE(services->IsSignedIn());
    EXPECT_EQ(services->LocalPlayer().name, "");
    EXPECT_EQ(Report(*services, "board.single", 100), false);
    ExpectNoErrors(); // signed out is no fault of the game

    bool signedIn = false;
    services->SignIn([&](bool ok) { signedIn = ok; });
    EXPECT_TRUE(signedIn);
    EXPECT_EQ(services->LocalPlayer().name, "Ana");
    EXPECT_EQ(Report(*services, "board.single", 100), true);
    EXPECT_EQ(Report(*services, "board.nowhere", 100), false);
    // Stops here if the count is off, because the next line indexes the first error. It is counted
    // before the progress report below, so it covers the unknown board alone.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no leaderboard \"board.nowhere\""), std::string::npos);
    std::optional<bool> progress;
    services->ReportProgress("feat.none", 100, [&](bool ok) { progress = ok; });
    EXPECT_EQ(progress, false);
    EXPECT_EQ(services->Book().TopScores("board.single").size(), 1u);
}

TEST_F(LocalGameServicesTest, TheLeaderboardsScreenShowsWhatWasPostedBoardByBoard) {
    auto services = MakeServices();
    // Posted out of order on purpose: the rows below can come out as 31,400, 1,250, 980 only if
    // the board sorts them.
    for (std::int64_t score : {1250, 980, 31400})
        EXPECT_EQ(Report(*services, "board.single", score), true);
    // One day later than the posts above, so a row that showed the day of viewing instead of the
    // day of posting would be caught on either board.
    calendar.Set({2025, 10, 3, 9, 0, 0});
    EXPECT_EQ(Report(*services, "board.double", 777), true);

    services->ShowLeaderboards("board.single");
    Step();
    ASSERT_NE(services->OpenScreen(), nullptr);
    EXPECT_EQ(Rows(*services),
              (std::vector<std::string>{"1|Ana|31,400|2025-10-02", "2|Ana|1,250|2025-10-02",
                                        "3|Ana|980|2025-10-02"}));
    // This pointer is used across the tab clicks below, so changing boards has to keep the same
    // screen component and swap just its contents.
    auto* screen = services->OpenScreen()->FindComponent<LeaderboardScreen>();
    EXPECT_EQ(TextAt(*screen->Tab(1), "Label"), "Two-way");
    EXPECT_EQ(TextAt(*services->OpenScreen(), "Player"), "Signed in as Ana");
    EXPECT_FALSE(engine.Find("Leaderboards/Board/Empty"));

    // Another tab, another board; one never posted to says so.
    ASSERT_TRUE(ui().Click(screen->Tab(1)->Path()));
    EXPECT_EQ(Rows(*services), (std::vector<std::string>{"1|Ana|777|2025-10-03"}));
    ASSERT_TRUE(ui().Click(screen->Tab(2)->Path()));
    EXPECT_TRUE(Rows(*services).empty());
    EXPECT_TRUE(engine.Find("Leaderboards/Board/Empty"));

    // A post while the screen is open shows at once.
    EXPECT_EQ(Report(*services, "board.trial", 5001), true);
    // There is no Step between the report and this read: the open screen has to refresh within the
    // report call itself.
    EXPECT_EQ(Rows(*services), (std::vector<std::string>{"1|Ana|5,001|2025-10-03"}));
    ExpectNoErrors();
}

TEST_F(LocalGameServicesTest, AScreenClosesWithItsButtonOrBackAndGivesTheFocusBack) {
    auto services = MakeServices();
    engine::Button& play = MakeButton("Play", {100, 100, 200, 100});
    // This is the focus that closing must restore. The second pass of the loop relies on the first
    // having put it back.
    play.Select();
    for (const bool byBack : {false, true}) {
        SCOPED_TRACE(byBack ? "Back" : "the close button");
        services->ShowAchievements();
        Step();
        ASSERT_NE(services->OpenScreen(), nullptr);
        // The focus must really have left the button, or finding it there after closing would
        // prove nothing.
        EXPECT_NE(events->Selected(), &play.Object());
        if (byBack) {
            // The key tap needs a step before the screen reacts to it, while the click in the
            // other branch closes the screen at once and is checked without one.
            drive().Tap(engine::KeyCode::Escape);
            Step();
        } else {
            EXPECT_TRUE(ui().Click("Achievements/Close"));
        }
        EXPECT_EQ(services->OpenScreen(), nullptr);
        EXPECT_EQ(events->Selected(), &play.Object());
    }
    ExpectNoErrors();
}

// An advert over the leaderboards: Back takes the advert away and leaves the board.
TEST_F(LocalGameServicesTest, BackClosesOnlyTheScreenOnTop) {
    auto services = MakeServices();
    engine::LocalAdvertising ads(engine, Adverts(), 3);
    ads.Start([](const engine::AdStartStatus*) {});
    // Filled by the load callback, which hands over ownership while the engine steps. It is
    // captured by reference, so it has to live until that callback has run.
    std::unique_ptr<engine::InterstitialAd> ad;
    ads.LoadInterstitial("i", {},
                         [&](std::unique_ptr<engine::InterstitialAd> a, const engine::AdError*) {
                             ad = std::move(a);
                         });
    Step(120);
    ASSERT_NE(ad, nullptr);
    // The order matters: the board opens first and the advert second, which puts the advert on top
    // for the first Back.
    services->ShowLeaderboards();
    ad->Show();
    Step();
    drive().Tap(engine::KeyCode::Escape);
    Step();
    // One key press must be used up by the advert. If it also reached the board, the check after
    // this one would find no open screen.
    EXPECT_EQ(ads.CoveringScreen(), nullptr);
    ASSERT_NE(services->OpenScreen(), nullptr);
    // The focus is back on the board's tab, and the next Back closes the board.
    ASSERT_NE(events->Selected(), nullptr);
    EXPECT_EQ(events->Selected()->Name(), "Tab 1");
    drive().Tap(engine::KeyCode::Escape);
    Step();
    EXPECT_EQ(services->OpenScreen(), nullptr);
    ExpectNoErrors();
}

TEST_F(LocalGameServicesTest, TheAchievementsScreenShowsProgressAndUnlocks) {
    auto services = MakeServices();
    // The answers are not wanted here, so the callbacks are left empty. 40 is kept as partial
    // progress and 100 unlocks, which gives "1 of 2" in the summary.
    services->ReportProgress("feat.far", 40, {});
    services->ReportProgress("feat.wrong", 100, {});
    services->ShowAchievements();
    Step();
    const engine::SceneObject& screen = *services->OpenScreen();
    const auto* view = screen.FindComponent<engine::AchievementsScreen>();
    ASSERT_EQ(view->RowCount(), 2u);
    EXPECT_EQ(TextAt(screen, "Summary"), "1 of 2 unlocked");
    // The rows do not follow the order of the reports: "feat.far" was reported first but sits in
    // row 1.
    const engine::SceneObject& wrong = *view->Row(0);
    EXPECT_EQ(TextAt(wrong, "Title"), "Against the flow");
    EXPECT_EQ(TextAt(wrong, "Percent"), "100%");
    EXPECT_EQ(TextAt(wrong, "State"), "Unlocked 2025-10-02");
    // Held by reference past the later report, so the open screen must update this row in place
    // rather than build a new one.
    const engine::SceneObject& far = *view->Row(1);
    EXPECT_EQ(TextAt(far, "Description"), "Beyond 5000 m.");
    EXPECT_EQ(TextAt(far, "Percent"), "40%");
    EXPECT_EQ(TextAt(far, "State"), "Locked");
    // The fill is a fraction of the bar, so 40 percent reads as 40 / 100 = 0.4.
    EXPECT_FLOAT_EQ(far.GetTransform().Find("Bar/Fill")->FindComponent<engine::Image>()->fillAmount,
                    0.4f);

    // Reaching the end while the screen is open unlocks it there.
    calendar.Set({2025, 10, 4, 8, 0, 0});
    services->ReportProgress("feat.far", 100, {});
    EXPECT_EQ(TextAt(far, "State"), "Unlocked 2025-10-04");
    EXPECT_EQ(TextAt(screen, "Summary"), "2 of 2 unlocked");
    ExpectNoErrors();
}

TEST_F(LocalGameServicesTest, PostsAreOnTheScreensAfterTheProgramStartsAgain) {
    // Declared first so that it outlives both services, whose books keep their file in this
    // folder.
    lanefire::test::ScratchFolder folder;
    {
        // The inner scope ends the first services together with their book, so what the second
        // ones show can have come only from the folder.
        auto services = MakeServices(engine::ScoreBook::Open(folder.Path()));
        EXPECT_EQ(Report(*services, "board.double", 4200), true);
        services->ReportProgress("feat.wrong", 100, {});
        services->ShowLeaderboards("board.double");
        Step();
    } // the game ends with the screen open
    Step();
    EXPECT_EQ(engine.Find("Leaderboards"), nullptr);

    auto services = MakeServices(engine::ScoreBook::Open(folder.Path()));
    services->ShowLeaderboards("board.double");
    Step();
    EXPECT_EQ(Rows(*services), (std::vector<std::string>{"1|Ana|4,200|2025-10-02"}));
    // Shown while the leaderboards are still open; from then on OpenScreen() must give the
    // achievements, whose summary is read below.
    services->ShowAchievements();
    Step();
    EXPECT_EQ(TextAt(*services->OpenScreen(), "Summary"), "1 of 2 unlocked");
    ExpectNoErrors();
}

TEST(GroupedNumberTest, GroupsThousandsWhateverTheSize) {
    EXPECT_EQ(engine::GroupedNumber(0), "0");
    EXPECT_EQ(engine::GroupedNumber(999), "999");
    EXPECT_EQ(engine::GroupedNumber(1000), "1,000");
    // The minus sign is not counted as a digit: the seven digits group as 1, 234 and 567 behind
    // it.
    EXPECT_EQ(engine::GroupedNumber(-1234567), "-1,234,567");
    // The smallest 64-bit value has no positive counterpart in its type, so grouping that simply
    // negated the number first would overflow here.
    EXPECT_EQ(engine::GroupedNumber(INT64_MIN), "-9,223,372,036,854,775,808");
}

} // namespace
