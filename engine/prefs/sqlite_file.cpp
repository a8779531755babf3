#include "engine/prefs/sqlite_file.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>

namespace engine::sqlite {

namespace {

// A write waits this long for another process's lock before it gives up (and the store's
// caller tries again later).
constexpr int kBusyTimeoutMs = 100;

// The last call on `db` met another connection's lock.
bool MetALock(sqlite3* db) {
    const int primary = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

enum class Probe {
    Ours,    // our schema: read and write it
    Empty,   // a new, empty file: give it our schema
    NotOurs, // garbage, another program's database, a damaged one: move it aside
    Failed,  // could not be read now (no permission, a directory...)
    Locked,  // could not be read now: another connection holds the lock
};

// Looks at the first bytes before SQLite does: SQLite treats a file too short to hold a
// page as empty and deletes a write-ahead log beside it, and that log may be the only
// evidence left of what went wrong.
bool HasForeignHeader(const std::filesystem::path& file) {
    static constexpr std::string_view kMagic("SQLite format 3\0", 16);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0)
        return false; // missing, empty or not a file: SQLite's own errors say it better
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    if (!in && in.gcount() == 0 && !in.eof())
        return false; // unreadable (no permission): not proof of a foreign file
    return std::string_view(head, static_cast<std::size_t>(in.gcount())) != kMagic;
}

// Reads one integer pragma; false with `error` and `probe` set when it fails.
bool ReadPragma(sqlite3* db, const char* sql, int& out, Probe& probe, std::string& error) {
    Statement st(db, sql);
    const int rc = st ? sqlite3_step(st.get()) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW) {
        probe = IsDamage(sqlite3_extended_errcode(db)) ? Probe::NotOurs : Probe::Failed;
        error = DbError(db);
        return false;
    }
    out = sqlite3_column_int(st.get(), 0);
    return true;
}

Probe ProbeSnapshot(sqlite3* db, const Schema& schema, bool thorough, std::string& why) {
    Probe probe = Probe::Failed;
    int appId = 0;
    int version = 0;
    int objects = 0;
    if (!ReadPragma(db, "PRAGMA application_id", appId, probe, why) ||
        !ReadPragma(db, "PRAGMA user_version", version, probe, why) ||
        !ReadPragma(db, "SELECT count(*) FROM sqlite_schema", objects, probe, why))
        return probe;
    if (appId == 0 && version == 0 && objects == 0)
        return Probe::Empty;
    if (appId != schema.applicationId) {
        why = "a database of another program";
        return Probe::NotOurs;
    }
    if (version != schema.version) {
        why = fmt::format("schema version {}, this build reads {}", version, schema.version);
        return Probe::NotOurs;
    }
    if (!Statement(db, schema.check)) {
        const int code = sqlite3_extended_errcode(db);
        // A missing table or column is a plain SQL error; a lock is not the file's fault.
        if ((code & 0xff) != SQLITE_ERROR && !IsDamage(code)) {
            why = DbError(db);
            return Probe::Failed;
        }
        why = fmt::format("no {} table", schema.table);
        return Probe::NotOurs;
    }
    if (thorough) {
        Statement check(db, "PRAGMA quick_check");
        const int rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) {
            why = DbError(db);
            return IsDamage(sqlite3_extended_errcode(db)) ? Probe::NotOurs : Probe::Failed;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!text || std::string_view(text) != "ok") {
            why = fmt::format("damaged: {}", text ? text : "?");
            return Probe::NotOurs;
        }
    }
    return Probe::Ours;
}

// What the open file is. `thorough` also checks every page (at load; writes skip it). The
// reads share one snapshot, so a copy of the game creating the file meanwhile is seen
// either not at all or whole.
Probe ProbeDatabase(sqlite3* db, const Schema& schema, bool thorough, std::string& why) {
    const auto failed = [db] { return MetALock(db) ? Probe::Locked : Probe::Failed; };
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = DbError(db);
        return failed();
    }
    Probe probe = ProbeSnapshot(db, schema, thorough, why);
    if (probe == Probe::Failed)
        probe = failed();
    ExecQuietly(db, "COMMIT");
    return probe;
}

// Settings every connection needs. The write-ahead log keeps the last committed write
// whole whatever moment the process dies at; FULL syncs it at every commit.
bool Configure(sqlite3* db, std::string& error) {
    {
        Statement mode(db, "PRAGMA journal_mode=WAL");
        if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW) {
            error = DbError(db);
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
        if (!text || std::string_view(text) != "wal") {
            error =
                fmt::format("cannot use a write-ahead log (journal mode {})", text ? text : "?");
            return false;
        }
    }
    return Exec(db, "PRAGMA synchronous=FULL", error);
}

// Gives an empty file the schema. Another copy of the game may have found the same file
// empty and got there first: then `created` is false and the file is left as it stands,
// with whatever that copy has written in it since.
bool CreateSchema(sqlite3* db, const Schema& schema, bool& created, std::string& error) {
    created = false;
    if (!Exec(db, "BEGIN IMMEDIATE", error))
        return false;
    bool exists = false;
    {
        Statement st(db, "SELECT count(*) FROM sqlite_schema WHERE name = ?1");
        if (st)
            sqlite3_bind_text(st.get(), 1, schema.table, -1, SQLITE_STATIC);
        if (!st || sqlite3_step(st.get()) != SQLITE_ROW) {
            error = DbError(db);
            ExecQuietly(db, "ROLLBACK");
            return false;
        }
        exists = sqlite3_column_int(st.get(), 0) > 0;
    }
    if (!exists) {
        const std::string sql = fmt::format("{}; PRAGMA application_id={}; PRAGMA user_version={}",
                                            schema.create, schema.applicationId, schema.version);
        if (!Exec(db, sql.c_str(), error)) {
            ExecQuietly(db, "ROLLBACK");
            return false;
        }
    }
    if (!Exec(db, "COMMIT", error)) {
        ExecQuietly(db, "ROLLBACK");
        return false;
    }
    created = !exists;
    return true;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

// Moves the database and its companion files to a dated name; false (and nothing
// deleted) when the main file cannot be moved.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& movedTo,
               std::string& error) {
    const std::string stamp = ".corrupt-" + Timestamp();
    movedTo = WithSuffix(file, stamp);
    std::error_code ec;
    // Two failures within one second must not overwrite the first one's evidence.
    for (int n = 2; std::filesystem::exists(movedTo, ec); ++n)
        movedTo = WithSuffix(file, fmt::format("{}-{}", stamp, n));
    std::filesystem::rename(file, movedTo, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A write-ahead log or shared-memory file beside a foreign file belongs to it: a
    // fresh store must not replay it.
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path from = WithSuffix(file, companion);
        if (std::filesystem::exists(from, ec))
            std::filesystem::rename(from, WithSuffix(movedTo, companion), ec);
    }
    return true;
}

} // namespace

std::string DbError(sqlite3* db) {
    if (!db)
        return "out of memory";
    return fmt::format("{} (code {})", sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Connection::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    const int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = DbError(db_);
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return true;
}

void Connection::Close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = DbError(db);
    return false;
}

void ExecQuietly(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

Opened OpenStoreFile(const std::filesystem::path& folder, std::string_view fileName,
                     const Schema& schema, const Loader& load) {
    if (folder.empty())
        return {false, "no data folder"};
    const std::filesystem::path file = folder / fileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder))
        return {false,
                fmt::format("cannot create the data folder {}: {}", folder.string(), ec.message())};

    // Another copy of the game starting at the same moment may hold the file's lock for
    // a while (laying out a fresh file, its first write): opening waits that out, up to a
    // second, rather than settling for a session in memory.
    constexpr int kLockRetries = 50;
    constexpr auto kLockRetryWait = std::chrono::milliseconds(20);
    int movedAside = 0;
    for (int lockRetries = 0;;) {
        Connection c;
        std::string error = "not an SQLite database";
        Probe probe = Probe::NotOurs;
        const auto waitForLock = [&] {
            if ((probe != Probe::Locked && !MetALock(c.get())) || lockRetries == kLockRetries)
                return false;
            ++lockRetries;
            c.Close();
            std::this_thread::sleep_for(kLockRetryWait);
            return true;
        };
        if (!HasForeignHeader(file)) {
            if (!c.Open(file, error))
                return {false, fmt::format("cannot open {}: {}", file.string(), error)};
            probe = ProbeDatabase(c.get(), schema, true, error);
        }
        if (probe == Probe::Empty) {
            bool created = false;
            if (!Configure(c.get(), error) || !CreateSchema(c.get(), schema, created, error)) {
                if (waitForLock())
                    continue;
                return {false, fmt::format("cannot create {}: {}", file.string(), error)};
            }
            if (created)
                return {true, {}};
            // Another copy of the game made the file meanwhile: read what it holds.
            probe = ProbeDatabase(c.get(), schema, true, error);
        }
        if (probe == Probe::Ours) {
            bool damaged = false;
            if (load(c.get(), damaged, error))
                return {true, {}};
            probe = damaged ? Probe::NotOurs : Probe::Failed;
        }
        if (probe == Probe::Failed || probe == Probe::Locked) {
            if (waitForLock())
                continue;
            return {false, fmt::format("cannot read {}: {}", file.string(), error)};
        }
        if (++movedAside > 2)
            break;
        c.Close();
        std::filesystem::path movedTo;
        std::string moveError;
        if (!MoveAside(file, movedTo, moveError))
            return {false, fmt::format("{} is not {} ({}) and cannot be moved aside: {}",
                                       file.string(), schema.kind, error, moveError)};
        log::Error("{}: {} is not {} ({}); moved it to {} and started a fresh one", schema.logName,
                   file.string(), schema.kind, error, movedTo.filename().string());
    }
    return {false, fmt::format("{} keeps turning out unusable", file.string())};
}

bool ConnectForWrite(Connection& c, const std::filesystem::path& file, const Schema& schema,
                     bool& remade, std::string& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string why = "not an SQLite database";
        Probe probe = Probe::NotOurs;
        if (!HasForeignHeader(file)) {
            if (!c.Open(file, error))
                return false;
            probe = ProbeDatabase(c.get(), schema, false, why);
        }
        if (probe == Probe::Failed || probe == Probe::Locked) {
            error = why;
            return false;
        }
        if (probe == Probe::NotOurs) {
            c.Close();
            std::filesystem::path movedTo;
            if (!MoveAside(file, movedTo, error)) {
                error = fmt::format("{} is not {} ({}) and cannot be moved aside: {}",
                                    file.string(), schema.kind, why, error);
                return false;
            }
            log::Error("{}: {} is not {} ({}); moved it to {} and wrote a fresh one",
                       schema.logName, file.string(), schema.kind, why,
                       movedTo.filename().string());
            continue;
        }
        if (!Configure(c.get(), error))
            return false;
        if (probe == Probe::Empty) {
            bool created = false;
            if (!CreateSchema(c.get(), schema, created, error))
                return false;
            if (!created)
                continue; // another copy of the game made it meanwhile: look again
            remade = true;
        }
        return true;
    }
    error = "the file keeps turning out unusable";
    return false;
}

} // namespace engine::sqlite
