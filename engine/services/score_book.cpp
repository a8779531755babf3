// The local game services' record on SQLite, opened and healed the way the preference store
// is (engine/prefs/sqlite_file.hpp). A write opens the file, changes one board or one
// achievement in one transaction and closes it again; memory follows only a commit.

#include "engine/services/score_book.hpp"

#include "engine/core/log.hpp"
#include "engine/prefs/prefs_checks.hpp"
#include "engine/prefs/sqlite_file.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace engine {

namespace {

using sqlite::DbError;
using sqlite::Exec;
using sqlite::ExecQuietly;
using sqlite::Statement;

// "LNFS" marks a database as ours.
const sqlite::Schema kSchema{
    .applicationId = 0x4C4E4653,
    .version = 1,
    .create = "CREATE TABLE scores(board TEXT NOT NULL, seq INTEGER NOT NULL, "
              "player_id TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, "
              "posted TEXT NOT NULL, PRIMARY KEY(board, seq)) WITHOUT ROWID; "
              "CREATE TABLE achievements(id TEXT PRIMARY KEY NOT NULL, percent REAL NOT NULL, "
              "unlocked TEXT NOT NULL) WITHOUT ROWID",
    .check = "SELECT s.board, s.seq, s.player_id, s.player, s.score, s.posted, a.id, "
             "a.percent, a.unlocked FROM scores s, achievements a LIMIT 0",
    .table = "scores",
    .logName = "game services",
    .kind = "a record of scores",
};

// Sorts the higher score first and, between equal scores, the one with the lower order, which was
// added earlier. Two scores of 500 with orders 3 and 7 stay in that sequence, so matching a score
// does not overtake it.
bool Better(const ScoreEntry& a, const ScoreEntry& b) {
    return a.score != b.score ? a.score > b.score : a.order < b.order;
}

// Why a text may not be kept (empty when it may).
std::string TextProblem(std::string_view what, std::string_view text, bool mayBeEmpty) {
    if (text.empty() && !mayBeEmpty)
        return fmt::format("an empty {}", what);
    if (text.size() > ScoreBook::kMaxTextBytes)
        return fmt::format("a {} of {} bytes (at most {})", what, text.size(),
                           ScoreBook::kMaxTextBytes);
    if (!detail::IsValidUtf8(text))
        return fmt::format("a {} that is not UTF-8", what);
    return {};
}

// The text is fetched before its length because fetching may convert the value, and the byte count
// must describe the converted text. A NULL column gives an empty view. The view points into
// SQLite's memory and dies when the statement steps on, so whatever is kept must be copied.
std::string_view Column(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column))};
}

// SQLITE_STATIC means SQLite does not copy the text: it must stay alive and unchanged until
// StepWrite has run the statement and cleared its bindings.
bool BindText(sqlite3_stmt* st, int index, std::string_view text) {
    return sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

// Runs a prepared write to its end and readies it for the next one.
bool StepWrite(sqlite3* db, sqlite3_stmt* st, std::string& error) {
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    // The message is read before the reset and any later call on this connection can replace it.
    // Reset and clearing happen on failure too, so no binding keeps pointing at the caller's text.
    if (!ok)
        error = DbError(db);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return ok;
}

} // namespace

struct ScoreBook::Impl {
    enum class Mode { Memory, File, Unavailable };

    // Memory keeps everything for the session and reports each commit as done, File writes through
    // to the database, and Unavailable refuses each commit with `reason`.
    Mode mode = Mode::Memory;
    std::filesystem::path file;
    std::string reason;
    std::string lastError;
    // The transparent comparison lets both maps be searched by a string_view without building a
    // std::string for the key.
    std::map<std::string, std::vector<ScoreEntry>, std::less<>> boards;
    std::map<std::string, AchievementProgress, std::less<>> achievements;

    // --- reading the file ---

    bool Load(sqlite3* db, bool& damaged, std::string& error) {
        // Fills both maps from the file. A row that breaks the format is skipped and the load goes
        // on; only a failing query or step ends it, and then both maps are emptied so that no
        // half-read record remains. `damaged` tells the opener whether the failure was damage to
        // the file or some other trouble.
        const auto failed = [&] {
            error = DbError(db);
            damaged = sqlite::IsDamage(sqlite3_extended_errcode(db));
            boards.clear();
            achievements.clear();
            return false;
        };
        // Every row of `sql`, each to `row`; false when the reading itself fails.
        const auto readRows = [db](const char* sql, auto&& row) {
            Statement st(db, sql);
            if (!st)
                return false;
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
                row(st.get());
            // The loop also ends on an error, so only SQLITE_DONE proves that every row was seen.
            return rc == SQLITE_DONE;
        };
        if (!readRows("SELECT board, seq, player_id, player, score, posted FROM scores",
                      [this](sqlite3_stmt* st) { LoadScore(st); }) ||
            !readRows("SELECT id, percent, unlocked FROM achievements",
                      [this](sqlite3_stmt* st) { LoadAchievement(st); }))
            return failed();
        // A board edited by hand may hold more than ten or be out of order.
        for (auto& [board, top] : boards) {
            // The query asks for no order, so this sort is what puts each board best first. Orders
            // are unique within a board because (board, seq) is the primary key, so no two entries
            // tie.
            std::sort(top.begin(), top.end(), Better);
            if (top.size() > kTopCount)
                top.resize(kTopCount);
        }
        return true;
    }

    // A row that breaks the format is left out with one error line.
    void LoadScore(sqlite3_stmt* st) {
        std::string why;
        // Types are checked before any value is read, since reading a column as text can convert
        // it and make its type meaningless afterwards. The later checks run only while `why` is
        // empty, so the log names the first text problem found.
        for (int column : {0, 2, 3, 5})
            if (sqlite3_column_type(st, column) != SQLITE_TEXT)
                why = "a text column that holds no text";
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(st, 4) != SQLITE_INTEGER)
            why = "a number column that holds no whole number";
        const std::string_view board = Column(st, 0);
        if (why.empty())
            why = TextProblem("board id", board, false);
        if (why.empty())
            why = TextProblem("player id", Column(st, 2), false);
        if (why.empty())
            why = TextProblem("player name", Column(st, 3), true);
        if (why.empty())
            why = TextProblem("date", Column(st, 5), true);
        if (!why.empty()) {
            log::Error("game services: {}: ignoring a stored score with {}", file.string(), why);
            return;
        }
        // The views from Column are copied into strings here, before the next step invalidates
        // them. The stored seq becomes the entry's order, which keeps ties sorted across sessions.
        ScoreEntry entry{std::string(Column(st, 2)), std::string(Column(st, 3)),
                         sqlite3_column_int64(st, 4), std::string(Column(st, 5)),
                         sqlite3_column_int64(st, 1)};
        FindOrAddBoard(board).push_back(std::move(entry));
    }

    void LoadAchievement(sqlite3_stmt* st) {
        std::string why;
        // The type is taken before the value is read as a double, because that read converts text
        // to a number instead of failing. Whole numbers are accepted beside fractions. The range
        // test is written as a negated "inside" so that a NaN would be refused as well.
        const int percentType = sqlite3_column_type(st, 1);
        const double percent = sqlite3_column_double(st, 1);
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 2) != SQLITE_TEXT)
            why = "a text column that holds no text";
        else if ((percentType != SQLITE_FLOAT && percentType != SQLITE_INTEGER) ||
                 !(percent >= 0.0 && percent <= 100.0))
            why = "a progress that is no percentage";
        if (why.empty())
            why = TextProblem("achievement id", Column(st, 0), false);
        if (why.empty())
            why = TextProblem("date", Column(st, 2), true);
        if (!why.empty()) {
            log::Error("game services: {}: ignoring a stored achievement with {}", file.string(),
                       why);
            return;
        }
        achievements.insert_or_assign(std::string(Column(st, 0)),
                                      AchievementProgress{percent, std::string(Column(st, 2))});
    }

    // Adds an empty board when there is none, so it is for loading and for storing a committed
    // board. Plain lookups go through TopScores, which adds nothing.
    std::vector<ScoreEntry>& FindOrAddBoard(std::string_view board) {
        auto it = boards.find(board);
        if (it == boards.end())
            it = boards.emplace(std::string(board), std::vector<ScoreEntry>{}).first;
        return it->second;
    }

    // --- writing it ---

    static bool WriteBoard(sqlite3* db, std::string_view board, const std::vector<ScoreEntry>& top,
                           std::string& error) {
        // Replaces the whole board: its old rows are deleted, then the new list is inserted, so
        // entries that fell off the top vanish from the file too. It must run inside a
        // transaction, or a failure halfway would leave the board empty or partial. Orders in
        // `top` must be distinct, as they are half of the primary key.
        Statement clear(db, "DELETE FROM scores WHERE board = ?1");
        Statement insert(db, "INSERT INTO scores(board, seq, player_id, player, score, posted) "
                             "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        if (!clear || !insert) {
            error = DbError(db);
            return false;
        }
        BindText(clear.get(), 1, board);
        if (!StepWrite(db, clear.get(), error))
            return false;
        for (const ScoreEntry& e : top) {
            // The board is bound again for each row because StepWrite clears every binding.
            BindText(insert.get(), 1, board);
            sqlite3_bind_int64(insert.get(), 2, e.order);
            BindText(insert.get(), 3, e.playerId);
            BindText(insert.get(), 4, e.playerName);
            sqlite3_bind_int64(insert.get(), 5, e.score);
            BindText(insert.get(), 6, e.posted);
            if (!StepWrite(db, insert.get(), error))
                return false;
        }
        return true;
    }

    static bool WriteAchievement(sqlite3* db, std::string_view id,
                                 const AchievementProgress& progress, std::string& error) {
        // The id is the primary key, so a second write for the same achievement replaces its row
        // rather than adding one.
        Statement upsert(db, "INSERT OR REPLACE INTO achievements(id, percent, unlocked) "
                             "VALUES(?1, ?2, ?3)");
        if (!upsert) {
            error = DbError(db);
            return false;
        }
        BindText(upsert.get(), 1, id);
        sqlite3_bind_double(upsert.get(), 2, progress.percent);
        BindText(upsert.get(), 3, progress.unlocked);
        return StepWrite(db, upsert.get(), error);
    }

    // Writes `change` in one transaction; false (one error line, nothing changed) when it
    // did not reach the file. A file made anew under the running game (deleted, swapped
    // for something else) first gets everything memory holds.
    bool Commit(const std::function<bool(sqlite3*, std::string&)>& change) {
        // Without a file there is nothing to write, so `change` is never called and the caller
        // goes on to update memory.
        if (mode == Mode::Memory) {
            lastError.clear();
            return true;
        }
        std::string error;
        if (mode == Mode::Unavailable) {
            error = reason;
        } else {
            sqlite::Connection c;
            bool remade = false;
            // BEGIN IMMEDIATE takes the write lock up front, so a competing writer shows up here
            // and not halfway through the change.
            if (sqlite::ConnectForWrite(c, file, kSchema, remade, error) &&
                Exec(c.get(), "BEGIN IMMEDIATE", error)) {
                bool ok = true;
                // These loops do nothing unless the file was remade. Memory is written first and
                // `change` last, because memory still holds the state from before the report: for
                // a board in both, the newer list must overwrite the older one.
                for (auto it = boards.begin(); ok && remade && it != boards.end(); ++it)
                    ok = WriteBoard(c.get(), it->first, it->second, error);
                for (auto it = achievements.begin(); ok && remade && it != achievements.end(); ++it)
                    ok = WriteAchievement(c.get(), it->first, it->second, error);
                if (ok && change(c.get(), error) && Exec(c.get(), "COMMIT", error)) {
                    lastError.clear();
                    return true;
                }
                // Reached when any write or the COMMIT itself failed. It runs quietly because
                // SQLite may already have ended the transaction, and `error` should keep the first
                // cause.
                ExecQuietly(c.get(), "ROLLBACK");
            }
        }
        lastError = error;
        log::Error("game services: could not save to {}: {}; the report is not kept",
                   file.empty() ? std::string("the data folder") : file.string(), error);
        return false;
    }
};

// These members are defined here because Impl is complete only in this file, which unique_ptr
// needs to destroy it. A moved-from book holds a null impl_, so the public members test for that
// before using it.
ScoreBook::ScoreBook(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
ScoreBook::ScoreBook(ScoreBook&&) noexcept = default;
ScoreBook& ScoreBook::operator=(ScoreBook&&) noexcept = default;
ScoreBook::~ScoreBook() = default;

ScoreBook ScoreBook::InMemory() {
    return ScoreBook(std::make_unique<Impl>());
}

ScoreBook ScoreBook::Open(const std::filesystem::path& folder) {
    // Impl lives on the heap, so the reference `m` stays good when the pointer is moved into the
    // returned book.
    auto impl = std::make_unique<Impl>();
    Impl& m = *impl;
    m.file = folder.empty() ? std::filesystem::path() : folder / kFileName;
    const sqlite::Opened opened = sqlite::OpenStoreFile(
        folder, kFileName, kSchema, [&m](sqlite3* db, bool& damaged, std::string& error) {
            return m.Load(db, damaged, error);
        });
    if (opened.usable) {
        m.mode = Impl::Mode::File;
    } else {
        m.mode = Impl::Mode::Unavailable;
        m.reason = opened.reason;
        // Loading may have filled the maps before the file proved unusable. They are emptied so
        // that the book does not show scores it cannot keep.
        m.boards.clear();
        m.achievements.clear();
        log::Error("game services: {}; scores and achievements cannot be kept this session",
                   m.reason);
    }
    return ScoreBook(std::move(impl));
}

// Works out the new board on a copy, commits it, and replaces the one in memory only after that. A
// failed write therefore leaves memory as it was. AlreadyHeld and BelowTop return without touching
// the file or the last error.
ScoreBook::Posted ScoreBook::AddScore(std::string_view board, const ScoreEntry& entry) {
    if (!impl_)
        return Posted::Failed;
    Impl& m = *impl_;
    std::string why = TextProblem("board id", board, false);
    if (why.empty())
        why = TextProblem("player id", entry.playerId, false);
    if (why.empty())
        why = TextProblem("player name", entry.playerName, true);
    if (why.empty())
        why = TextProblem("date", entry.posted, true);
    if (!why.empty()) {
        m.lastError = why;
        log::Error("game services: refused a score with {}", why);
        return Posted::Failed;
    }
    // This refers to the board in memory itself, or to a shared empty list for a board with no
    // scores yet.
    const std::vector<ScoreEntry>& before = TopScores(board);
    // The same player's same score is on the board already: a report sent again (a retry
    // after an answer that never came) must not fill the board with copies.
    for (const ScoreEntry& e : before)
        if (e.playerId == entry.playerId && e.score == entry.score)
            return Posted::AlreadyHeld;
    std::vector<ScoreEntry> top = before;
    ScoreEntry added = entry;
    // The caller's order is ignored. The new one is one above the highest on the board, so orders
    // 3 and 7 give 8, and an empty board gives 1.
    added.order = 1;
    for (const ScoreEntry& e : top)
        added.order = std::max(added.order, e.order + 1);
    top.push_back(added);
    std::stable_sort(top.begin(), top.end(), Better);
    if (top.size() > kTopCount)
        top.resize(kTopCount);
    // The order is unique on this board, so finding it shows that the new entry survived the cut.
    // On a full board, a score equal to the last one sorts after it because of its higher order,
    // is cut off, and ends as BelowTop.
    const bool entered = std::any_of(top.begin(), top.end(),
                                     [&](const ScoreEntry& e) { return e.order == added.order; });
    if (!entered)
        return Posted::BelowTop;
    if (!m.Commit([&](sqlite3* db, std::string& error) {
            return Impl::WriteBoard(db, board, top, error);
        }))
        return Posted::Failed;
    m.FindOrAddBoard(board) = std::move(top);
    return Posted::Entered;
}

// Returns a reference into the record, so a later AddScore that enters this board changes what the
// caller sees. An unknown board gives an empty list and is not added.
const std::vector<ScoreEntry>& ScoreBook::TopScores(std::string_view board) const {
    static const std::vector<ScoreEntry> kNone;
    if (!impl_)
        return kNone;
    const auto it = impl_->boards.find(board);
    return it == impl_->boards.end() ? kNone : it->second;
}

bool ScoreBook::RaiseProgress(std::string_view achievement, double percent, std::string_view date) {
    if (!impl_)
        return false;
    Impl& m = *impl_;
    // NaN has to be caught first: clamp would pass it through, and the comparison with the old
    // progress below would be false, so it would be stored.
    std::string why = std::isnan(percent) ? "a progress that is not a number" : "";
    if (why.empty())
        why = TextProblem("achievement id", achievement, false);
    if (why.empty())
        why = TextProblem("date", date, true);
    if (!why.empty()) {
        m.lastError = why;
        log::Error("game services: refused an achievement report with {}", why);
        return false;
    }
    const AchievementProgress before = Progress(achievement);
    AchievementProgress after = before;
    // Out-of-range reports are pulled to the nearest end, so 150 counts as 100. With 40 held, a
    // report of 30 is answered true and writes nothing.
    after.percent = std::clamp(percent, 0.0, 100.0);
    if (after.percent <= before.percent)
        return true; // progress never goes back, and the same report twice changes nothing
    // The date is set just before the write. Once 100 is held, later reports return above, so the
    // date stored with it is not replaced.
    if (after.IsUnlocked())
        after.unlocked = std::string(date);
    if (!m.Commit([&](sqlite3* db, std::string& error) {
            return Impl::WriteAchievement(db, achievement, after, error);
        }))
        return false;
    m.achievements.insert_or_assign(std::string(achievement), std::move(after));
    return true;
}

// Returns a copy, so RaiseProgress can alter its own without touching the record before the
// commit. An achievement never reported gives a default value.
AchievementProgress ScoreBook::Progress(std::string_view achievement) const {
    if (!impl_)
        return {};
    const auto it = impl_->achievements.find(achievement);
    return it == impl_->achievements.end() ? AchievementProgress{} : it->second;
}

// False for a book in memory, one whose file could not be used, and one that was moved from.
bool ScoreBook::IsPersistent() const {
    return impl_ && impl_->mode == Impl::Mode::File;
}

const std::filesystem::path& ScoreBook::File() const {
    static const std::filesystem::path kNone;
    return impl_ ? impl_->file : kNone;
}

// Holds the reason for the latest refused or failed report until a later commit succeeds and
// clears it. Reports that change nothing leave it alone.
const std::string& ScoreBook::LastError() const {
    static const std::string kMovedFrom = "the record was moved from";
    return impl_ ? impl_->lastError : kMovedFrom;
}

} // namespace engine
