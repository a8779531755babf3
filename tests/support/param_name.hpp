#pragma once
// Test names made from a table's case descriptions: gtest allows only letters, digits and
// underscores in a parameterised test's name.

#include <cctype>
#include <string>

namespace lanefire::test {

/// `text` with every character that is not a letter or a digit turned into '_'.
inline std::string ParamName(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return text;
}

} // namespace lanefire::test
