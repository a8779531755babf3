#pragma once
// `lanefire prefs ...`: reads and edits the player's preference store from the command
// line, so players can back up and move their progress and support can read a broken
// save. The commands are declared with the rest of the command line (command_line.cpp).

#include "app/command_line.hpp"
#include "game/data/player_data_persistant.hpp"

#include <cstdio>
#include <filesystem>
#include <span>

namespace app {

/// Carries out `request` on the store in `folder` (empty: no data folder could be found).
/// `set` and `import` refuse while another lanefire holds the folder, unless `force`;
/// `get` of a missing key that the game would default says what the game uses
/// (`defaults`). Returns the exit code: 0 done, 1 the operation failed (a missing key, a
/// refused import, a held folder, a store that cannot be read or saved), 2 a value that
/// does not fit.
int RunPrefsCommand(const PrefsRequest& request, const std::filesystem::path& folder, bool force,
                    std::span<const game::StoredDefault> defaults, std::FILE* out = stdout,
                    std::FILE* err = stderr);

} // namespace app
