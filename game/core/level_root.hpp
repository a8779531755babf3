#pragma once
// The level's root as the folders below the track see it.

namespace engine {
class SceneObject;
}

namespace game {

/// The object whose tree hears the level-wide notices (the game clock's pause and resume,
/// the run's events). The level manager is the engine's LevelRoot service while it lives
/// (see engine_role.hpp); without a level the notices reach nobody.
class LevelRoot {
public:
    virtual engine::SceneObject& Root() const = 0;

protected:
    ~LevelRoot() = default;
};

} // namespace game
