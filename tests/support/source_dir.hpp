#pragma once
// Where the tests find the source tree's data: LANEFIRE_SOURCE_DIR (ctest sets it), else
// the tree this header was compiled from.

#include <cstdlib>
#include <filesystem>

namespace lanefire::test {

inline std::filesystem::path SourceDir() {
    if (const char* dir = std::getenv("LANEFIRE_SOURCE_DIR"); dir && *dir)
        return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

inline std::filesystem::path AssetsDir() {
    return SourceDir() / "assets";
}

} // namespace lanefire::test
