#pragma once
// The number and clock formats of the front end.

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// Formats shared by the racer's screens.
struct GameUtils {
    /// Kilometres per hour to metres per second.
    static constexpr float ToMetersPerSecs = 1.0f / 3.6f;

    /// The value with thousands separators and no decimals: 1234567 gives "1,234,567".
    static std::string GetValueFormated(std::int64_t value);
    /// Text is left as it is.
    static std::string GetValueFormated(std::string_view text);
    /// Minutes, seconds and tenths, "MM:SS:0T": 65.37 s gives "01:05:04". The time is
    /// rounded to the nearest tenth first, so 5.96 s reads "00:06:00"; negative times (and
    /// NaN) read as 0.
    static std::string MMSSFF(float time);
};

} // namespace game
