// lanefire: the game's executable.

#include "app/game_host.hpp"
#include "app/prefs_command.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"
#include "engine/prefs/data_folder.hpp"
#include "engine/scene/resources.hpp"
#include "game/game.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

constexpr const char* kUsage = R"(Usage: lanefire [options]
       lanefire [--data-dir DIR] prefs COMMAND ...

Lanefire: an endless traffic racer and a motorbike stunt mode.

Options:
  --headless        run without a window (null renderer, simulated clock)
  --frames N        stop after N frames (0: run until quit)
  --seed N          seed of the engine's random numbers
  --realtime        in headless runs, use the real clock and pace frames
  --data-dir DIR    the folder of settings and saves (default: $LANEFIRE_DATA_DIR, else
                    $XDG_DATA_HOME/Lanefire, else ~/.local/share/Lanefire)
  --assets DIR      the game's assets folder (default: the one installed beside the
                    executable, else the source tree's assets/)
  --scene NAME      start in this scene of the scene list (default: "Loading")
  --help            show this text

The game ends with its window, a quit request, --frames, or Ctrl+C; ending always
sends the pause (going to the background) and then the quit events, so whatever
saves on pause also saves on exit.

)";

// The start-up scene: it shows the splash and loads the front end.
constexpr const char* kStartScene = "Loading";

bool ParseCount(const char* text, std::uint64_t& out) {
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || text[0] == '-')
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    engine::RunOptions options;
    bool headless = false;
    std::optional<std::filesystem::path> dataDir;
    std::filesystem::path assetsDir;
    std::string startScene = kStartScene;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(app::kPrefsUsage, stdout);
            return 0;
        } else if (arg == "prefs") {
            return app::RunPrefsCommand(std::span<char* const>(argv + i + 1, argv + argc), dataDir);
        } else if (arg == "--data-dir" && i + 1 < argc && *argv[i + 1]) {
            dataDir = std::filesystem::path(argv[++i]);
        } else if (arg == "--assets" && i + 1 < argc && *argv[i + 1]) {
            assetsDir = std::filesystem::path(argv[++i]);
        } else if (arg == "--scene" && i + 1 < argc && *argv[i + 1]) {
            startScene = argv[++i];
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--realtime") {
            options.realTime = true;
        } else if ((arg == "--frames" || arg == "--seed") && i + 1 < argc) {
            std::uint64_t value = 0;
            if (!ParseCount(argv[++i], value)) {
                std::fprintf(stderr, "lanefire: %s needs a whole number, got \"%s\"\n", argv[i - 1],
                             argv[i]);
                return 2;
            }
            (arg == "--frames" ? options.frames : options.seed) = value;
        } else if (arg == "--data-dir" || arg == "--assets" || arg == "--scene" ||
                   arg == "--frames" || arg == "--seed") {
            std::fprintf(stderr, "lanefire: %s needs a value (see --help)\n", argv[i]);
            return 2;
        } else {
            std::fprintf(stderr, "lanefire: unknown option \"%s\" (see --help)\n", argv[i]);
            return 2;
        }
    }

    if (!headless) {
        // The window back end is not part of this build yet: run the same loop on the
        // real clock instead, until Ctrl+C.
        engine::log::Info("lanefire: no window back end in this build; running the game loop "
                          "headless in real time (Ctrl+C ends it)");
        options.realTime = true;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // An --assets folder that is not there is a mistake to report, not to work around.
    if (!assetsDir.empty() && !std::filesystem::is_directory(assetsDir)) {
        std::fprintf(stderr, "lanefire: --assets: \"%s\" is not a folder\n", assetsDir.c_str());
        return 2;
    }
    const app::HostFolders folders{engine::FindAssetsFolder(argv[0], assetsDir),
                                   engine::ResolveDataFolder(dataDir)};
    if (folders.assets.empty())
        return 1; // FindAssetsFolder said why

    engine::Runner runner(options);
    game::Setup(runner.GetEngine());
    // Made after the engine and gone before it; the run's shutdown (pause, then quit)
    // happens inside Run, while the host and its store are still there to save.
    app::GameHost host(runner.GetEngine(), folders);
    if (!host.StartScene(startScene))
        return 1;
    const engine::RunSummary summary = runner.Run(&g_stop);
    engine::log::Info("lanefire: {}", engine::FormatSummary(summary));
    return 0;
}
