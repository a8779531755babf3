// The preference store on SQLite.
//
// Memory is the truth once the file is loaded: every write changes the map at once and
// marks its entry dirty; Save() opens the file, writes the dirty entries in one
// transaction and closes it again. Holding no connection between saves means a fault
// that comes and goes (a locked file, a folder made read-only, a file swapped for a
// directory) is seen by the next save and healed by the one after it, and a tool can
// work on the file while the game runs.

#include "engine/prefs/preference_store.hpp"

#include "engine/core/log.hpp"
#include "engine/prefs/prefs_checks.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace engine {

namespace {

// Marks a database as ours ("LNFP"); the schema version lives in user_version.
constexpr int kApplicationId = 0x4C4E4650;
constexpr int kSchemaVersion = 1;
// A save waits this long for another process's lock before it gives up and stays pending.
constexpr int kBusyTimeoutMs = 100;

// The kind column's values; they are part of the file format.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "value NOT NULL) WITHOUT ROWID";

int KindCode(const PreferenceValue& value) {
    switch (KindOf(value)) {
    case PreferenceKind::Int:
        return kKindInt;
    case PreferenceKind::Float:
        return kKindFloat;
    default:
        return kKindString;
    }
}

std::string DbError(sqlite3* db) {
    if (!db)
        return "out of memory";
    return fmt::format("{} (code {})", sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

// Primary result codes that mean "these bytes are not a (healthy) database", as opposed
// to "the database could not be reached right now".
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The last call on `db` met another connection's lock.
bool MetALock(sqlite3* db) {
    const int primary = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

/// One connection to the file, closed on scope exit (the last close checkpoints the
/// write-ahead log into the database and removes it).
class Connection {
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(const std::filesystem::path& file, std::string& error) {
        Close();
        const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            error = DbError(db_);
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        return true;
    }
    void Close() {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = DbError(db);
    return false;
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

Probe ProbeSnapshot(sqlite3* db, bool thorough, std::string& why);

// What the open file is. `thorough` also checks every page (at load; saves skip it). The
// reads share one snapshot, so a copy of the game creating the file meanwhile is seen
// either not at all or whole.
Probe ProbeDatabase(sqlite3* db, bool thorough, std::string& why) {
    const auto failed = [db] { return MetALock(db) ? Probe::Locked : Probe::Failed; };
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = DbError(db);
        return failed();
    }
    Probe probe = ProbeSnapshot(db, thorough, why);
    if (probe == Probe::Failed)
        probe = failed();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return probe;
}

Probe ProbeSnapshot(sqlite3* db, bool thorough, std::string& why) {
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
    if (appId != kApplicationId) {
        why = "a database of another program";
        return Probe::NotOurs;
    }
    if (version != kSchemaVersion) {
        why = fmt::format("schema version {}, this build reads {}", version, kSchemaVersion);
        return Probe::NotOurs;
    }
    if (!Statement(db, "SELECT key, kind, value FROM prefs LIMIT 0")) {
        const int code = sqlite3_extended_errcode(db);
        // A missing table or column is a plain SQL error; a lock is not the file's fault.
        if ((code & 0xff) != SQLITE_ERROR && !IsDamage(code)) {
            why = DbError(db);
            return Probe::Failed;
        }
        why = "no preference table";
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

// Settings every connection needs. The write-ahead log keeps the last committed save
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

// Gives an empty file our schema. Another copy of the game may have found the same file
// empty and got there first: then `created` is false and the file is left as it stands,
// with whatever that copy has saved in it since.
bool CreateSchema(sqlite3* db, bool& created, std::string& error) {
    created = false;
    if (!Exec(db, "BEGIN IMMEDIATE", error))
        return false;
    bool exists = false;
    {
        Statement st(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'");
        if (!st || sqlite3_step(st.get()) != SQLITE_ROW) {
            error = DbError(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
        exists = sqlite3_column_int(st.get(), 0) > 0;
    }
    if (!exists) {
        std::string sql = fmt::format("{}; PRAGMA application_id={}; PRAGMA user_version={}",
                                      kCreateSchema, kApplicationId, kSchemaVersion);
        if (!Exec(db, sql.c_str(), error)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (!Exec(db, "COMMIT", error)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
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

// A printable form of a key for error lines (it may be long or odd).
std::string_view Shown(std::string_view key) {
    return key.substr(0, 80);
}

} // namespace

std::string_view PreferenceKindName(PreferenceKind kind) {
    switch (kind) {
    case PreferenceKind::Int:
        return "int";
    case PreferenceKind::Float:
        return "float";
    case PreferenceKind::String:
        return "string";
    default:
        return "none";
    }
}

PreferenceKind KindOf(const PreferenceValue& value) {
    switch (value.index()) {
    case 0:
        return PreferenceKind::Int;
    case 1:
        return PreferenceKind::Float;
    default:
        return PreferenceKind::String;
    }
}

struct PreferenceStore::Impl {
    enum class Mode {
        Memory,      // InMemory(): saves succeed and keep nothing
        File,        // saves go to `file`
        Unavailable, // the file could not be used at open: saves fail with `reason`
    };
    struct Entry {
        PreferenceValue value;
        // A deleted key stays as a tombstone until the save that removes it from the file.
        bool present = true;
        bool dirty = false;
    };

    Mode mode = Mode::Memory;
    std::filesystem::path file;
    std::string reason;
    std::map<std::string, Entry, std::less<>> entries;
    std::size_t dirtyCount = 0;
    // DeleteAll since the last save: the file's table is emptied first.
    bool clearAll = false;
    // The file was made anew since it was loaded: every value goes into it.
    bool fullWrite = false;
    std::string lastError;

    const Entry* Find(std::string_view key) const {
        const auto it = entries.find(key);
        return it != entries.end() && it->second.present ? &it->second : nullptr;
    }

    // The entry to write `key` into, marked dirty; null (after one error line) when the
    // key is refused.
    Entry* Writable(std::string_view key) {
        std::string why;
        if (!detail::CheckKey(key, why)) {
            log::Error("preferences: refused a write with {}", why);
            return nullptr;
        }
        auto it = entries.find(key);
        if (it == entries.end())
            it = entries.emplace(std::string(key), Entry{}).first;
        Entry& entry = it->second;
        if (!entry.dirty) {
            entry.dirty = true;
            ++dirtyCount;
        }
        entry.present = true;
        return &entry;
    }

    bool Pending() const { return dirtyCount > 0 || clearAll || fullWrite; }

    void MarkSaved() {
        for (auto it = entries.begin(); it != entries.end();) {
            if (!it->second.present) {
                it = entries.erase(it);
                continue;
            }
            it->second.dirty = false;
            ++it;
        }
        dirtyCount = 0;
        clearAll = false;
        fullWrite = false;
        lastError.clear();
    }

    // Reads every row; a row that breaks the format is left out with one error line (the
    // file keeps it until that key is written again).
    bool Load(sqlite3* db, Probe& probe, std::string& error) {
        Statement st(db, "SELECT key, kind, value FROM prefs");
        if (!st) {
            error = DbError(db);
            probe = IsDamage(sqlite3_extended_errcode(db)) ? Probe::NotOurs : Probe::Failed;
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            LoadRow(st.get());
        if (rc != SQLITE_DONE) {
            error = DbError(db);
            probe = IsDamage(sqlite3_extended_errcode(db)) ? Probe::NotOurs : Probe::Failed;
            entries.clear();
            return false;
        }
        return true;
    }

    void LoadRow(sqlite3_stmt* st) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string_view key(keyText ? keyText : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        std::string why;
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || !detail::CheckKey(key, why)) {
            log::Error("preferences: {}: ignoring a stored row with {}", file.string(),
                       why.empty() ? "a key that is not text" : why);
            return;
        }
        const int valueType = sqlite3_column_type(st, 2);
        const sqlite3_int64 kind =
            sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int64(st, 1) : -1;
        std::optional<PreferenceValue> value;
        if (kind == kKindInt && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                value = static_cast<std::int32_t>(v);
            else
                why = fmt::format("the integer {} is beyond 32 bits", v);
        } else if (kind == kKindFloat &&
                   (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            const double v = sqlite3_column_double(st, 2);
            if (detail::FitsFloat(v))
                value = static_cast<float>(v);
            else
                why = fmt::format("the number {} is no 32-bit float", v);
        } else if (kind == kKindString && valueType == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            const std::string_view s(text ? text : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
            if (detail::CheckString(s, why))
                value = std::string(s);
        } else {
            why = fmt::format("kind {} with a value of SQLite type {}", kind, valueType);
        }
        if (!value) {
            log::Error("preferences: {}: ignoring the stored value of \"{}\": {}", file.string(),
                       Shown(key), why);
            return;
        }
        entries.insert_or_assign(std::string(key), Entry{std::move(*value), true, false});
    }

    // Opens the file for a save, giving an empty one our schema and moving aside one that
    // is not ours (so that a file swapped or deleted under a running game heals).
    bool ConnectForSave(Connection& c, std::string& error) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::string why = "not an SQLite database";
            Probe probe = Probe::NotOurs;
            if (!HasForeignHeader(file)) {
                if (!c.Open(file, error))
                    return false;
                probe = ProbeDatabase(c.get(), false, why);
            }
            if (probe == Probe::Failed || probe == Probe::Locked) {
                error = why;
                return false;
            }
            if (probe == Probe::NotOurs) {
                c.Close();
                std::filesystem::path movedTo;
                if (!MoveAside(file, movedTo, error)) {
                    error = fmt::format("{} is not a preference store ({}) and cannot be "
                                        "moved aside: {}",
                                        file.string(), why, error);
                    return false;
                }
                log::Error("preferences: {} is not a preference store ({}); moved it to {} "
                           "and wrote a fresh one",
                           file.string(), why, movedTo.filename().string());
                continue;
            }
            if (!Configure(c.get(), error))
                return false;
            if (probe == Probe::Empty) {
                bool created = false;
                if (!CreateSchema(c.get(), created, error))
                    return false;
                if (!created)
                    continue; // another copy of the game made it meanwhile: look again
                fullWrite = true;
            }
            return true;
        }
        error = "the file keeps turning out unusable";
        return false;
    }

    bool Write(sqlite3* db, std::string& error) {
        if (!Exec(db, "BEGIN IMMEDIATE", error))
            return false;
        const bool rewrite = clearAll || fullWrite;
        bool ok = !rewrite || Exec(db, "DELETE FROM prefs", error);
        Statement upsert(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
        Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
        if (ok && (!upsert || !remove)) {
            error = DbError(db);
            ok = false;
        }
        for (auto it = entries.begin(); ok && it != entries.end(); ++it) {
            const Entry& entry = it->second;
            if (!(rewrite ? entry.present : entry.dirty))
                continue;
            sqlite3_stmt* st = entry.present ? upsert.get() : remove.get();
            const std::string& key = it->first;
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (entry.present) {
                sqlite3_bind_int(st, 2, KindCode(entry.value));
                if (const auto* i = std::get_if<std::int32_t>(&entry.value))
                    sqlite3_bind_int(st, 3, *i);
                else if (const auto* f = std::get_if<float>(&entry.value))
                    sqlite3_bind_double(st, 3, static_cast<double>(*f));
                else {
                    const auto& s = std::get<std::string>(entry.value);
                    sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                error = DbError(db);
                ok = false;
            }
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        if (ok && Exec(db, "COMMIT", error))
            return true;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;
PreferenceStore& PreferenceStore::operator=(PreferenceStore&&) noexcept = default;
PreferenceStore::~PreferenceStore() = default;

PreferenceStore PreferenceStore::InMemory() {
    return PreferenceStore(std::make_unique<Impl>());
}

PreferenceStore PreferenceStore::Open(const std::filesystem::path& folder) {
    auto impl = std::make_unique<Impl>();
    Impl& m = *impl;
    m.mode = Impl::Mode::Unavailable;
    const auto unavailable = [&](std::string reason) {
        m.reason = std::move(reason);
        m.entries.clear();
        log::Error("preferences: {}; settings are kept in memory only this session", m.reason);
        return PreferenceStore(std::move(impl));
    };
    if (folder.empty())
        return unavailable("no data folder");
    m.file = folder / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder))
        return unavailable(
            fmt::format("cannot create the data folder {}: {}", folder.string(), ec.message()));

    // Another copy of the game starting at the same moment may hold the file's lock for
    // a while (laying out a fresh file, its first save): opening waits that out, up to a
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
        if (!HasForeignHeader(m.file)) {
            if (!c.Open(m.file, error))
                return unavailable(fmt::format("cannot open {}: {}", m.file.string(), error));
            probe = ProbeDatabase(c.get(), true, error);
        }
        if (probe == Probe::Empty) {
            bool created = false;
            if (!Configure(c.get(), error) || !CreateSchema(c.get(), created, error)) {
                if (waitForLock())
                    continue;
                return unavailable(fmt::format("cannot create {}: {}", m.file.string(), error));
            }
            if (created) {
                m.mode = Impl::Mode::File;
                return PreferenceStore(std::move(impl));
            }
            // Another copy of the game made the file meanwhile: read what it holds.
            probe = ProbeDatabase(c.get(), true, error);
        }
        if (probe == Probe::Ours && m.Load(c.get(), probe, error)) {
            m.mode = Impl::Mode::File;
            return PreferenceStore(std::move(impl));
        }
        if (probe == Probe::Failed || probe == Probe::Locked) {
            if (waitForLock())
                continue;
            return unavailable(fmt::format("cannot read {}: {}", m.file.string(), error));
        }
        if (++movedAside > 2)
            break;
        c.Close();
        std::filesystem::path movedTo;
        std::string moveError;
        if (!MoveAside(m.file, movedTo, moveError))
            return unavailable(fmt::format("{} is not a preference store ({}) and cannot be "
                                           "moved aside: {}",
                                           m.file.string(), error, moveError));
        log::Error("preferences: {} is not a preference store ({}); moved it to {} and started "
                   "a fresh one",
                   m.file.string(), error, movedTo.filename().string());
    }
    return unavailable(fmt::format("{} keeps turning out unusable", m.file.string()));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return impl_ && impl_->Find(key) != nullptr;
}

PreferenceKind PreferenceStore::Kind(std::string_view key) const {
    const Impl::Entry* entry = impl_ ? impl_->Find(key) : nullptr;
    return entry ? KindOf(entry->value) : PreferenceKind::None;
}

std::optional<PreferenceValue> PreferenceStore::Get(std::string_view key) const {
    const Impl::Entry* entry = impl_ ? impl_->Find(key) : nullptr;
    if (!entry)
        return std::nullopt;
    return entry->value;
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const Impl::Entry* entry = impl_ ? impl_->Find(key) : nullptr;
    const auto* v = entry ? std::get_if<std::int32_t>(&entry->value) : nullptr;
    return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const Impl::Entry* entry = impl_ ? impl_->Find(key) : nullptr;
    const auto* v = entry ? std::get_if<float>(&entry->value) : nullptr;
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Impl::Entry* entry = impl_ ? impl_->Find(key) : nullptr;
    const auto* v = entry ? std::get_if<std::string>(&entry->value) : nullptr;
    return v ? *v : std::string(defaultValue);
}

bool PreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    Impl::Entry* entry = impl_ ? impl_->Writable(key) : nullptr;
    if (!entry)
        return false;
    entry->value = value;
    return true;
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!impl_)
        return false;
    if (std::isnan(value)) {
        log::Error("preferences: refused NaN for \"{}\"", Shown(key));
        return false;
    }
    Impl::Entry* entry = impl_->Writable(key);
    if (!entry)
        return false;
    entry->value = value;
    return true;
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!impl_)
        return false;
    std::string why;
    if (!detail::CheckString(value, why)) {
        log::Error("preferences: refused {} for \"{}\"", why, Shown(key));
        return false;
    }
    Impl::Entry* entry = impl_->Writable(key);
    if (!entry)
        return false;
    // Reuses the old string's buffer when the key held a string already.
    if (auto* s = std::get_if<std::string>(&entry->value))
        s->assign(value);
    else
        entry->value.emplace<std::string>(value);
    return true;
}

bool PreferenceStore::Set(std::string_view key, const PreferenceValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return SetInt(key, *i);
    if (const auto* f = std::get_if<float>(&value))
        return SetFloat(key, *f);
    return SetString(key, std::get<std::string>(value));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    std::string why;
    if (!impl_ || !detail::CheckKey(key, why))
        return; // such a key cannot be stored, so there is nothing to delete
    // A tombstone even for a key not in memory: the file may hold a row that failed to
    // load, and deleting must remove it too.
    if (Impl::Entry* entry = impl_->Writable(key))
        entry->present = false;
}

void PreferenceStore::DeleteAll() {
    if (!impl_)
        return;
    impl_->entries.clear();
    impl_->dirtyCount = 0;
    impl_->clearAll = true;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    if (!impl_)
        return keys;
    keys.reserve(impl_->entries.size());
    for (const auto& [key, entry] : impl_->entries)
        if (entry.present)
            keys.push_back(key);
    return keys;
}

bool PreferenceStore::Save() {
    if (!impl_)
        return false;
    Impl& m = *impl_;
    switch (m.mode) {
    case Impl::Mode::Memory:
        m.MarkSaved();
        return true;
    case Impl::Mode::Unavailable:
        // Opening said so in the log already; every save just reports it.
        m.lastError = m.reason;
        return false;
    case Impl::Mode::File:
        break;
    }
    if (!m.Pending()) {
        m.lastError.clear();
        return true;
    }
    Connection c;
    std::string error;
    if (!m.ConnectForSave(c, error) || !m.Write(c.get(), error)) {
        m.lastError = error;
        log::Error("preferences: could not save to {}: {}; the changes stay pending and the "
                   "next save retries them",
                   m.file.string(), error);
        return false;
    }
    m.MarkSaved();
    return true;
}

const std::string& PreferenceStore::LastError() const {
    static const std::string kMovedFrom = "the store was moved from";
    return impl_ ? impl_->lastError : kMovedFrom;
}

bool PreferenceStore::HasPendingChanges() const {
    return impl_ && impl_->Pending();
}

bool PreferenceStore::IsPersistent() const {
    return impl_ && impl_->mode == Impl::Mode::File;
}

const std::filesystem::path& PreferenceStore::File() const {
    static const std::filesystem::path kNone;
    return impl_ ? impl_->file : kNone;
}

} // namespace engine
