#include "engine/prefs/prefs_checks.hpp"

#include "engine/prefs/preference_store.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace engine::detail {

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        unsigned lowest; // the smallest code point of this length: anything less is overlong
        char32_t code;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            lowest = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            lowest = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            lowest = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

bool CheckKey(std::string_view key, std::string& why) {
    if (key.empty())
        why = "an empty key";
    else if (key.size() > PreferenceStore::kMaxKeyBytes)
        why = fmt::format("a key of {} bytes (at most {})", key.size(),
                          PreferenceStore::kMaxKeyBytes);
    else if (!IsValidUtf8(key))
        why = "a key that is not UTF-8";
    else
        return true;
    return false;
}

bool CheckString(std::string_view value, std::string& why) {
    if (value.size() > PreferenceStore::kMaxStringBytes)
        why = fmt::format("a string of {} bytes (at most {})", value.size(),
                          PreferenceStore::kMaxStringBytes);
    else if (!IsValidUtf8(value))
        why = "a string that is not UTF-8";
    else
        return true;
    return false;
}

bool FitsFloat(double value) {
    if (std::isnan(value))
        return false;
    if (std::isinf(value))
        return true;
    // Halfway between the largest float and the next power of two: anything from there
    // on rounds to infinity.
    constexpr double kOverflow = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    return std::fabs(value) < kOverflow;
}

} // namespace engine::detail
