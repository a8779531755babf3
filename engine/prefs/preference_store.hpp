#pragma once
// The key-value preference store: settings and progress that outlive the process.
//
// Writes land in memory at once and are readable straight away; Save() flushes every
// pending change to one database file in the data folder, in one transaction. A store
// whose file cannot be used keeps working in memory, so the game goes on, and its saves
// report failure.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// What a key holds.
enum class PreferenceKind { None, Int, Float, String };

/// The name of a kind as the prefs command and archives spell it: "none", "int",
/// "float", "string".
std::string_view PreferenceKindName(PreferenceKind kind);

/// One stored value: a 32-bit integer, a 32-bit float or a UTF-8 string.
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

/// The kind of a value.
PreferenceKind KindOf(const PreferenceValue& value);

/// Key-value preferences, each key holding one value of one kind. Writing a key with
/// another kind replaces its value; reading it as another kind gives the default.
///
/// Setters return true when the value was taken (it reads back at once and is pending
/// until the next Save), false when it was refused, with one error line: an empty key, a
/// key or string that is not UTF-8 or is longer than the limits below, a NaN float (a
/// NaN setting is a bug upstream; the key keeps what it held), or a moved-from store. A
/// store running in memory because its file could not be used still takes writes.
///
/// Not thread-safe: the main thread owns it.
class PreferenceStore {
public:
    /// Longest key, in bytes.
    static constexpr std::size_t kMaxKeyBytes = 1024;
    /// Longest string value, in bytes.
    static constexpr std::size_t kMaxStringBytes = 1 << 20;
    /// The database file's name inside the data folder.
    static constexpr const char* kFileName = "prefs.sqlite3";

    /// Opens the store kept in `folder` (created when missing), loading every value.
    /// Never fails: a file that is not one of our stores (garbage, a foreign database, a
    /// damaged one) is moved aside as `prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS` with one
    /// error line and a fresh store starts; a folder that cannot be created or a file that
    /// cannot be read gives a store in memory, with one error line, whose saves fail.
    static PreferenceStore Open(const std::filesystem::path& folder);
    /// A store that lives in memory only (tests, tools): Save() always succeeds and keeps
    /// nothing.
    static PreferenceStore InMemory();

    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;
    ~PreferenceStore();

    bool HasKey(std::string_view key) const;
    /// What `key` holds (None when missing).
    PreferenceKind Kind(std::string_view key) const;
    /// The value of `key`, whatever its kind; nullopt when missing.
    std::optional<PreferenceValue> Get(std::string_view key) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    /// Sets a value of any kind (the rules of the typed setters apply).
    bool Set(std::string_view key, const PreferenceValue& value);

    /// Removes one key (pending until Save, like a write). A missing key is no error.
    void DeleteKey(std::string_view key);
    /// Removes every key (pending until Save).
    void DeleteAll();

    /// Every key, sorted by its bytes.
    std::vector<std::string> Keys() const;

    /// Writes every pending change to the file in one transaction. False, with one error
    /// line, when the write failed (disk full, read-only folder, the file locked by
    /// another process, no usable file at all): the values stay in memory, the changes
    /// stay pending and the next Save retries them. True with nothing pending.
    bool Save();
    /// Why the last Save failed (empty after a success).
    const std::string& LastError() const;
    /// Whether changes are waiting for a Save.
    bool HasPendingChanges() const;
    /// Whether saves go to a file (false for InMemory and for a store that could not open
    /// its file).
    bool IsPersistent() const;
    /// The database file (empty for a store in memory).
    const std::filesystem::path& File() const;

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
