// lanefire: the game's executable.

#include "app/command_line.hpp"
#include "app/game_run.hpp"
#include "app/prefs_command.hpp"
#include "app/scene_list.hpp"
#include "engine/prefs/data_folder.hpp"
#include "engine/scene/resources.hpp"
#include "game/data/player_data_persistant.hpp"

#include <cstdio>
#include <filesystem>
#include <span>

int main(int argc, char** argv) {
    const app::ParsedCommandLine parsed =
        app::ParseCommandLine(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    std::fputs(parsed.output.c_str(), stdout);
    std::fputs(parsed.error.c_str(), stderr);
    if (parsed.exitCode)
        return *parsed.exitCode;
    const app::CommandLine& options = parsed.options;
    // An --assets folder that is not there is a mistake to report, not to work around.
    if (!options.assets.empty() && !std::filesystem::is_directory(options.assets)) {
        std::fprintf(stderr, "lanefire: --assets: \"%s\" is not a folder\n",
                     options.assets.c_str());
        return app::kExitUsage;
    }
    const std::filesystem::path dataFolder = engine::ResolveDataFolder(options.dataDir);

    switch (options.action) {
    case app::CommandLine::Action::ListScenes: {
        const std::filesystem::path assets = engine::FindAssetsFolder(argv[0], options.assets);
        return assets.empty() ? app::kExitFailed : app::ListScenes(assets, stdout, stderr);
    }
    case app::CommandLine::Action::Prefs:
        return app::RunPrefsCommand(options.prefs, dataFolder, options.force,
                                    game::PlayerDataPersistant::StoredDefaults());
    case app::CommandLine::Action::Play:
        break;
    }
    return app::RunGame(argv[0], options, dataFolder);
}
