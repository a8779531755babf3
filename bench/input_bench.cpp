// Input's share of a frame: a busy frame's batch of events (keys, a two-finger drag, a
// tilt reading, a stick) queued and applied at the frame's start, and the same frame
// written to an input recording. Each reports its heap allocations per frame beside its
// time, because the steady state of a frame must not allocate.
//
// Target: BM_InputFrame under 2 us and BM_InputRecordFrame under 10 us, both with 0
// allocations.

#include "bench/bench_support.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_driver.hpp"
#include "engine/input/input_recording.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using lanefire::bench::ReportPerIteration;

// About what one hectic frame of play brings.
void QueueBusyFrame(engine::InputDriver& drive, int frame) {
    const float t = static_cast<float>(frame % 100);
    drive.KeyDown(engine::KeyCode::Left).KeyUp(engine::KeyCode::Right);
    drive.TouchMove(1, {100 + t, 200}).TouchMove(2, {300 - t, 220});
    drive.Tilt({0.01f * t - 0.5f, 0.0f, -1.0f});
    drive.ControllerAxisMove(1, engine::ControllerAxis::LeftX, 0.01f * t - 0.5f);
    drive.MouseMove({t, t});
    if (frame % 2 == 0)
        drive.KeyUp(engine::KeyCode::Left).KeyDown(engine::KeyCode::Right);
}

void BM_InputFrame(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::Input input(engine);
    engine::InputDriver drive(input);
    drive.ControllerAdded(1).TouchDown(1, {100, 200}).TouchDown(2, {300, 220});
    input.BeginFrame();
    int frame = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        QueueBusyFrame(drive, frame++);
        allocations += lanefire::alloc::CountDuring([&] { input.BeginFrame(); });
        benchmark::DoNotOptimize(input.GetAxis(engine::InputAxis::Horizontal));
    }
    ReportPerIteration(state, "allocs_per_frame", allocations);
}
BENCHMARK(BM_InputFrame);

void BM_InputRecordFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    const auto file = std::filesystem::temp_directory_path() / "lanefire-input-bench.rec";
    std::string error;
    auto recorder = engine::InputRecorder::Open(file, 1, "Bench", error);
    if (!recorder) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::Input input(engine);
    engine::InputDriver drive(input);
    int frame = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        QueueBusyFrame(drive, frame++);
        allocations +=
            lanefire::alloc::CountDuring([&] { recorder->AddFrame(1.0 / 60.0, input.Pending()); });
        input.BeginFrame();
    }
    ReportPerIteration(state, "allocs_per_frame", allocations);
    recorder->Close(error);
    std::filesystem::remove(file);
}
BENCHMARK(BM_InputRecordFrame);

} // namespace
