#pragma once
// The traffic spawner: the members the race session calls.

#include "engine/core/behaviour.hpp"

namespace game {

/// Places traffic lane by lane ahead of the player. So far it records what it was asked
/// and answers the level's run messages without acting; the traffic itself comes later.
class SpawnManager : public engine::Behaviour {
public:
    /// Spawns `count` cars `spacing` metres apart from `startDistance` on.
    void SpawnTrafficRandomly(float startDistance, int count, float spacing);
    /// The run has started: spawning follows the car from now on.
    void RaceStarted() { ++raceStarts; }

    void OnStartGame() {}
    void OnGameover() {}
    void OnChangePlayerCar() {}
    void PlayerIsResurrected() {}

    int lastSpawnCount = 0;
    int raceStarts = 0;

    static void Describe(engine::TypeBuilder& b);
};

} // namespace game
