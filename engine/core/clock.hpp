#pragma once
// Where real time comes from. The engine reads real time only through a Clock, so
// tests and headless runs can drive frames with a clock they advance themselves.

namespace engine {

/// A source of real time in seconds since an arbitrary origin; never goes backwards.
class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since the clock's origin.
    virtual double Now() const = 0;
};

/// The operating system's monotonic clock.
class SteadyClock final : public Clock {
public:
    double Now() const override;
};

/// A clock that moves only when told to: fake time for tests and deterministic runs.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    /// Moves time forward by `seconds` (negative values are ignored).
    void Advance(double seconds) {
        if (seconds > 0)
            now_ += seconds;
    }

private:
    double now_ = 0;
};

} // namespace engine
