#pragma once
// Shared by the preference store's tests: a scratch folder under the build tree, raw
// access to the database file, and byte-exact value comparison.

#include "engine/prefs/preference_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace lanefire::test {

/// A fresh folder for one test, under LANEFIRE_DATA_DIR (the build tree) when set;
/// removed with everything in it afterwards, permissions restored first.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("LANEFIRE_DATA_DIR");
        std::filesystem::path root =
            base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "prefs-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a scratch folder under " << root;
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File() const { return path_ / engine::PreferenceStore::kFileName; }

    /// Names of the folder's entries, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A raw connection to a database file, for building foreign or damaged files and for
/// holding locks the way another process would.
class RawDatabase {
public:
    explicit RawDatabase(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    /// Runs SQL; false (with a test failure unless `mayFail`) when it fails.
    bool Exec(const std::string& sql, bool mayFail = false) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK && !mayFail)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

/// Equal values of the same kind; floats compared bit for bit (so -0 is not 0).
inline bool SameValue(const engine::PreferenceValue& a, const engine::PreferenceValue& b) {
    if (a.index() != b.index())
        return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

inline std::string Describe(const engine::PreferenceValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return "int " + std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v))
        return "float " + std::to_string(*f);
    return "string \"" + std::get<std::string>(v).substr(0, 40) + "\" (" +
           std::to_string(std::get<std::string>(v).size()) + " bytes)";
}

} // namespace lanefire::test
