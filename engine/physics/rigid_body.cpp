#include "engine/physics/rigid_body.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_access.hpp"
#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Frozen(BodyConstraints set, BodyConstraints flag) {
    return (set & flag) != BodyConstraints::None;
}

} // namespace

void RigidBody::Describe(TypeBuilder& b) {
    b.Field<&RigidBody::mass>("mass")
        .Field<&RigidBody::drag>("drag")
        .Field<&RigidBody::angularDrag>("angularDrag")
        .Field<&RigidBody::useGravity>("useGravity")
        .Field<&RigidBody::isKinematic>("isKinematic")
        .Field<&RigidBody::constraints>("constraints")
        .Field<&RigidBody::maxAngularVelocity>("maxAngularVelocity")
        .Field<&RigidBody::sleepThreshold>("sleepThreshold")
        .Field<&RigidBody::continuousCollision>("continuousCollision")
        .Field<&RigidBody::centerOfMass>("centerOfMass")
        .Field<&RigidBody::automaticCenterOfMass>("automaticCenterOfMass");
}

void RigidBody::OnEnable() {
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Attach(*physics, *this);
    else
        log::Error("RigidBody on \"{}\": the engine has no PhysicsSystem, so it does not move",
                   Object().Name());
}

void RigidBody::OnDisable() {
    if (!record_)
        return;
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Detach(*physics, *this);
    record_ = nullptr;
}

void RigidBody::OnDestroy() {
    if (!parked_)
        return;
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Forget(*physics, *this);
    parked_ = nullptr;
}

bool RigidBody::Accepts(const Vector3& v, const char* what) const {
    if (Finite(v))
        return true;
    log::Error("RigidBody on \"{}\": {} ({}, {}, {}) is not a finite vector; ignored",
               Object().Name(), what, v.x, v.y, v.z);
    return false;
}

Vector3 RigidBody::MaskLinear(const Vector3& v) const {
    return {Frozen(constraints, BodyConstraints::FreezePositionX) ? 0.0f : v.x,
            Frozen(constraints, BodyConstraints::FreezePositionY) ? 0.0f : v.y,
            Frozen(constraints, BodyConstraints::FreezePositionZ) ? 0.0f : v.z};
}

Vector3 RigidBody::MaskAngular(const Vector3& v) const {
    return {Frozen(constraints, BodyConstraints::FreezeRotationX) ? 0.0f : v.x,
            Frozen(constraints, BodyConstraints::FreezeRotationY) ? 0.0f : v.y,
            Frozen(constraints, BodyConstraints::FreezeRotationZ) ? 0.0f : v.z};
}

Vector3 RigidBody::InverseInertiaTimes(const Vector3& v) const {
    // I^-1 in world axes is R diag(1 / I) R^T, with R the object's rotation.
    const Quaternion r = Rotation();
    const Vector3 local = r.Inverse() * v;
    const float m = mass > 0.0f ? mass : 1.0f;
    auto inv = [m](float unit) { return unit > 0.0f ? 1.0f / (unit * m) : 0.0f; };
    const Vector3 scaled{local.x * inv(unitInertia_.x), local.y * inv(unitInertia_.y),
                         local.z * inv(unitInertia_.z)};
    return MaskAngular(r * scaled);
}

void RigidBody::SetVelocity(const Vector3& velocity) {
    if (!Accepts(velocity, "velocity"))
        return;
    velocity_ = velocity;
    velocityChanged_ = true;
}

void RigidBody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!Accepts(radiansPerSecond, "angular velocity"))
        return;
    angularVelocity_ = radiansPerSecond;
    velocityChanged_ = true;
}

Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
    return velocity_ + Vector3::Cross(angularVelocity_, worldPoint - WorldCenterOfMass());
}

Vector3 RigidBody::Position() const {
    return Object().GetTransform().Position();
}

void RigidBody::SetPosition(const Vector3& position) {
    if (Accepts(position, "position"))
        Object().GetTransform().SetPosition(position);
}

Quaternion RigidBody::Rotation() const {
    return Object().GetTransform().Rotation();
}

void RigidBody::SetRotation(const Quaternion& rotation) {
    Object().GetTransform().SetRotation(rotation.Normalized());
}

void RigidBody::MovePosition(const Vector3& position) {
    if (!Accepts(position, "target position"))
        return;
    if (!isKinematic) {
        SetPosition(position);
        return;
    }
    targetPosition_ = position;
    hasTargetPosition_ = true;
}

void RigidBody::MoveRotation(const Quaternion& rotation) {
    if (!isKinematic) {
        SetRotation(rotation);
        return;
    }
    targetRotation_ = rotation.Normalized();
    hasTargetRotation_ = true;
}

void RigidBody::SetCenterOfMass(const Vector3& local) {
    if (!Accepts(local, "centre of mass"))
        return;
    centerOfMass = local;
    automaticCenterOfMass = false;
}

void RigidBody::ResetCenterOfMass() {
    automaticCenterOfMass = true;
}

Vector3 RigidBody::WorldCenterOfMass() const {
    const Transform& t = Object().GetTransform();
    return t.Position() + t.Rotation() * centerOfMass;
}

Vector3 RigidBody::InertiaTensor() const {
    return unitInertia_ * (mass > 0.0f ? mass : 1.0f);
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Accepts(force, "force"))
        return;
    switch (mode) {
    case ForceMode::Force:
        force_ += force;
        break;
    case ForceMode::Acceleration:
        acceleration_ += force;
        break;
    case ForceMode::Impulse:
        velocity_ += MaskLinear(force / (mass > 0.0f ? mass : 1.0f));
        velocityChanged_ = true;
        break;
    case ForceMode::VelocityChange:
        velocity_ += MaskLinear(force);
        velocityChanged_ = true;
        break;
    }
}

void RigidBody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(Rotation() * force, mode);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (!Accepts(force, "force") || !Accepts(position, "force position"))
        return;
    AddForce(force, mode);
    AddTorque(Vector3::Cross(position - WorldCenterOfMass(), force), mode);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Accepts(torque, "torque"))
        return;
    switch (mode) {
    case ForceMode::Force:
        torque_ += torque;
        break;
    case ForceMode::Acceleration:
        angularAcceleration_ += torque;
        break;
    case ForceMode::Impulse:
        angularVelocity_ += InverseInertiaTimes(torque);
        velocityChanged_ = true;
        break;
    case ForceMode::VelocityChange:
        angularVelocity_ += MaskAngular(torque);
        velocityChanged_ = true;
        break;
    }
}

void RigidBody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(Rotation() * torque, mode);
}

void RigidBody::Sleep() {
    sleepRequested_ = true;
    wakeRequested_ = false;
}

void RigidBody::WakeUp() {
    wakeRequested_ = true;
    sleepRequested_ = false;
    sleeping_ = false;
}

namespace detail {

void PhysicsAccess::Integrate(RigidBody& b, float dt) {
    const float m = b.mass > 0.0f ? b.mass : 1.0f;
    // Damping first, then this step's forces: the order the world integrates gravity in.
    Vector3 v = b.velocity_ / (1.0f + std::max(b.drag, 0.0f) * dt);
    Vector3 w = b.angularVelocity_ / (1.0f + std::max(b.angularDrag, 0.0f) * dt);
    v += b.MaskLinear((b.force_ / m + b.acceleration_) * dt);
    w += b.InverseInertiaTimes(b.torque_ * dt) + b.MaskAngular(b.angularAcceleration_ * dt);
    v = b.MaskLinear(v);
    w = b.MaskAngular(w);
    const float cap = std::max(b.maxAngularVelocity, 0.0f);
    if (const float speed = w.Magnitude(); speed > cap)
        w = speed > 0.0f ? w * (cap / speed) : Vector3{};
    b.velocity_ = v;
    b.angularVelocity_ = w;
    b.force_ = b.torque_ = b.acceleration_ = b.angularAcceleration_ = Vector3{};
    b.velocityChanged_ = false;
}

} // namespace detail

} // namespace engine
