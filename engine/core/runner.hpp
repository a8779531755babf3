#pragma once
// Runs the frame loop: a given number of frames, or until a quit request, paced to the
// target frame rate on a real clock or as fast as possible on a simulated one.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// How a run is driven.
struct RunOptions {
    /// Frames to run; 0 runs until a quit request.
    std::uint64_t frames = 0;
    /// Real time, paced to the target frame rate. Otherwise a simulated clock advances
    /// by exactly one target frame per frame: the same seed gives the same run.
    bool realTime = false;
    std::uint64_t seed = Engine::kDefaultSeed;
};

/// What a run did, for the one-line summary.
struct RunSummary {
    std::uint64_t frames = 0;
    std::uint64_t fixedSteps = 0;
    double scaledSeconds = 0;
    double realSeconds = 0;
    std::size_t objects = 0;
    std::size_t errors = 0;
};

/// Owns an engine and its clock and drives frames. Ending a run delivers pause, then
/// quit, before the scenes are torn down (Engine::Shutdown).
class Runner {
public:
    explicit Runner(const RunOptions& options);
    Engine& GetEngine() { return *engine_; }

    /// Runs until the frame count is reached or a quit is requested (also when
    /// `stopFlag` becomes non-zero: a signal handler can set it). Then shuts down.
    RunSummary Run(const volatile std::sig_atomic_t* stopFlag = nullptr);

private:
    RunOptions options_;
    std::unique_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    std::unique_ptr<Engine> engine_;
    // Errors count from the runner's making, so those of setting up (loading the first
    // scene) are in the summary too.
    std::size_t errorsAtStart_ = 0;
};

/// "frames=600 fixed_steps=600 scaled_time=10.00s real_time=0.02s objects=3 errors=0"
std::string FormatSummary(const RunSummary& summary);

} // namespace engine
