#include "engine/prefs/data_folder.hpp"

#include <cstdlib>
#include <string>

namespace engine {

std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& flag) {
    return ResolveDataFolder(flag, [](std::string_view name) -> std::optional<std::string_view> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string_view(value);
    });
}

std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& flag,
                                        const EnvironmentLookup& env) {
    if (flag && !flag->empty())
        return *flag;
    const auto get = [&](std::string_view name) -> std::string_view {
        const std::optional<std::string_view> value = env(name);
        return value ? *value : std::string_view();
    };
    if (const std::string_view dir = get("LANEFIRE_DATA_DIR"); !dir.empty())
        return std::filesystem::path(dir);
    if (const std::filesystem::path xdg(get("XDG_DATA_HOME")); xdg.is_absolute())
        return xdg / "Lanefire";
    if (const std::string_view home = get("HOME"); !home.empty())
        return std::filesystem::path(home) / ".local" / "share" / "Lanefire";
    return {};
}

} // namespace engine
