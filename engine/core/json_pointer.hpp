#pragma once
// JSON pointers (RFC 6901), as the loaders and importers name the place of a bad value.

#include <string>
#include <string_view>

namespace engine {

/// Appends `key` to `pointer` as one reference token: "~" becomes "~0" and "/" becomes
/// "~1", so a key holding either still names one member. The "/" before the token is the
/// caller's.
void AppendPointerToken(std::string& pointer, std::string_view key);

/// `key` as one reference token (see AppendPointerToken).
std::string PointerToken(std::string_view key);

} // namespace engine
