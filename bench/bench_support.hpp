#pragma once
// Small pieces the benchmark programs share.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace lanefire::bench {

/// Reports `total` (summed over every iteration of the timed loop) as a per-iteration
/// average: allocations per frame, hits per batch.
inline void ReportPerIteration(benchmark::State& state, const char* counter, std::uint64_t total) {
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}

} // namespace lanefire::bench
