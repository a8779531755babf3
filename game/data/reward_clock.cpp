/*
 * Turns the calendar's local date and time into plain day or second counts, and decides from such
 * counts whether a repeating reward is due, even after the clock was turned back.
 */
#include "game/data/reward_clock.hpp"

#include "engine/core/engine.hpp"

#include <algorithm>

namespace game {

namespace {

// Days from 1970-01-01 to year/month/day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // Years are counted from March so that a leap day falls at the end: January 1970 becomes month
    // 10, counted from 0, of 1969.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

engine::LocalDateTime CalendarNow(const engine::Engine& engine) {
    if (const auto* calendar = engine.GetService<engine::Calendar>())
        return calendar->Now();
    return engine::SystemCalendar{}.Now();
}

std::int64_t DayOf(const engine::LocalDateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day);
}

std::int64_t SecondsOf(const engine::LocalDateTime& t) {
    return DayOf(t) * 86400 + std::int64_t{t.hour} * 3600 + std::int64_t{t.minute} * 60 + t.second;
}

bool RewardClock::Due(std::int64_t now) {
    if (!last)
        return true;
    // With period 1, last 10 and now 3, last becomes 3 and hold 10; unless a payment comes
    // between, day 10 is then refused and day 11 is due.
    if (*last > now + period) {
        hold = std::max(hold.value_or(*last), *last);
        last = now;
    }
    if (now - *last < period)
        return false;
    // Within one period either side of a payment the clock was wound back past.
    return !(hold && now > *hold - period && now < *hold + period);
}

} // namespace game
