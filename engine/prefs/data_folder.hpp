#pragma once
// Where the player's settings and saves live: never beside the executable.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

/// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

/// The data folder, first found of: `flag` (the --data-dir option), the environment
/// variable LANEFIRE_DATA_DIR, $XDG_DATA_HOME/Lanefire, $HOME/.local/share/Lanefire (the
/// platform's usual per-user data folder on Linux). Empty values, and a relative
/// XDG_DATA_HOME (which the XDG rules say to ignore), count as unset. Empty when none
/// applies. Nothing is created here: PreferenceStore::Open creates the folder.
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& flag);
/// The same with the environment read through `env` (tests).
std::filesystem::path ResolveDataFolder(const std::optional<std::filesystem::path>& flag,
                                        const EnvironmentLookup& env);

} // namespace engine
