#pragma once
// Falling stones: a copy of a stone every few seconds, gone after half a minute.

#include "engine/core/behaviour.hpp"
#include "engine/core/handle.hpp"

namespace game {

/// 2 s after start, and every 5 s after that, drops a copy of `stoneTemplate` at its own
/// position, unturned; each copy is destroyed 30 s after it was made, so at most seven
/// stones of one creator are about at once. Without a template it makes nothing.
class StoneCreator : public engine::Behaviour {
public:
    static constexpr float kFirstStone = 2.0f;
    static constexpr float kEvery = 5.0f;
    static constexpr float kLifetime = 30.0f;

    engine::Ref<engine::SceneObject> stoneTemplate;

    static void Describe(engine::TypeBuilder& b);

    /// Makes one stone now.
    void CreateStone();

protected:
    void OnStart() override;
};

} // namespace game
