#include "engine/core/time.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Scaled time is summed in double, but frame lengths arrive as floats: without some
// slack a step that is due exactly (0.5 s of 0.01 s steps) would slip to the next frame.
constexpr double kStepSlack = 1e-6;
} // namespace

Time::Time(const Clock& clock)
    : clock_(clock)
    , startReal_(clock.Now())
    , lastReal_(startReal_) {}

// Time settings may come from data: a NaN or infinite value is refused (the setting
// keeps its value) rather than let it stall or flood the fixed-step loop.
bool Time::Accept(float value, const char* what) {
    if (std::isfinite(value))
        return true;
    log::Error("Time: {} must be a finite number, got {}; keeping the current value", what, value);
    return false;
}

void Time::SetTimeScale(float scale) {
    if (Accept(scale, "the time scale"))
        timeScale_ = scale > 0 ? scale : 0;
}

void Time::SetFixedStep(float seconds) {
    if (Accept(seconds, "the fixed step"))
        fixedStep_ = std::max(seconds, 0.0001f);
}

void Time::SetMaxFrameTime(float seconds) {
    if (Accept(seconds, "the frame time cap"))
        maxFrameTime_ = std::max(seconds, 0.0001f);
}

double Time::RealSinceStart() const {
    return clock_.Now() - startReal_;
}

void Time::BeginFrame() {
    const double now = clock_.Now();
    const double real = std::max(0.0, now - lastReal_);
    lastReal_ = now;
    realDeltaTime_ = static_cast<float>(real);
    deltaTime_ = std::min(static_cast<float>(real) * timeScale_, maxFrameTime_);
    scaledTime_ += deltaTime_;
    ++frameCount_;
}

bool Time::NextFixedStep() {
    if (fixedTime_ + fixedStep_ > scaledTime_ + kStepSlack)
        return false;
    fixedTime_ += fixedStep_;
    ++fixedStepCount_;
    return true;
}

} // namespace engine
