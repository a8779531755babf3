#pragma once
// Inside the engine's stores only: the rules every stored key and value keeps, shared by
// the preference store, its loader and the archive reader, so a value that one of them
// takes the others take too (the game services' record checks its texts with them too).

#include <string>
#include <string_view>

namespace engine::detail {

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points
/// beyond U+10FFFF). NUL characters are allowed.
bool IsValidUtf8(std::string_view text);
/// Whether `key` may be stored; otherwise `why` says what it is ("an empty key").
bool CheckKey(std::string_view key, std::string& why);
/// Whether `value` may be stored as a string; otherwise `why` says what it is.
bool CheckString(std::string_view value, std::string& why);
/// Whether `value` rounds to a 32-bit float that is not NaN (infinities are allowed; a
/// finite value beyond the float range is not).
bool FitsFloat(double value);

} // namespace engine::detail
