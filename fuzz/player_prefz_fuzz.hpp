#pragma once
// What every fuzz target of the typed preference decoders checks: a read gives at most one
// error line, and a damaged value reads as empty.

#include "engine/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace fuzz {

/// Ends the run with `what` on stderr when `ok` is false.
inline void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

/// Decodes `text` as key "k" and checks the error contract. The values when the text
/// read cleanly; nothing when it was refused.
template <class Decode>
auto DecodeChecked(Decode decode, std::string_view text)
    -> std::optional<decltype(decode("k", text))> {
    engine::LogCapture quiet;
    auto values = decode("k", text);
    Check(quiet.Errors().size() <= 1, "at most one error line per read");
    if (!quiet.Errors().empty()) {
        Check(values.empty(), "a damaged value reads as empty");
        return std::nullopt;
    }
    return values;
}

} // namespace fuzz
