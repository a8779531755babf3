#pragma once
// One run of the game, from a parsed command line to its exit code.

#include "app/command_line.hpp"

#include <filesystem>

namespace app {

/// Runs the game as `options` say, holding `dataFolder` for the whole run (empty: no data
/// folder was found; the game then runs on a store in memory). `argv0` finds the assets
/// installed beside the executable. Returns the exit code (see kExitFailed, kExitUsage).
int RunGame(const char* argv0, const CommandLine& options, const std::filesystem::path& dataFolder);

} // namespace app
