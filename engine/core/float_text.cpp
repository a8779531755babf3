#include "engine/core/float_text.hpp"

#include <charconv>
#include <cmath>

namespace engine {

void AppendShortestFloat(std::string& out, float value) {
    // Enough for the longest: "-1.1754944e-38".
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string ShortestFloatText(float value) {
    std::string text;
    AppendShortestFloat(text, value);
    return text;
}

double ShortestFloatAsDouble(float value) {
    if (!std::isfinite(value))
        return value;
    // Scientific, so the digits are the fewest significant ones even where the plain form
    // would spell out a whole number ("123456792" against "1.2345679e+08").
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    // The digits read as a double and that double rounded to float can, rarely, land on
    // the float's neighbour: then only the exact value is safe.
    double parsed = 0;
    std::from_chars(buffer, end, parsed);
    return static_cast<float>(parsed) == value ? parsed : static_cast<double>(value);
}

} // namespace engine
