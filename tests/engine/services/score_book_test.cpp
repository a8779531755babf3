// The local game services' record: ten best scores per board, achievements that only move
// forward, everything surviving a reopen, and a failed write never reported as kept.

#include "engine/core/log.hpp"
#include "engine/services/score_book.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::ScoreBook;
using engine::ScoreEntry;
using Posted = ScoreBook::Posted;
using lanefire::test::RawDatabase;
using lanefire::test::ScratchFolder;

// Checks ScoreBook's rules first in memory and then against a real file: ranking and duplicates,
// progress that never falls, reopening, a locked file, a deleted file and damaged contents.
// Entries come from By, and Scores reduces a board to its numbers in rank order. A LogCapture
// counts the error lines, so a test that expects an exact count sets up its capture around just
// the calls it means. To prove that something reached the disk, a test opens a second book on the
// same folder instead of asking the first one.
ScoreEntry By(std::string player, std::int64_t score, std::string date = "2025-10-02 18:40:05") {
    // The one string fills both the id and the shown name, so By("", 10) makes an entry with
    // neither, which the book refuses.
    return {player, player, score, std::move(date), 0};
}

std::vector<std::int64_t> Scores(const ScoreBook& book, std::string_view board) {
    std::vector<std::int64_t> out;
    for (const ScoreEntry& e : book.TopScores(board))
        out.push_back(e.score);
    return out;
}

TEST(ScoreBookTest, ABoardKeepsItsTenBestFirstAndEachScoreOnce) {
    engine::LogCapture log;
    ScoreBook book = ScoreBook::InMemory();
    // Ten different scores in mixed order fill the board exactly, so the next post has to compete
    // with the tenth, which is 100.
    for (std::int64_t score : {500, 100, 900, 300, 700, 200, 800, 400, 600, 1000})
        EXPECT_EQ(book.AddScore("single", By("ana", score)), Posted::Entered) << score;
    EXPECT_EQ(Scores(book, "single"),
              (std::vector<std::int64_t>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));

    // Below the tenth: kept nowhere. Above it: the tenth drops off.
    EXPECT_EQ(book.AddScore("single", By("ana", 50)), Posted::BelowTop);
    // 650 goes in between 700 and 600 and pushes out 100, which leaves 200 as the last.
    EXPECT_EQ(book.AddScore("single", By("ana", 650)), Posted::Entered);
    EXPECT_EQ(Scores(book, "single").size(), ScoreBook::kTopCount);
    EXPECT_EQ(Scores(book, "single").back(), 200);

    // The same report twice lands once; the same score by someone else is theirs, and the
    // earlier of two equal scores ranks higher.
    EXPECT_EQ(book.AddScore("single", By("ana", 650)), Posted::AlreadyHeld);
    EXPECT_EQ(book.AddScore("single", By("ben", 650)), Posted::Entered);
    const std::vector<ScoreEntry>& top = book.TopScores("single");
    // Ben's 650 has pushed out 200 in turn. The board now runs 1000, 900, 800, 700, 650, 650, 600
    // and on down, so the equal pair sits at indexes 4 and 5.
    ASSERT_EQ(top.size(), ScoreBook::kTopCount);
    EXPECT_EQ(top[4].score, 650);
    EXPECT_EQ(top[4].playerId, "ana");
    EXPECT_EQ(top[5].playerId, "ben");

    // Boards are apart.
    EXPECT_TRUE(book.TopScores("double").empty());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST(ScoreBookTest, AchievementsOnlyMoveForwardAndKeepTheirFirstUnlockDate) {
    engine::LogCapture log;
    ScoreBook book = ScoreBook::InMemory();
    // An achievement nobody has reported reads as locked at 0 percent; asking for it is no error.
    EXPECT_FALSE(book.Progress("far").IsUnlocked());
    EXPECT_TRUE(book.RaiseProgress("far", 40, "2025-10-01 10:00:00"));
    // True here means the book holds at least this much, not that anything changed: 25 is below
    // the 40 already kept, and 40 stays.
    EXPECT_TRUE(book.RaiseProgress("far", 25, "2025-10-01 11:00:00"));
    EXPECT_EQ(book.Progress("far").percent, 40);
    // Progress above 100 is cut to 100 and counts as reaching the end, so this report sets the
    // unlock date.
    EXPECT_TRUE(book.RaiseProgress("far", 250, "2025-10-02 12:00:00"));
    EXPECT_TRUE(book.Progress("far").IsUnlocked());
    EXPECT_EQ(book.Progress("far").percent, 100);
    EXPECT_TRUE(book.RaiseProgress("far", 100, "2025-10-09 09:00:00"));
    EXPECT_EQ(book.Progress("far").unlocked, "2025-10-02 12:00:00");
    EXPECT_TRUE(log.Errors().empty());

    // Refused reports change nothing and say why.
    EXPECT_FALSE(book.RaiseProgress("wrong", std::nan(""), ""));
    EXPECT_FALSE(book.RaiseProgress("", 50, ""));
    EXPECT_EQ(book.AddScore("single", By("", 10)), Posted::Failed);
    // An id can also be too long: 300 characters is refused just like an empty player.
    EXPECT_EQ(book.AddScore(std::string(300, 'b'), By("ana", 10)), Posted::Failed);
    // One line for each of the four refused reports above: the NaN, the empty achievement id, the
    // empty player and the long board id.
    EXPECT_EQ(log.Errors().size(), 4u);
    EXPECT_EQ(book.Progress("wrong").percent, 0);
}

TEST(ScoreBookTest, EverythingKeptIsThereAfterTheProgramStartsAgain) {
    ScratchFolder folder;
    engine::LogCapture log;
    {
        ScoreBook book = ScoreBook::Open(folder.Path());
        ASSERT_TRUE(book.IsPersistent());
        // Twelve rising posts on a board of ten: 1100 and 1200 push out 100 and 200. The modulo
        // keeps the day to one digit; the twelfth gets 12 % 9 + 1 = 4, hence the "2025-10-04"
        // expected at the front.
        for (std::int64_t score = 1; score <= 12; ++score)
            book.AddScore("single",
                          By("ana", score * 100, "2025-10-0" + std::to_string(score % 9 + 1)));
        book.AddScore("trial", By("ana", 4321));
        book.RaiseProgress("far", 100, "2025-10-02 18:40:05");
        book.RaiseProgress("wrong", 30, "2025-10-02 18:40:05");
    }
    // The first book is gone by now, so everything below was read back from the file.
    ScoreBook again = ScoreBook::Open(folder.Path());
    EXPECT_EQ(Scores(again, "single"),
              (std::vector<std::int64_t>{1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300}));
    EXPECT_EQ(again.TopScores("single").front().posted, "2025-10-04");
    EXPECT_EQ(Scores(again, "trial"), (std::vector<std::int64_t>{4321}));
    EXPECT_EQ(again.Progress("far").unlocked, "2025-10-02 18:40:05");
    EXPECT_EQ(again.Progress("wrong").percent, 30);
    // Later posts go on after the reloaded ones, in order.
    EXPECT_EQ(again.AddScore("single", By("ana", 1100)), Posted::AlreadyHeld);
    // The date plays no part in telling a repeat: ana's stored 1100 is dated 2025-10-03, the post
    // above carries By's default date, and it still counts as held. A different player does make
    // it a new entry.
    EXPECT_EQ(again.AddScore("single", By("ben", 1100)), Posted::Entered);
    // After 1200 and ana's 1100, ben's equal score comes third, because a reloaded score still
    // ranks as the earlier one.
    EXPECT_EQ(again.TopScores("single")[2].playerId, "ben");
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// A write that cannot reach the file (another program holds its lock) fails as a whole:
// nothing of it in memory, nothing on disk, one error line; the next one goes through.
TEST(ScoreBookTest, AWriteThatDidNotReachTheFileIsNotReportedAsKept) {
    ScratchFolder folder;
    engine::LogCapture log;
    ScoreBook book = ScoreBook::Open(folder.Path());
    ASSERT_EQ(book.AddScore("single", By("ana", 100)), Posted::Entered);
    {
        RawDatabase other(folder.Path() / ScoreBook::kFileName);
        // SQLite lets one connection write at a time, so this open transaction makes the book's
        // writes fail. Without the lock both posts below would go through, hence the ASSERT.
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
        EXPECT_EQ(book.AddScore("single", By("ana", 200)), Posted::Failed);
        EXPECT_FALSE(book.RaiseProgress("far", 100, "2025-10-02"));
        EXPECT_EQ(log.Errors().size(), 2u);
        EXPECT_NE(book.LastError(), "");
        // Gives the lock back before the retry below.
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(Scores(book, "single"), (std::vector<std::int64_t>{100}));
    EXPECT_FALSE(book.Progress("far").IsUnlocked());
    // The same score again must be Entered. AlreadyHeld would mean the failed post had stayed in
    // memory.
    EXPECT_EQ(book.AddScore("single", By("ana", 200)), Posted::Entered);
    // A write that succeeds clears the error left by the failed one.
    EXPECT_EQ(book.LastError(), "");
    ScoreBook again = ScoreBook::Open(folder.Path());
    EXPECT_EQ(Scores(again, "single"), (std::vector<std::int64_t>{200, 100}));
}

// Deleted under the running game, the file comes back whole at the next write, with every
// board and achievement memory holds, not just the one written.
TEST(ScoreBookTest, AFileDeletedUnderTheGameIsWrittenAgainWhole) {
    ScratchFolder folder;
    engine::LogCapture log;
    ScoreBook book = ScoreBook::Open(folder.Path());
    book.AddScore("single", By("ana", 100));
    book.RaiseProgress("far", 100, "2025-10-02");
    // Removes the database and the two side files SQLite keeps beside it in write-ahead mode.
    // std::filesystem::remove just returns false for a file that is not there, so it does not
    // matter which of them exist.
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(folder.Path() / (std::string(ScoreBook::kFileName) + suffix));
    // The book is still open on the removed file, where a write could seem to succeed and yet be
    // lost. Entered has to mean that a file at this path holds the post, which the second book
    // then confirms.
    EXPECT_EQ(book.AddScore("trial", By("ana", 7)), Posted::Entered);
    ScoreBook again = ScoreBook::Open(folder.Path());
    EXPECT_EQ(Scores(again, "single"), (std::vector<std::int64_t>{100}));
    EXPECT_EQ(Scores(again, "trial"), (std::vector<std::int64_t>{7}));
    EXPECT_TRUE(again.Progress("far").IsUnlocked());
}

TEST(ScoreBookTest, BadStoredRowsAreLeftOutAndAForeignFileIsMovedAside) {
    ScratchFolder folder;
    {
        // Keeps this first opening's log apart from the one whose lines are counted below.
        engine::LogCapture quiet;
        ScoreBook book = ScoreBook::Open(folder.Path());
        book.AddScore("single", By("ana", 100));
    }
    {
        RawDatabase db(folder.Path() / ScoreBook::kFileName);
        // Text where the score should be a number: this row must be dropped without taking the
        // good one on the same board with it.
        db.Exec("INSERT INTO scores VALUES('single', 7, 'ana', 'Ana', 'lots', '')");
        db.Exec("INSERT INTO achievements VALUES('far', 250.0, '')");
        // Sequence numbers 10 to 24 double as scores, so fifteen rows are stored and the best ten
        // are 24 down to 15.
        for (int seq = 10; seq < 25; ++seq) // more than a board keeps, edited by hand
            db.Exec("INSERT INTO scores VALUES('double', " + std::to_string(seq) +
                    ", 'ana', 'Ana', " + std::to_string(seq) + ", '')");
    }
    {
        engine::LogCapture log;
        ScoreBook book = ScoreBook::Open(folder.Path());
        EXPECT_EQ(Scores(book, "single"), (std::vector<std::int64_t>{100}));
        EXPECT_EQ(book.TopScores("double").size(), ScoreBook::kTopCount);
        EXPECT_EQ(book.TopScores("double").front().score, 24);
        // A stored 250 is ignored, leaving 0, whereas a reported 250 is cut to 100 by
        // RaiseProgress.
        EXPECT_EQ(book.Progress("far").percent, 0);
        // One line for the bad score and one for the bad progress; the surplus rows of "double"
        // are trimmed without a line.
        ASSERT_EQ(log.Errors().size(), 2u);
        EXPECT_NE(log.Errors()[0].find("ignoring a stored score"), std::string::npos);
    }
    // The book above has gone out of scope, so its file is closed before being overwritten with
    // text that is no SQLite database.
    lanefire::test::WriteBytes(folder.Path() / ScoreBook::kFileName, "not a database at all");
    engine::LogCapture log;
    ScoreBook book = ScoreBook::Open(folder.Path());
    // The book goes on with a fresh file rather than falling back to memory, so the board is empty
    // but new posts can still be kept.
    EXPECT_TRUE(book.IsPersistent());
    EXPECT_TRUE(book.TopScores("single").empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("moved it to services.sqlite3.corrupt-"), std::string::npos)
        << log.Errors()[0];
}

} // namespace
