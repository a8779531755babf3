#pragma once
// `lanefire prefs ...`: reads and edits the player's preference store from the command
// line, so players can back up and move their progress and support can read a broken
// save.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>

namespace app {

/// The usage lines of the prefs command, for the executable's help text.
inline constexpr const char* kPrefsUsage =
    R"(Preferences (on the data folder in use; see --data-dir):
  lanefire prefs list               every value as key<TAB>kind<TAB>value, sorted by key
                                    (tabs, newlines and backslashes shown as \t \n \\)
  lanefire prefs get KEY            the value alone; exit code 1 when the key is missing
  lanefire prefs set [--int|--float|--string] KEY VALUE
                                    stores and saves a value; without a flag the kind
                                    comes from the text: a whole number is an int, a
                                    decimal (1.5, 2e3, inf) a float, anything else a string
  lanefire prefs export FILE        writes every value to a JSON file
  lanefire prefs import FILE        replaces every value by the file's, after checking
                                    all of it; a bad file is refused and nothing changes
)";

/// Runs the prefs command on `args` (what follows "prefs" on the command line). The data
/// folder is `dataDir` (a --data-dir given before "prefs" or among `args`), else the
/// usual one. Returns the exit code: 0 done, 1 the operation failed (a missing key, a
/// refused import, a store that cannot be read or saved), 2 a usage error.
int RunPrefsCommand(std::span<char* const> args, std::optional<std::filesystem::path> dataDir,
                    std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace app
