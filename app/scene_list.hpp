#pragma once
// The scene list as a player meets it: `--list-scenes`, and the line that answers a
// `--scene` name the list does not have.

#include "engine/scene/scene_manager.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {

/// The scene a run starts in without --scene.
inline constexpr const char* kDefaultScene = "Loading";

/// Prints every scene of `assets`' scene list with its file and whether the file is there,
/// in the order a person counts ("Stunt 2" before "Stunt 10"). Returns the exit code: 0,
/// or 1 (with the reason on `err`) when the list cannot be read.
int ListScenes(const std::filesystem::path& assets, std::FILE* out, std::FILE* err);

/// The message for a scene name the list lacks: what the list is, the names closest to
/// `name` when some are close, and where to see them all.
std::string UnknownSceneMessage(std::string_view name, const engine::SceneManager& scenes,
                                const std::filesystem::path& listFile);

} // namespace app
