#pragma once
// Colliders: the shapes objects collide with. A collider belongs to the nearest
// RigidBody on its object or above it (several colliders make one compound body); one
// with no body above it is static level geometry.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>

namespace engine {

class RigidBody;

namespace detail {
struct ColliderRecord;
struct PhysicsAccess;
} // namespace detail

/// The kinds of collider.
enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// Base of every collider. Sizes are in the object's own space: the object's scale
/// scales them. Settings are plain fields, read at every physics step.
///
/// A trigger collider pushes nothing: it reports OnTriggerEnter / Stay / Exit for what
/// overlaps it. Other colliders report OnCollisionEnter / Stay / Exit. Hooks go to the
/// behaviours of the collider's object and, when the collider sits on a child of its
/// body, to those of the body's object too. A pair needs a body on at least one side.
///
/// Disabling, deactivating or destroying a collider ends its contacts without exit
/// hooks on either side; when it comes back, what it overlaps reports enter again.
///
/// Layers: a body's solid colliders collide, and are found by queries, as if on the body
/// object's layer; triggers and static colliders use their own object's layer.
class Collider : public Component {
public:
    /// Offset of the shape's centre from the object's origin, in its own axes.
    Vector3 center{};
    bool isTrigger = false;
    /// Coulomb friction; two colliders touch with the geometric mean of theirs.
    float friction = 0.6f;
    /// 0 (no bounce) to 1; two colliders bounce with the larger of theirs.
    float bounciness = 0.0f;

    /// Which kind of collider this is.
    ColliderShape Shape() const { return shape_; }
    /// The body this collider moves with, or null for a static collider (also while it is
    /// not simulated).
    RigidBody* AttachedBody() const;
    /// The world-space box around the shape as the physics world holds it; a box of no
    /// size at the object's position while the collider is not simulated.
    Bounds WorldBounds() const;
    /// True while the collider takes part in a physics world.
    bool IsSimulated() const { return record_ != nullptr; }

    /// Registers centre, trigger flag, friction and bounciness as fields.
    static void Describe(TypeBuilder& b);

protected:
    explicit Collider(ColliderShape shape)
        : shape_(shape) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct detail::PhysicsAccess;

    ColliderShape shape_;
    detail::ColliderRecord* record_ = nullptr;
    // While disabled: the world's record kept for this collider, so pooled objects come
    // back without building anything again.
    detail::ColliderRecord* parked_ = nullptr;
    // Issued anew every time the collider joins a world; contacts remember it, so a
    // collider that left and came back is a new partner.
    std::uint32_t sequence_ = 0;
    Ref<RigidBody> attachedBody_;
};

/// A box of `size` around `center`.
class BoxCollider final : public Collider {
public:
    BoxCollider()
        : Collider(ColliderShape::Box) {}
    /// Full size on each axis, m.
    Vector3 size{1.0f, 1.0f, 1.0f};
    /// Adds "size" to the collider fields.
    static void Describe(TypeBuilder& b);
};

/// A sphere; a non-uniform scale uses its largest axis.
class SphereCollider final : public Collider {
public:
    SphereCollider()
        : Collider(ColliderShape::Sphere) {}
    float radius = 0.5f;
    /// Adds "radius" to the collider fields.
    static void Describe(TypeBuilder& b);
};

/// A capsule: a cylinder with half-sphere ends along one axis.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider()
        : Collider(ColliderShape::Capsule) {}
    float radius = 0.5f;
    /// Full length, ends included (never less than the diameter).
    float height = 2.0f;
    /// The long axis: 0 x, 1 y, 2 z.
    int direction = 1;
    /// Adds "radius", "height" and "direction" to the collider fields.
    static void Describe(TypeBuilder& b);
};

} // namespace engine
