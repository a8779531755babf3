#pragma once
// One run of the game, from a parsed command line to its exit code.

#include "app/command_line.hpp"

#include <filesystem>
#include <string>

namespace game {
struct RaceReport;
struct StuntRunReport;
} // namespace game

namespace app {

/// The racing figures a --race run adds to its summary line: "distance=3012m
/// top_speed=248km/h near_misses=14 hits=1 coins=37 high_speed=12.5s wrong_lane=0.0s score=1290
/// cpu_per_sim_s=2.10ms".
std::string FormatRaceReport(const game::RaceReport& race, double cpuSeconds,
                             double simulatedSeconds);

/// What a stunt level ridden by --autopilot adds to its summary line: "level=\"Stunt 3\"
/// result=finished time=41.20s stars=14 crashes=0 restarts=0" (result "crashed" when every
/// attempt fell, "riding" when the run ended first; a fall adds where the last one was).
std::string FormatStuntReport(const game::StuntRunReport& run);

/// Runs the game as `options` say, holding `dataFolder` for the whole run (empty: no data
/// folder was found; the game then runs on a store in memory). `argv0` finds the assets
/// installed beside the executable. Returns the exit code (see kExitFailed, kExitUsage).
int RunGame(const char* argv0, const CommandLine& options, const std::filesystem::path& dataFolder);

} // namespace app
