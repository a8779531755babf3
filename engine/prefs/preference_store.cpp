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
#include "engine/prefs/sqlite_file.hpp"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace engine {

namespace {

using sqlite::DbError;
using sqlite::Exec;
using sqlite::ExecQuietly;
using sqlite::IsDamage;
using sqlite::Statement;

// The kind column's values; they are part of the file format.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

// The file's layout; "LNFP" marks a database as ours.
const sqlite::Schema kSchema{
    .applicationId = 0x4C4E4650,
    .version = 1,
    .create = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
              "value NOT NULL) WITHOUT ROWID",
    .check = "SELECT key, kind, value FROM prefs LIMIT 0",
    .table = "prefs",
    .logName = "preferences",
    .kind = "a preference store",
};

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
    bool Load(sqlite3* db, bool& damaged, std::string& error) {
        Statement st(db, "SELECT key, kind, value FROM prefs");
        if (!st) {
            error = DbError(db);
            damaged = IsDamage(sqlite3_extended_errcode(db));
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            LoadRow(st.get());
        if (rc != SQLITE_DONE) {
            error = DbError(db);
            damaged = IsDamage(sqlite3_extended_errcode(db));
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
        ExecQuietly(db, "ROLLBACK");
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
    m.file = folder.empty() ? std::filesystem::path() : folder / kFileName;
    const sqlite::Opened opened = sqlite::OpenStoreFile(
        folder, kFileName, kSchema, [&m](sqlite3* db, bool& damaged, std::string& error) {
            return m.Load(db, damaged, error);
        });
    if (!opened.usable) {
        m.mode = Impl::Mode::Unavailable;
        m.reason = opened.reason;
        m.entries.clear();
        log::Error("preferences: {}; settings are kept in memory only this session", m.reason);
    } else {
        m.mode = Impl::Mode::File;
    }
    return PreferenceStore(std::move(impl));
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
    sqlite::Connection c;
    std::string error;
    if (!sqlite::ConnectForWrite(c, m.file, kSchema, m.fullWrite, error) ||
        !m.Write(c.get(), error)) {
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
