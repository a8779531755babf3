#include "engine/physics/collider.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_access.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {

void Collider::Describe(TypeBuilder& b) {
    b.Field<&Collider::center>("center")
        .Field<&Collider::isTrigger>("isTrigger")
        .Field<&Collider::friction>("friction")
        .Field<&Collider::bounciness>("bounciness");
}

void BoxCollider::Describe(TypeBuilder& b) {
    Collider::Describe(b);
    b.Field<&BoxCollider::size>("size");
}

void SphereCollider::Describe(TypeBuilder& b) {
    Collider::Describe(b);
    b.Field<&SphereCollider::radius>("radius");
}

void CapsuleCollider::Describe(TypeBuilder& b) {
    Collider::Describe(b);
    b.Field<&CapsuleCollider::radius>("radius")
        .Field<&CapsuleCollider::height>("height")
        .Field<&CapsuleCollider::direction>("direction");
}

void Collider::OnEnable() {
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Attach(*physics, *this);
    else
        log::Error("{} on \"{}\": the engine has no PhysicsSystem, so nothing collides with it",
                   Type().Name(), Object().Name());
}

void Collider::OnDisable() {
    if (!record_)
        return;
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Detach(*physics, *this);
    record_ = nullptr;
    sequence_ = 0;
    attachedBody_ = nullptr;
}

void Collider::OnDestroy() {
    if (!parked_)
        return;
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Forget(*physics, *this);
    parked_ = nullptr;
}

RigidBody* Collider::AttachedBody() const {
    return record_ ? attachedBody_.Get() : nullptr;
}

Bounds Collider::WorldBounds() const {
    if (record_)
        if (const PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
            return detail::PhysicsAccess::WorldBounds(*physics, *this);
    return {Object().GetTransform().Position(), {}};
}

} // namespace engine
