#pragma once
// The local game services' record: each leaderboard's ten best scores (with who and when)
// and the progress of each achievement, in services.sqlite3 beside the preference store in
// the data folder.
//
// Memory holds the truth the screens read; a change is written to the file in one
// transaction (write-ahead log, synchronous commits, as the preference store does) and
// reaches memory only once that commit succeeded, so a change that reports success is on
// disk, and one that fails leaves both as they were. A process killed mid-write leaves the
// last committed state whole.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One score on a leaderboard.
struct ScoreEntry {
    std::string playerId;
    std::string playerName;
    std::int64_t score = 0;
    /// When it was posted, local time ("2025-10-02 18:40:05").
    std::string posted;
    /// Posting order on its board: of equal scores the earlier ranks higher.
    std::int64_t order = 0;
};

/// How far an achievement has come.
struct AchievementProgress {
    /// 0 to 100.
    double percent = 0;
    /// When it reached 100, local time; empty while locked.
    std::string unlocked;

    bool IsUnlocked() const { return percent >= 100.0; }
};

/// The record, on a file or in memory.
class ScoreBook {
public:
    /// Entries each leaderboard keeps.
    static constexpr std::size_t kTopCount = 10;
    /// The database file's name inside the data folder.
    static constexpr const char* kFileName = "services.sqlite3";
    /// Longest id, player name or date text, in bytes; longer ones are refused.
    static constexpr std::size_t kMaxTextBytes = 256;

    /// What a score report did.
    enum class Posted {
        Entered,     ///< it is on the board now
        AlreadyHeld, ///< the board holds this player's score already: nothing to add
        BelowTop,    ///< ten better scores are on the board: kept nowhere
        Failed,      ///< refused or not written: nothing changed
    };

    /// Opens the record kept in `folder` (created when missing). Never fails: a file that is
    /// not ours is moved aside with one error line and a fresh record starts; a folder or
    /// file that cannot be used gives a record in memory, with one error line, whose writes
    /// fail (so nothing is reported as kept that is not).
    static ScoreBook Open(const std::filesystem::path& folder);
    /// A record in memory only (tests, runs without a data folder): writes always succeed.
    static ScoreBook InMemory();

    ScoreBook(ScoreBook&&) noexcept;
    ScoreBook& operator=(ScoreBook&&) noexcept;
    ~ScoreBook();

    /// Adds a score to `board` if it makes the top ten. One error line for a refused
    /// report (a bad text) or a failed write.
    Posted AddScore(std::string_view board, const ScoreEntry& entry);
    /// The board's scores, best first (empty for a board never posted to).
    const std::vector<ScoreEntry>& TopScores(std::string_view board) const;

    /// Raises an achievement's progress to `percent` (limited to 0..100; progress never
    /// goes back), stamping `date` when it first reaches 100. False, with one error line,
    /// when refused (NaN, a bad id) or not written; true when nothing needed writing.
    bool RaiseProgress(std::string_view achievement, double percent, std::string_view date);
    /// The achievement's progress (0, locked, when never reported).
    AchievementProgress Progress(std::string_view achievement) const;

    /// Whether writes go to a file.
    bool IsPersistent() const;
    /// The database file (empty in memory).
    const std::filesystem::path& File() const;
    /// Why the last write failed (empty after a success).
    const std::string& LastError() const;

private:
    struct Impl;
    explicit ScoreBook(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
