// Where the data folder is: the flag, then LANEFIRE_DATA_DIR, then the XDG data folder,
// then the home folder's usual place.

#include "engine/prefs/data_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Runs ResolveDataFolder first against made-up environments from a table, then against the real
// variables of the process. Each row pairs a flag and a variable map with the folder expected, and
// a lambda over that map is passed as the lookup. The second test leaves the lookup out and sets
// the variables with setenv.
struct Case {
    const char* name;
    std::optional<std::filesystem::path> flag;
    std::map<std::string, std::string> env;
    std::filesystem::path expected;
};

TEST(DataFolderTest, TheFirstSourceThatIsSetWins) {
    // Rows that use this map have all three variables set, so the result shows which source wins
    // and not merely which one is there.
    const std::map<std::string, std::string> all = {
        {"LANEFIRE_DATA_DIR", "/env/dir"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
    const Case cases[] = {
        {"flag first", "/flag/dir", all, "/flag/dir"},
        {"a relative flag as given", "rel/dir", all, "rel/dir"},
        {"then the environment variable", std::nullopt, all, "/env/dir"},
        {"an empty flag counts as none", "", all, "/env/dir"},
        {"then XDG",
         std::nullopt,
         {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
         "/xdg/Lanefire"},
        {"an empty variable counts as unset",
         std::nullopt,
         {{"LANEFIRE_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
         "/home/p/.local/share/Lanefire"},
        {"a relative XDG folder is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/Lanefire"},
        {"then the home folder",
         std::nullopt,
         {{"HOME", "/home/p"}},
         "/home/p/.local/share/Lanefire"},
        {"nothing at all", std::nullopt, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent name gives nullopt, while a variable set to "" gives an empty view. The view
        // points into c.env, which outlives the call.
        const auto env = [&](std::string_view name) -> std::optional<std::string_view> {
            const auto it = c.env.find(std::string(name));
            if (it == c.env.end())
                return std::nullopt;
            return std::string_view(it->second);
        };
        EXPECT_EQ(engine::ResolveDataFolder(c.flag, env), c.expected);
    }
}

TEST(DataFolderTest, TheProcessEnvironmentIsRead) {
    // Each test case runs in its own process, so changing the environment here is safe.
    ASSERT_EQ(setenv("LANEFIRE_DATA_DIR", "/from/the/environment", 1), 0);
    EXPECT_EQ(engine::ResolveDataFolder(std::nullopt), "/from/the/environment");
    // Must go before the next check, since this variable would win over XDG_DATA_HOME.
    ASSERT_EQ(unsetenv("LANEFIRE_DATA_DIR"), 0);
    ASSERT_EQ(setenv("XDG_DATA_HOME", "/xdg/home", 1), 0);
    EXPECT_EQ(engine::ResolveDataFolder(std::nullopt), "/xdg/home/Lanefire");
}

} // namespace
