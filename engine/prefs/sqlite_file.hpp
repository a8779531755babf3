#pragma once
// The SQLite file handling the engine's stores share (the preference store, the local game
// services' scores): opening a store's file, telling one of ours from anything else, moving
// a foreign or damaged file aside under a dated name, and the settings that keep the last
// committed write whole whatever moment the process dies at. Only the stores' own sources
// include it.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine::sqlite {

/// What a store's file holds.
struct Schema {
    /// Marks a database as this store's (PRAGMA application_id).
    int applicationId = 0;
    /// The layout this build reads and writes (PRAGMA user_version).
    int version = 1;
    /// Creates the tables: one or more statements.
    const char* create = "";
    /// Prepares only when the tables are there as this build reads them ("SELECT ... LIMIT 0").
    const char* check = "";
    /// A table `create` makes, to see whether another copy of the game made it meanwhile.
    const char* table = "";
    /// Names the store in log lines ("preferences") and what a file of it is ("a
    /// preference store").
    const char* logName = "";
    const char* kind = "";
};

/// SQLite's message and extended code for the last call on `db`.
std::string DbError(sqlite3* db);
/// Whether a result code says the bytes are not a (healthy) database, as opposed to "the
/// database could not be reached right now".
bool IsDamage(int code);

/// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

/// One connection to a file, closed on scope exit (the last close checkpoints the
/// write-ahead log into the database and removes it).
class Connection {
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(const std::filesystem::path& file, std::string& error);
    void Close();
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

/// Runs SQL; false with `error` set when it fails.
bool Exec(sqlite3* db, const char* sql, std::string& error);
/// Runs SQL whose failure needs no report (a ROLLBACK after an error).
void ExecQuietly(sqlite3* db, const char* sql);

/// Reads the open file's rows into the store; false with `error` when it cannot, and
/// `damaged` when the file's bytes are at fault (it is then moved aside).
using Loader = std::function<bool(sqlite3* db, bool& damaged, std::string& error)>;

/// How opening a store's file went.
struct Opened {
    /// The file is ours and loaded (or new): writes go to it.
    bool usable = false;
    /// Why not, for the store's one error line.
    std::string reason;
};

/// Opens `folder`/`fileName` for a store of `schema` (the folder and file are made when
/// missing) and loads it with `load`. A file that is not one of ours (garbage, another
/// program's database, a damaged one) is moved aside as `<file>.corrupt-YYYYMMDD-HHMMSS`,
/// with one error line, and a fresh one starts. Another copy of the game holding the
/// file's lock is waited out for up to a second.
Opened OpenStoreFile(const std::filesystem::path& folder, std::string_view fileName,
                     const Schema& schema, const Loader& load);

/// Connects to a store's file for a write, giving an empty file the schema and moving aside
/// one that is not ours (so a file swapped or deleted under a running game heals).
/// `remade` says the file was made anew: every value must go into it.
bool ConnectForWrite(Connection& c, const std::filesystem::path& file, const Schema& schema,
                     bool& remade, std::string& error);

} // namespace engine::sqlite
