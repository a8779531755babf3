/*
 * Writes one draw order to the object's renderer, both at start and at each enable, so switching
 * the object back on restores the order.
 */
#include "game/stunt/change_sorting_order.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace game {

void ChangeSortingOrder::Apply() {
    // The sprite wins: on an object with both renderers the mesh keeps its own order.
    if (auto* sprite = Object().FindComponent<engine::SpriteRenderer>())
        sprite->sortingOrder = sortingOrder;
    else if (auto* mesh = Object().FindComponent<engine::MeshRenderer>())
        mesh->sortingOrder = sortingOrder;
}

void ChangeSortingOrder::OnEnable() {
    Apply();
}

void ChangeSortingOrder::OnStart() {
    Apply();
}

void ChangeSortingOrder::Describe(engine::TypeBuilder& b) {
    b.Field<&ChangeSortingOrder::sortingOrder>("sortingOrder");
}

} // namespace game
