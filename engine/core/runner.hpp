#pragma once
// Runs the frame loop: a given number of frames, or until a quit request, paced to the
// target frame rate on a real clock or as fast as possible on a simulated one.

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

/// Optional per-frame work of a run, outside the engine's own frame: the platform's event
/// pump, buffer swaps, screenshots, input recording and replays.
struct FrameHooks {
    /// Before each frame; false ends the run before that frame (a replay ran out).
    std::function<bool()> beforeFrame;
    /// The real length of the coming frame, in seconds, with RunOptions::frameTimeFromHooks:
    /// the engine's simulated clock advances by exactly this (a replay feeds back recorded
    /// steps; a recording measures the wall clock), so what the engine reads is the same in
    /// both.
    std::function<double()> frameSeconds;
    /// After each frame (after rendering): swap the window's buffers, take screenshots.
    std::function<void()> afterFrame;
};

/// How a run is driven.
struct RunOptions {
    /// Frames to run; 0 runs until a quit request.
    std::uint64_t frames = 0;
    /// Real time, paced to the target frame rate. Otherwise a simulated clock advances
    /// by exactly one target frame per frame: the same seed gives the same run.
    bool realTime = false;
    std::uint64_t seed = Engine::kDefaultSeed;
    /// The engine's clock is a simulated one advanced by FrameHooks::frameSeconds, also in
    /// real time (which then only paces frames): recordings and replays.
    bool frameTimeFromHooks = false;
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
    /// Sets the per-frame hooks; made after the runner, since they use modules of its engine.
    void SetHooks(FrameHooks hooks) { hooks_ = std::move(hooks); }

    /// Runs until the frame count is reached or a quit is requested (also when
    /// `stopFlag` becomes non-zero: a signal handler can set it). Then shuts down.
    RunSummary Run(const volatile std::sig_atomic_t* stopFlag = nullptr);

private:
    RunOptions options_;
    FrameHooks hooks_;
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
