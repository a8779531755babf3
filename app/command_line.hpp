#pragma once
// The executable's command line: every flag and the prefs commands, declared once (in
// command_line.cpp), parsed into plain options that main acts on. Parsing touches no
// file and starts nothing, so tests can feed it any command line.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace app {

/// What `lanefire prefs ...` asks for.
struct PrefsRequest {
    enum class Command { List, Get, Set, Export, Import };
    /// How `set` reads its value: from the text, or as the kind a flag names.
    enum class Kind { FromText, Int, Float, String };

    Command command = Command::List;
    /// get, set.
    std::string key;
    /// set.
    std::string value;
    Kind kind = Kind::FromText;
    /// export, import.
    std::filesystem::path file;
};

/// Everything the command line says.
struct CommandLine {
    /// What the run is for.
    enum class Action { Play, ListScenes, Prefs };

    /// Longest run --frames may ask for: a bit over 19 days at 60 frames a second.
    static constexpr std::uint64_t kMaxFrames = 100'000'000;
    static constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();

    Action action = Action::Play;
    bool headless = false;
    bool offscreen = false;
    bool realTime = false;
    /// Information lines on the console (without it, errors only).
    bool verbose = false;
    /// Go on although another lanefire holds the data folder.
    bool force = false;
    /// No simulated adverts this run.
    bool noAds = false;
    /// 0: until a quit request.
    std::uint64_t frames = 0;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> scene;
    std::optional<std::filesystem::path> dataDir;
    /// Empty: the usual search (engine::FindAssetsFolder).
    std::filesystem::path assets;
    std::filesystem::path screenshot;
    /// The window's size in screen units ("--window-size 2400x1080"); 0: the default.
    int windowWidth = 0;
    int windowHeight = 0;
    /// Smallest and largest side --window-size accepts.
    static constexpr int kMinWindowSide = 64;
    static constexpr int kMaxWindowSide = 8192;
    std::filesystem::path record;
    /// --script: an interface script to run over the game (empty: none).
    std::filesystem::path script;
    std::filesystem::path replay;
    /// --race: a run of this mode starts at once in the racer scene ("Single", "Double",
    /// "TimeTrial", "FreeRide", "Multi").
    std::optional<std::string> race;
    /// --world: the world of that run (none: the one last chosen).
    std::optional<std::int32_t> world;
    /// --autopilot: our own driver takes the wheel of a --race run, or our own rider rides
    /// the stunt level of --scene.
    bool autopilot = false;
    PrefsRequest prefs;
};

/// The outcome of parsing: go on with `options`, or end now with `exitCode` after printing
/// `output` (help text, to stdout) and `error` (a refusal, to stderr).
struct ParsedCommandLine {
    CommandLine options;
    std::optional<int> exitCode;
    std::string output;
    std::string error;
};

/// Exit codes of the executable.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

/// Parses `args` (args[0] is the program's name). A refused command line ends with
/// kExitUsage and one line that names the flag at fault; --help ends with 0.
ParsedCommandLine ParseCommandLine(std::span<const char* const> args);

} // namespace app
