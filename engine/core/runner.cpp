#include "engine/core/runner.hpp"

#include "engine/core/log.hpp"

#include <chrono>
#include <thread>

namespace engine {

Runner::Runner(const RunOptions& options)
    : options_(options) {
    if (options.realTime && !options.frameTimeFromHooks) {
        clock_ = std::make_unique<SteadyClock>();
    } else {
        auto manual = std::make_unique<ManualClock>();
        manual_ = manual.get();
        clock_ = std::move(manual);
    }
    engine_ = std::make_unique<Engine>(*clock_, options.seed);
    errorsAtStart_ = log::ErrorCount();
}

RunSummary Runner::Run(const volatile std::sig_atomic_t* stopFlag) {
    SteadyClock wall;
    const double started = wall.Now();
    Time& time = engine_->GetTime();
    RunSummary summary;
    while ((options_.frames == 0 || summary.frames < options_.frames) &&
           !engine_->QuitRequested() && !(stopFlag && *stopFlag)) {
        const int fps = time.TargetFrameRate();
        const double frameSeconds = fps > 0 ? 1.0 / fps : 1.0 / 60.0;
        const double frameStart = wall.Now();
        if (hooks_.beforeFrame && !hooks_.beforeFrame())
            break;
        if (manual_)
            manual_->Advance(hooks_.frameSeconds ? hooks_.frameSeconds() : frameSeconds);
        engine_->RunFrame();
        ++summary.frames;
        if (hooks_.afterFrame)
            hooks_.afterFrame();
        if (options_.realTime && fps > 0) {
            const double left = frameSeconds - (wall.Now() - frameStart);
            if (left > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
    summary.fixedSteps = time.FixedStepCount();
    summary.scaledSeconds = time.SinceStart();
    summary.objects = engine_->ObjectCount();
    engine_->Shutdown();
    summary.realSeconds = wall.Now() - started;
    summary.errors = log::ErrorCount() - errorsAtStart_;
    return summary;
}

std::string FormatSummary(const RunSummary& s) {
    return fmt::format("frames={} fixed_steps={} scaled_time={:.2f}s real_time={:.2f}s "
                       "objects={} errors={}",
                       s.frames, s.fixedSteps, s.scaledSeconds, s.realSeconds, s.objects, s.errors);
}

} // namespace engine
