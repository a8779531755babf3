/*
 * Schedules a repeating message to itself at the start; each call copies the template and queues
 * that copy's removal.
 */
#include "game/stunt/stone_creator.hpp"

#include "engine/core/engine.hpp"
#include "engine/math/quaternion.hpp"

namespace game {

namespace {
// Has to match the name registered in Describe.
const engine::MessageId kCreateStone("CreateStone");
} // namespace

void StoneCreator::OnStart() {
    CallRepeating(kCreateStone, kFirstStone, kEvery);
}

void StoneCreator::CreateStone() {
    const engine::SceneObject* stone = stoneTemplate.Get();
    if (!stone)
        return;
    engine::Engine& engine = GetEngine();
    engine::SceneObject& copy =
        engine.Copy(*stone, Object().GetTransform().Position(), engine::Quaternion::Identity());
    // Switched on explicitly, so the template itself can stay inactive in the scene.
    copy.SetActive(true);
    engine.Destroy(copy, kLifetime);
}

void StoneCreator::Describe(engine::TypeBuilder& b) {
    b.Field<&StoneCreator::stoneTemplate>("stoneTemplate")
        .Message<&StoneCreator::CreateStone>("CreateStone");
}

} // namespace game
