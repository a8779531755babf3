#pragma once
// Shared by the preference store's tests: a scratch folder under the build tree, raw
// access to the database file, and byte-exact value comparison.

#include "engine/prefs/preference_store.hpp"
#include "tests/support/scratch_folder.hpp"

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
