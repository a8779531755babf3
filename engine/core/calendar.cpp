#include "engine/core/calendar.hpp"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace engine {

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Reads exactly `digits` decimal digits at `at`, moving past them.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t digits, int& out) {
    if (text.size() < at + digits)
        return false;
    for (std::size_t i = at; i < at + digits; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    std::from_chars(text.data() + at, text.data() + at + digits, out);
    at += digits;
    return true;
}

bool Expect(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

} // namespace

bool LocalDateTime::IsValid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysIn(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

std::string LocalDateTime::Text() const {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute,
                       second);
}

std::string LocalDateTime::DateText() const {
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    LocalDateTime t;
    std::size_t at = 0;
    if (!ReadNumber(text, at, 4, t.year) || !Expect(text, at, '-') ||
        !ReadNumber(text, at, 2, t.month) || !Expect(text, at, '-') ||
        !ReadNumber(text, at, 2, t.day))
        return std::nullopt;
    if (at < text.size()) {
        if (!Expect(text, at, ' ') || !ReadNumber(text, at, 2, t.hour) || !Expect(text, at, ':') ||
            !ReadNumber(text, at, 2, t.minute))
            return std::nullopt;
        if (at < text.size() && (!Expect(text, at, ':') || !ReadNumber(text, at, 2, t.second)))
            return std::nullopt;
    }
    if (at != text.size() || !t.IsValid())
        return std::nullopt;
    return t;
}

LocalDateTime SystemCalendar::Now() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second reads as the last ordinary one.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return t;
}

} // namespace engine
