#include "app/game_run.hpp"

#include "app/game_host.hpp"
#include "app/platform_host.hpp"
#include "app/scene_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"
#include "engine/prefs/data_folder_lock.hpp"
#include "engine/scene/resources.hpp"
#include "engine/ui/ui_script.hpp"
#include "game/game.hpp"
#include "game/session/race_start.hpp"
#include "game/stunt/stunt_autopilot.hpp"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace app {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

template <class... A>
int Refuse(int code, fmt::format_string<A...> format, A&&... args) {
    fmt::print(stderr, "lanefire: {}\n", fmt::format(format, std::forward<A>(args)...));
    return code;
}

} // namespace

std::string FormatRaceReport(const game::RaceReport& race, double cpuSeconds,
                             double simulatedSeconds) {
    // CPU time per simulated second: what a second of racing costs this machine, however
    // fast the run went through its frames.
    const double perSecond = simulatedSeconds > 0 ? cpuSeconds / simulatedSeconds : 0.0;
    return fmt::format("distance={:.0f}m top_speed={:.0f}km/h near_misses={} hits={} coins={} "
                       "high_speed={:.1f}s wrong_lane={:.1f}s score={} cpu_per_sim_s={:.2f}ms",
                       race.distance, race.topSpeedKmh, race.nearMisses, race.hits, race.coins,
                       race.highSpeedSeconds, race.wrongLaneSeconds, race.score,
                       perSecond * 1000.0);
}

std::string FormatStuntReport(const game::StuntRunReport& run) {
    const char* result = run.finished ? "finished" : run.gaveUp ? "crashed" : "riding";
    std::string line =
        fmt::format("level=\"{}\" result={} time={:.2f}s stars={} crashes={} "
                    "restarts={}",
                    run.level, result, run.seconds, run.stars, run.crashes, run.restarts);
    if (run.crashes > 0)
        line.append(fmt::format(" last_crash_z={:.0f}m", run.crashZ));
    return line;
}

int RunGame(const char* argv0, const CommandLine& options,
            const std::filesystem::path& dataFolder) {
    engine::log::ShowInfoOnConsole(options.verbose);
    // Held from before the store opens until after its last save, which happens in the
    // run's shutdown: everything below goes before the lock does. Ctrl+C ends the run
    // normally (OnSignal), and the kernel lets go of the lock of a killed process.
    std::optional<engine::DataFolderLock> lock;
    if (!dataFolder.empty())
        lock.emplace(engine::DataFolderLock::Acquire(dataFolder));
    if (lock && !lock->IsHeld()) {
        const std::string holder = engine::DescribeLockHolder(*lock, dataFolder);
        if (lock->GetStatus() == engine::DataFolderLock::Status::Busy && !options.force)
            return Refuse(kExitFailed,
                          "{}; a second copy would overwrite its saves. Close it first, or "
                          "pass --force",
                          holder);
        fmt::print(stderr, "lanefire: {}; going on {}\n", holder,
                   options.force ? "as --force asks (each copy's saves may undo the other's)"
                                 : "without the lock");
    }

    // After the lock, so a copy turned away does not rotate the running copy's log away;
    // before the run's first line, so the file has them all.
    if (!dataFolder.empty())
        engine::log::OpenLogFile(dataFolder / "logs", 5);

    engine::RunOptions run;
    run.frames = options.frames;
    run.realTime = options.realTime;
    if (options.seed)
        run.seed = *options.seed;
    app::PlatformOptions platform;
    platform.offscreen = options.offscreen;
    platform.width = options.windowWidth;
    platform.height = options.windowHeight;
    platform.screenshot = options.screenshot;
    platform.record = options.record;
    // A race runs in the racer scene; the command line refuses --race with another one.
    std::string startScene = options.scene.value_or(options.race ? "Racer" : kDefaultScene);
    if (!options.replay.empty()) {
        if (!std::filesystem::is_regular_file(options.replay))
            return Refuse(kExitFailed, "--replay: there is no file \"{}\"",
                          options.replay.string());
        std::string error;
        platform.replay = app::LoadReplay(options.replay, error);
        if (!platform.replay)
            return Refuse(kExitFailed, "--replay: {}", error);
        // The recorded run's seed and first scene are part of what makes it replay.
        if (options.seed && *options.seed != platform.replay->seed)
            engine::log::Info("lanefire: --replay uses the recording's seed {}, not --seed",
                              platform.replay->seed);
        run.seed = platform.replay->seed;
        if (!platform.replay->scene.empty()) {
            if (options.scene && startScene != platform.replay->scene)
                engine::log::Info("lanefire: --replay starts in the recording's scene \"{}\"",
                                  platform.replay->scene);
            startScene = platform.replay->scene;
        }
    }
    // On screen, frames follow the wall clock; headless, offscreen and screenshot runs are
    // simulated (the same frames every time) unless --realtime asks otherwise. A screenshot
    // run with no display draws off screen.
    run.realTime =
        run.realTime || (!options.headless && !options.offscreen && options.screenshot.empty());
    run.frameTimeFromHooks = platform.replay != nullptr || !platform.record.empty();
    platform.headless = options.headless;
    platform.realTime = run.realTime;
    platform.screenshotFrame = options.frames;
    platform.seed = run.seed;
    platform.scene = startScene;

    const app::HostFolders folders{engine::FindAssetsFolder(argv0, options.assets), dataFolder};
    if (folders.assets.empty())
        return kExitFailed; // FindAssetsFolder said why

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    engine::Runner runner(run);
    game::Setup(runner.GetEngine());
    // Made after the engine and gone before it; the run's shutdown (pause, then quit)
    // happens inside Run, while the host and its store are still there to save.
    app::GameHost host(runner.GetEngine(), folders);
    const std::filesystem::path listFile = folders.assets / "scenes" / "scenes.json";
    const char* sceneSource = options.replay.empty() ? "--scene" : "--replay";
    if (!host.Scenes().HasScene(startScene))
        return Refuse(kExitUsage, "{}: {}", sceneSource,
                      UnknownSceneMessage(startScene, host.Scenes(), listFile));
    const std::filesystem::path sceneFile = host.Scenes().SceneFile(startScene);
    if (!std::filesystem::is_regular_file(sceneFile))
        return Refuse(kExitFailed,
                      "{}: the scene \"{}\" is on the list, but its file {} is missing "
                      "(lanefire --list-scenes shows which files are there)",
                      sceneSource, startScene, sceneFile.string());

    platform.screenshotFolder = folders.data / "screenshots";
    std::string error;
    // Before the first scene: the renderer registers the render components scenes name.
    auto display = app::PlatformHost::Create(runner.GetEngine(), host.GetInput(), platform, error);
    if (!display)
        return Refuse(kExitFailed, "{}", error);
    // Runs nobody watches (headless, off screen, a screenshot) mix without a sound device.
    const bool unattended = options.headless || options.offscreen || !options.screenshot.empty();
    host.StartAudio(unattended ? engine::AudioBackend::Loopback : engine::AudioBackend::Device);
    host.StartServices({.adverts = !options.noAds && !options.headless, .seed = run.seed});
    if (!host.StartScene(startScene))
        return Refuse(kExitFailed, "the scene \"{}\" could not be loaded from {} (see above)",
                      startScene, sceneFile.string());
    game::RaceReport race;
    if (options.race) {
        game::RaceRequest request;
        request.report = &race;
        request.mode = game::GameModeFromName(*options.race).value_or(game::GameMode::Single);
        request.world = options.world;
        request.autopilot = options.autopilot;
        if (!game::StartRace(runner.GetEngine(), request, error))
            return Refuse(kExitFailed, "--race: {}", error);
    }
    // A stunt level ridden by our own rider: a headless run ends when the level is done.
    game::StuntRunReport stunt;
    const bool stuntRider = options.autopilot && !options.race;
    // Under a script the script ends the run.
    if (stuntRider && !game::StartStuntAutopilot(runner.GetEngine(), &stunt,
                                                 options.headless && options.script.empty(), error))
        return Refuse(kExitFailed, "--autopilot: {}", error);
    // An interface script drives the input before every frame and ends the run when it
    // has passed or failed.
    std::optional<engine::UiScriptRunner> script;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in)
            return Refuse(kExitFailed, "--script: there is no file \"{}\"",
                          options.script.string());
        std::stringstream text;
        text << in.rdbuf();
        engine::UiScript steps;
        if (!engine::ParseUiScript(text.str(), steps, error))
            return Refuse(kExitFailed, "script {} {}", options.script.string(), error);
        engine::UiScriptHost scriptHost;
        if (display->Draws()) {
            app::PlatformHost* host = display.get();
            scriptHost.requestScreenshot = [host](const std::string& file) {
                host->RequestScreenshot(file);
            };
            scriptHost.screenshotWritten = [host](std::string& why) {
                return host->ScriptShotWritten(why);
            };
        }
        scriptHost.setAutopilot = [&runner](bool on, std::string& why) {
            return game::SetAutopilot(runner.GetEngine(), on, why);
        };
        script.emplace(runner.GetEngine(), std::move(steps), std::move(scriptHost));
    }
    engine::FrameHooks hooks = display->Hooks();
    if (script) {
        hooks.beforeFrame = [before = std::move(hooks.beforeFrame), &script] {
            if (before && !before())
                return false;
            return script->BeforeFrame() == engine::UiScriptRunner::Status::Running;
        };
    }
    runner.SetHooks(std::move(hooks));
    const std::clock_t cpuAtStart = std::clock();
    const engine::RunSummary summary = runner.Run(&g_stop);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuAtStart) / CLOCKS_PER_SEC;
    // The run's result, not a log line: it is printed whatever the log shows.
    if (options.race)
        fmt::print("lanefire: {} {}\n", engine::FormatSummary(summary),
                   FormatRaceReport(race, cpuSeconds, summary.scaledSeconds));
    else if (stuntRider)
        fmt::print("lanefire: {} {}\n", engine::FormatSummary(summary), FormatStuntReport(stunt));
    else
        fmt::print("lanefire: {}\n", engine::FormatSummary(summary));
    if (!display->Finish(error))
        return Refuse(kExitFailed, "{}", error);
    if (script) {
        script->RunEnded();
        if (script->CurrentStatus() == engine::UiScriptRunner::Status::Failed)
            return Refuse(kExitFailed, "script {} failed at {}", options.script.string(),
                          script->Failure());
        fmt::print("lanefire: script {} passed ({} steps)\n", options.script.string(),
                   script->StepIndex());
    }
    return 0;
}

} // namespace app
