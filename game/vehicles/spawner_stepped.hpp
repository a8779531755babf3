#pragma once
// What the traffic spawner steps: traffic cars and coins, each in a list of its kind.

#include "engine/core/handle.hpp"
#include "game/core/list_g.hpp"
#include "game/vehicles/spawn_manager.hpp"

namespace game {

/// Base of a component that gets its physics step from the spawner instead of the engine:
/// while enabled it is an element of the spawner's list of its kind (SpawnManager::ListOf).
template <class T>
class SpawnerStepped : public ListNodeG<T> {
protected:
    void OnEnable() override {
        SpawnManager* spawner = SpawnManager::FindInstance();
        if (!spawner)
            return;
        spawner->ListOf(Self()).Add(Self());
        registeredWith_ = spawner;
    }

    void OnDisable() override {
        // A spawner gone first cleared its lists already: the links are stale then.
        if (SpawnManager* spawner = registeredWith_.Get())
            spawner->ListOf(Self()).Remove(Self());
        this->previous = this->next = nullptr;
        registeredWith_ = nullptr;
    }

private:
    T* Self() { return static_cast<T*>(this); }

    engine::Ref<SpawnManager> registeredWith_;
};

} // namespace game
