// lanefire: the game's executable.

#include "app/game_host.hpp"
#include "app/platform_host.hpp"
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
  --offscreen       draw into an off-screen surface with the real renderer (no display
                    needed; how screenshots are made on a build machine)
  --frames N        stop after N frames (0: run until quit)
  --screenshot FILE write a PNG of the last frame of a --frames N run, then end (drawn
                    off screen when there is no display)
  --record FILE     write every frame's length and input into FILE
  --replay FILE     play a recording back instead of the clock and the devices (its seed
                    and first scene are used); the run ends with the recording
  --seed N          seed of the engine's random numbers
  --realtime        in headless and offscreen runs, use the real clock and pace frames
  --data-dir DIR    the folder of settings and saves (default: $LANEFIRE_DATA_DIR, else
                    $XDG_DATA_HOME/Lanefire, else ~/.local/share/Lanefire)
  --assets DIR      the game's assets folder (default: the one installed beside the
                    executable, else the source tree's assets/)
  --scene NAME      start in this scene of the scene list (default: "Racer")
  --help            show this text

The game ends with its window, a quit request, --frames, or Ctrl+C; ending always
sends the pause (going to the background) and then the quit events, so whatever
saves on pause also saves on exit. In the window, F11 toggles full screen and F12
saves a screenshot in the data folder's "screenshots" folder.

)";

// The scene a run starts in: the racer, with its session and world, until the start-up
// scene with its splash and front end exists.
constexpr const char* kStartScene = "Racer";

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
    bool sceneGiven = false;
    bool seedGiven = false;
    app::PlatformOptions platform;
    std::filesystem::path replayFile;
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
            sceneGiven = true;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--offscreen") {
            platform.offscreen = true;
        } else if (arg == "--screenshot" && i + 1 < argc && *argv[i + 1]) {
            platform.screenshot = argv[++i];
        } else if (arg == "--record" && i + 1 < argc && *argv[i + 1]) {
            platform.record = argv[++i];
        } else if (arg == "--replay" && i + 1 < argc && *argv[i + 1]) {
            replayFile = argv[++i];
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
            seedGiven = seedGiven || arg == "--seed";
        } else if (arg == "--data-dir" || arg == "--assets" || arg == "--scene" ||
                   arg == "--frames" || arg == "--seed" || arg == "--screenshot" ||
                   arg == "--record" || arg == "--replay") {
            std::fprintf(stderr, "lanefire: %s needs a value (see --help)\n", argv[i]);
            return 2;
        } else {
            std::fprintf(stderr, "lanefire: unknown option \"%s\" (see --help)\n", argv[i]);
            return 2;
        }
    }

    // Flags that contradict each other are a mistake to report before anything starts.
    if (!platform.record.empty() && !replayFile.empty()) {
        std::fprintf(stderr, "lanefire: --record and --replay cannot go together\n");
        return 2;
    }
    if (!platform.screenshot.empty() && (headless || options.frames == 0)) {
        std::fprintf(stderr, "lanefire: --screenshot needs the renderer (not --headless) and "
                             "--frames N\n");
        return 2;
    }
    if (headless && platform.offscreen) {
        std::fprintf(stderr, "lanefire: --headless has no window to draw off screen\n");
        return 2;
    }
    if (!replayFile.empty()) {
        std::string error;
        platform.replay = app::LoadReplay(replayFile, error);
        if (!platform.replay) {
            std::fprintf(stderr, "lanefire: %s\n", error.c_str());
            return 1;
        }
        // The recorded run's seed and first scene are part of what makes it replay.
        if (seedGiven && options.seed != platform.replay->seed)
            engine::log::Info("lanefire: --replay uses the recording's seed {}, not --seed",
                              platform.replay->seed);
        options.seed = platform.replay->seed;
        if (!platform.replay->scene.empty()) {
            if (sceneGiven && startScene != platform.replay->scene)
                engine::log::Info("lanefire: --replay starts in the recording's scene \"{}\"",
                                  platform.replay->scene);
            startScene = platform.replay->scene;
        }
    }
    // On screen, frames follow the wall clock; headless, offscreen and screenshot runs are
    // simulated (the same frames every time) unless --realtime asks otherwise. A screenshot
    // run with no display draws off screen.
    options.realTime =
        options.realTime || (!headless && !platform.offscreen && platform.screenshot.empty());
    options.frameTimeFromHooks = platform.replay != nullptr || !platform.record.empty();
    platform.headless = headless;
    platform.realTime = options.realTime;
    platform.screenshotFrame = options.frames;
    platform.seed = options.seed;
    platform.scene = startScene;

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
    platform.screenshotFolder = folders.data / "screenshots";
    std::string error;
    // Before the first scene: the renderer registers the render components scenes name.
    auto display = app::PlatformHost::Create(runner.GetEngine(), host.GetInput(), platform, error);
    if (!display) {
        std::fprintf(stderr, "lanefire: %s\n", error.c_str());
        return 1;
    }
    // Runs nobody watches (headless, off screen, a screenshot) mix without a sound device.
    const bool unattended = headless || platform.offscreen || !platform.screenshot.empty();
    host.StartAudio(unattended ? engine::AudioBackend::Loopback : engine::AudioBackend::Device);
    if (!host.StartScene(startScene))
        return 1;
    runner.SetHooks(display->Hooks());
    const engine::RunSummary summary = runner.Run(&g_stop);
    engine::log::Info("lanefire: {}", engine::FormatSummary(summary));
    if (!display->Finish(error)) {
        std::fprintf(stderr, "lanefire: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
