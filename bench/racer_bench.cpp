// One whole frame of a running race: the player's car, traffic, coins, the streamed road,
// the spawner, the camera, the session and the sound (music, the car's engine and the cue
// players, on the loopback mixer), on the null renderer. The car is driven by the
// game's own autopilot so the race goes on through the measured frames.
//
// Target (Release, one desktop core): BM_RacerFrame/40 under 100 us a frame, with no heap
// allocation per frame.

#include "bench/bench_support.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "game/session/game_play.hpp"
#include "game/vehicles/spawn_manager.hpp"
#include "tests/allocations/alloc_counter.hpp"
#include "tests/support/racer_harness.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using lanefire::bench::ReportPerIteration;

void BM_RacerFrame(benchmark::State& state) {
    engine::LogSink previous = engine::log::SetSink([](engine::LogLevel, std::string_view) {});
    {
        lanefire::test::RacerHarness racer;
        auto audio = engine::AudioSystem::Create(racer.Engine(), engine::AudioBackend::Loopback);
        game::RaceRequest request;
        request.mode = game::GameMode::FreeRide; // hits do not end the run being measured
        request.autopilot = true;
        std::string error;
        if (!racer.Start(request, error) || !racer.StepUntilRacing()) {
            state.SkipWithError(error.empty() ? "the race did not start" : error.c_str());
            return;
        }
        // The traffic asked for, spread over the road ahead, then two minutes of racing:
        // the road's block pools grow on demand (a block kind met more often at once than
        // it has copies) and reach their working size in that time.
        if (game::GamePlay* session = game::GamePlay::FindInstance())
            if (game::SpawnManager* spawner = session->spawnManager.Get())
                spawner->SpawnTrafficRandomly(0.0f, static_cast<int>(state.range(0)), 12.0f);
        racer.Step(7200);
        std::uint64_t allocations = 0;
        for (auto _ : state)
            allocations += lanefire::alloc::CountDuring([&] { racer.Step(); });
        ReportPerIteration(state, "allocs_per_frame", allocations);
    }
    engine::log::SetSink(previous);
}
BENCHMARK(BM_RacerFrame)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
