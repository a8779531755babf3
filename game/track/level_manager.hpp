#pragma once
// The level's root: the members the race session and the core use.

#include "game/core/singleton.hpp"

namespace game {

/// The root of the level: the race session, the cars and the traffic live below its object,
/// and level-wide events are broadcast to it. The spatial index of level objects that
/// Initialize builds comes later; so far Initialize only records that it ran.
class LevelManager : public Singleton<LevelManager> {
public:
    /// The level's root object (this component's own object).
    engine::SceneObject& Root() const { return Object(); }
    void Initialize() { initialized = true; }
    bool initialized = false;
};

} // namespace game
