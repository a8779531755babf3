#pragma once
// Roles: an interface a lower folder knows, answered by one component of a higher one.

#include "engine/core/engine.hpp"

namespace game {

/// Makes `holder` the engine's `Role` service unless another component holds it already:
/// the first one made serves while it lives. Call from the holder's OnCreate, so that what
/// the scene file brings to life together finds it once play starts.
template <class Role>
void ClaimRole(engine::Engine& engine, Role& holder) {
    if (!engine.GetService<Role>())
        engine.SetService<Role>(&holder);
}

/// Gives the role up when `holder` has it. Call from the holder's OnDestroy.
template <class Role>
void ReleaseRole(engine::Engine& engine, const Role& holder) {
    if (engine.GetService<Role>() == &holder)
        engine.SetService<Role>(nullptr);
}

} // namespace game
