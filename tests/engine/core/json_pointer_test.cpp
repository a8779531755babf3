// A key becomes one JSON-pointer token whatever it holds.

#include "engine/core/json_pointer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonPointerTest, TildeAndSlashAreEscapedAndNothingElse) {
    const struct Case {
        const char* key;
        const char* token;
    } cases[] = {
        {"", ""},
        {"plain key", "plain key"},
        {"a/b", "a~1b"},
        {"a~b", "a~0b"},
        // "~1" in a key is not a slash: its tilde is escaped like any other.
        {"~1", "~01"},
        {"/~", "~1~0"},
        {"//", "~1~1"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::PointerToken(c.key), c.token) << c.key;
        std::string pointer = "/scenes/";
        engine::AppendPointerToken(pointer, c.key);
        EXPECT_EQ(pointer, std::string("/scenes/") + c.token) << c.key;
    }
}

} // namespace
