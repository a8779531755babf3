#include "game/vehicles/spawn_manager.hpp"

namespace game {

void SpawnManager::SpawnTrafficRandomly(float, int count, float) {
    lastSpawnCount = count;
}

void SpawnManager::Describe(engine::TypeBuilder& b) {
    b.Message<&SpawnManager::OnStartGame>("OnStartGame");
    b.Message<&SpawnManager::OnGameover>("OnGameover");
    b.Message<&SpawnManager::OnChangePlayerCar>("OnChangePlayerCar");
    b.Message<&SpawnManager::PlayerIsResurrected>("PlayerIsResurrected");
}

} // namespace game
