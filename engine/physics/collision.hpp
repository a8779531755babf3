#pragma once
// What the physics world reports: contacts between colliders and the hits of ray, sphere
// and overlap queries. Pointers inside these records are valid while the handler or the
// caller runs; keep a Ref to hold on to an object across frames.

#include "engine/math/vector3.hpp"

#include <cstddef>
#include <span>

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// One point where two colliders touch, seen from the object receiving the hook.
struct ContactPoint {
    /// World position, on the surface of the other collider.
    Vector3 point;
    /// Unit normal pointing from the other collider towards this one (the way this one is
    /// pushed).
    Vector3 normal;
    /// Distance between the surfaces along the normal: negative while they overlap.
    float separation = 0.0f;
    /// Impulse the solver applied at this point in the last step, N s (0 for triggers).
    float impulse = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A contact between two colliders as one of them sees it (OnCollisionEnter, Stay, Exit).
struct Collision {
    /// The collider that was touched.
    Collider* collider = nullptr;
    /// The body the touched collider belongs to; null for a static collider.
    RigidBody* rigidbody = nullptr;
    /// The object of the touched collider.
    SceneObject* object = nullptr;
    /// This side's collider (which may sit on a child of the object receiving the hook).
    Collider* thisCollider = nullptr;
    /// This side's body velocity minus the other's, both taken before the step, m/s: the
    /// speed of the impact. Points against the normal while the two approach.
    Vector3 relativeVelocity;
    /// The total impulse that pushed this side in the last step, N s (zero on exit).
    Vector3 impulse;
    /// The contact points of the last step (none on exit).
    std::span<const ContactPoint> contacts;

    std::size_t ContactCount() const { return contacts.size(); }
    /// The contact at `index` (< ContactCount()).
    const ContactPoint& GetContact(std::size_t index) const { return contacts[index]; }
};

/// The first (or each) thing a ray or a swept sphere met.
struct RaycastHit {
    /// World position of the hit, on the surface hit.
    Vector3 point;
    /// Unit surface normal at the hit, facing the query's origin.
    Vector3 normal;
    /// Distance from the origin along the direction, m.
    float distance = 0.0f;
    Collider* collider = nullptr;
    /// The body of the collider hit; null for static colliders.
    RigidBody* rigidbody = nullptr;
    /// The object of the collider hit.
    SceneObject* object = nullptr;
};

} // namespace engine
