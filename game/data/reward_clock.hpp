#pragma once
// When a reward that comes round again (the daily bonus, the free spin ticket) is due, read
// from the device's clock, which the player may change.

#include "engine/core/calendar.hpp"

#include <cstdint>
#include <optional>

namespace engine {
class Engine;
}

namespace game {

/// The local date and time of the engine's calendar (the device's when none is set).
engine::LocalDateTime CalendarNow(const engine::Engine& engine);

/// Seconds from 1970-01-01 00:00 to a local date and time (calendar arithmetic, no zone).
std::int64_t SecondsOf(const engine::LocalDateTime& t);
/// Whole days from 1970-01-01 to the date of `t`.
std::int64_t DayOf(const engine::LocalDateTime& t);

/// The last payment of a reward and whether the next is due, counted in the clock's units
/// (days for the daily bonus, seconds for the free ticket).
///
/// A clock wound back to before the last payment by more than one period (a clock that ran
/// far ahead and was corrected) moves the record back with it, so the reward is not locked
/// until the old date comes round. The old payment is kept as `hold`: bringing the clock
/// forward again to within one period of it pays nothing, so winding back and forth does
/// not pay twice for the same stretch of real time.
struct RewardClock {
    std::int64_t period = 1;
    /// When it was last paid; none for a reward never paid.
    std::optional<std::int64_t> last;
    /// The payment the clock was last wound back past (equal to `last` otherwise).
    std::optional<std::int64_t> hold;

    /// Whether a payment is due at `now`; first mends a record the clock has been wound
    /// back past (see above).
    bool Due(std::int64_t now);
    void Paid(std::int64_t now) {
        last = now;
        hold = now;
    }
};

} // namespace game
