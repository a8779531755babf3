// A process killed in the middle of posting scores leaves the record whole: a child posts
// and reports each post that said it was kept, and is killed with SIGKILL at random
// moments after its first post; every time the record opens cleanly and holds every reported post,
// its board exactly the ten best of what was posted up to then.

#include "engine/core/log.hpp"
#include "engine/services/score_book.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace {

using engine::ScoreBook;
using lanefire::test::ScratchFolder;

constexpr int kKills = 15;

double ProgressFor(std::int64_t score) {
    return std::min(100.0, static_cast<double>(score) * 0.25);
}

// Posts 1, 2, 3, ... (carrying on from what is on the board), each followed by the
// achievement's progress for it; writes the score to the pipe only once both said they
// were kept.
void PostForever(const std::filesystem::path& folder, int reportFd) {
    ScoreBook book = ScoreBook::Open(folder);
    const auto& top = book.TopScores("single");
    std::int64_t score = top.empty() ? 0 : top.front().score;
    for (int round = 0; round < 100000; ++round) {
        ++score;
        const std::string date = "2025-10-02 18:40:" + std::to_string(10 + score % 50);
        if (book.AddScore("single", {"local", "Player", score, date, 0}) !=
                ScoreBook::Posted::Entered ||
            !book.RaiseProgress("far", ProgressFor(score), date))
            continue;
        if (write(reportFd, &score, sizeof score) != sizeof score)
            break;
    }
}

TEST(ScoreBookCrashTest, AKilledPostLeavesTheRecordWholeWithEveryReportedPost) {
    ScratchFolder folder;
    std::mt19937 random(20251002); // fixed: a failure can be replayed
    std::uniform_int_distribution<int> delayMs(3, 45);
    std::int64_t lastReported = 0;
    // The best on the board at the last look: a child carries on from it, reported or not.
    std::int64_t lastBest = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        for (const std::int64_t score : lanefire::test::ReportsOfKilledChild<std::int64_t>(
                 [&](int reportFd) { PostForever(folder.Path(), reportFd); },
                 std::chrono::milliseconds(delayMs(random)), /*afterFirstReport=*/true))
            lastReported = score;

        engine::LogCapture log;
        ScoreBook book = ScoreBook::Open(folder.Path());
        ASSERT_TRUE(book.IsPersistent());
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        const auto& top = book.TopScores("single");
        // The post in flight may have landed without being reported; nothing else differs.
        const std::int64_t best = top.empty() ? 0 : top.front().score;
        EXPECT_GE(best, lastReported);
        EXPECT_LE(best, std::max(lastReported, lastBest) + 1);
        ASSERT_EQ(top.size(), std::min<std::size_t>(ScoreBook::kTopCount, best));
        for (std::size_t i = 0; i < top.size(); ++i)
            ASSERT_EQ(top[i].score, best - static_cast<std::int64_t>(i)) << i;
        // Its progress is written after the score, so it may lag that one post behind.
        const double progress = book.Progress("far").percent;
        EXPECT_GE(progress, ProgressFor(lastReported));
        EXPECT_LE(progress, ProgressFor(best));
        lastBest = best;
        for (const std::string& name : folder.Entries())
            ASSERT_EQ(name.find("corrupt"), std::string::npos) << name;
    }
}

} // namespace
