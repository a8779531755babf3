#pragma once
// Inside the resource loaders only: JSON sidecars and data files, parsed with the line and
// column of a fault kept for the error line.

#include "engine/scene/json_document.hpp"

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
        problem = "malformed JSON (" + std::string(WithoutLibraryTag(e.what())) + ")";
        return false;
    }
}

} // namespace engine::detail
