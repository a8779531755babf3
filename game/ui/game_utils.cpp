#include "game/ui/game_utils.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// At least two digits, zero-filled.
void AppendTwoDigits(std::string& out, std::int64_t value) {
    if (value < 10)
        out += '0';
    out += std::to_string(value);
}

} // namespace

std::string GameUtils::GetValueFormated(std::int64_t value) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so the smallest value has one too.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    if (negative)
        out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string GameUtils::GetValueFormated(std::string_view text) {
    return std::string(text);
}

std::string GameUtils::MMSSFF(float time) {
    // Whole tenths, rounded once, so the three fields always agree (never "00:05:10").
    const double clamped = std::isnan(time) || time < 0.0f ? 0.0 : static_cast<double>(time);
    const auto tenths = static_cast<std::int64_t>(std::llround(std::min(clamped, 1.0e12) * 10.0));
    std::string out;
    AppendTwoDigits(out, tenths / 600);
    out += ':';
    AppendTwoDigits(out, (tenths / 10) % 60);
    out += ':';
    AppendTwoDigits(out, tenths % 10);
    return out;
}

} // namespace game
