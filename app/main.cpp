// lanefire: the game's executable.

#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"
#include "game/game.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

constexpr const char* kUsage = R"(Usage: lanefire [options]

Lanefire: an endless traffic racer and a motorbike stunt mode.

Options:
  --headless        run without a window (null renderer, simulated clock)
  --frames N        stop after N frames (0: run until quit)
  --seed N          seed of the engine's random numbers
  --realtime        in headless runs, use the real clock and pace frames
  --help            show this text

The game ends with its window, a quit request, --frames, or Ctrl+C; ending always
sends the pause (going to the background) and then the quit events, so whatever
saves on pause also saves on exit.
)";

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
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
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

    engine::Runner runner(options);
    game::Setup(runner.GetEngine());
    const engine::RunSummary summary = runner.Run(&g_stop);
    engine::log::Info("lanefire: {}", engine::FormatSummary(summary));
    return 0;
}
