#pragma once
// Inside the resource loaders only: JSON sidecars and data files, parsed with the line and
// column of a fault kept for the error line.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine::detail {

using Json = nlohmann::json;

/// Parses `bytes`; false, with `problem` saying where and why, when it is not JSON.
inline bool ParseJsonBytes(const std::vector<unsigned char>& bytes, Json& out,
                           std::string& problem) {
    try {
        out = Json::parse(bytes.begin(), bytes.end());
        return true;
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without
        // the library's tag.
        if (const std::size_t close = what.find("] "); close != std::string::npos)
            what.erase(0, close + 2);
        problem = "malformed JSON (" + what + ")";
        return false;
    }
}

} // namespace engine::detail
