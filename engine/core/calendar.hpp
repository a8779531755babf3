#pragma once
// The device's calendar: the local date and time of day, for what people read (the date of a
// score) and for what follows the calendar (an offer that starts on a given day). Game code
// reads it only through a Calendar, so tests and replays set the date they need.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A local date and time of day, to the second. Compares in calendar order.
struct LocalDateTime {
    int year = 1970;
    int month = 1; ///< 1 to 12
    int day = 1;   ///< 1 to the month's length
    int hour = 0;  ///< 0 to 23
    int minute = 0;
    int second = 0;

    auto operator<=>(const LocalDateTime&) const = default;

    /// Whether every field is in its range (the day within its month, leap years known).
    bool IsValid() const;
    /// "2025-09-30 14:05:00".
    std::string Text() const;
    /// "2025-09-30".
    std::string DateText() const;
    /// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]"; nullopt for anything else or a date
    /// that does not exist.
    static std::optional<LocalDateTime> Parse(std::string_view text);
};

/// Where the local date and time come from (the engine's Calendar service).
class Calendar {
public:
    virtual ~Calendar() = default;
    virtual LocalDateTime Now() const = 0;
};

/// The operating system's clock in its time zone.
class SystemCalendar final : public Calendar {
public:
    LocalDateTime Now() const override;
};

/// A calendar that shows whatever it was set to: tests and deterministic runs.
class FixedCalendar final : public Calendar {
public:
    explicit FixedCalendar(const LocalDateTime& now = {})
        : now_(now) {}
    LocalDateTime Now() const override { return now_; }
    void Set(const LocalDateTime& now) { now_ = now; }

private:
    LocalDateTime now_;
};

} // namespace engine
