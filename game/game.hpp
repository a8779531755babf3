#pragma once
// The game's entry into the engine: what every scene of Lanefire expects to exist.

namespace engine {
class Engine;
}

namespace game {

/// Tags the game's objects carry.
inline constexpr const char* kTags[] = {"Player",     "Traffic",     "Bonus",  "RivalCar",
                                        "HeadLights", "EndCollider", "Wall",   "point",
                                        "star",       "Obstacle",    "Ragdoll"};

/// Named layers the game's ray casts and collision rules use, with their indices.
struct LayerName {
    int index;
    const char* name;
};
inline constexpr LayerName kLayers[] = {{8, "Blocks"}, {9, "Bonus"}, {10, "Player"}};

/// Makes the game's component classes (and data assets) known by name to scene files.
/// Safe to call more than once.
void RegisterComponents();

/// Prepares an engine for Lanefire: defines the game's tags and layers and registers the
/// game's components. Call once, before any scene is built.
void Setup(engine::Engine& engine);

} // namespace game
