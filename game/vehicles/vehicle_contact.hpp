#pragma once
// Who a collider belongs to. A car's collider usually sits on a child object of the car,
// which carries no tag of its own: the car is the collider's body's object.

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

namespace game {

/// The object that stands for what `collider` is part of: its body's object when it moves
/// with a body, else its own object.
inline engine::SceneObject& CarObjectOf(const engine::Collider& collider) {
    if (engine::RigidBody* body = collider.AttachedBody())
        return body->Object();
    return collider.Object();
}

/// True when `collider` is part of the player's car: its own object or its body's object
/// carries the tag "Player".
inline bool IsPlayerCollider(const engine::Collider& collider) {
    return collider.Object().CompareTag("Player") || CarObjectOf(collider).CompareTag("Player");
}

} // namespace game
