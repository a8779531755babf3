#pragma once
// Internal to engine/physics: how the components and the physics back end reach each
// other's private state. Nothing here names a back-end type.

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine::detail {

struct PhysicsAccess {
    // --- components to the system (defined with the back end) ---
    static void Attach(PhysicsSystem& physics, RigidBody& body);
    static void Detach(PhysicsSystem& physics, RigidBody& body);
    static void Attach(PhysicsSystem& physics, Collider& collider);
    static void Detach(PhysicsSystem& physics, Collider& collider);
    static void Attach(PhysicsSystem& physics, WheelCollider& wheel);
    static void Detach(PhysicsSystem& physics, WheelCollider& wheel);
    /// Frees what a disabled body or collider kept for coming back (it is being destroyed).
    static void Forget(PhysicsSystem& physics, RigidBody& body);
    static void Forget(PhysicsSystem& physics, Collider& collider);
    static Bounds WorldBounds(const PhysicsSystem& physics, const Collider& collider);
    /// A ray for a wheel's suspension: ignores `body`'s own colliders and every trigger, and
    /// hits what the wheel's layer collides with.
    static bool WheelRay(const PhysicsSystem& physics, const WheelCollider& wheel,
                         const RigidBody& body, const Vector3& origin, const Vector3& direction,
                         float length, RaycastHit& hit);

    // --- the system to the components ---
    static BodyRecord*& Record(RigidBody& b) { return b.record_; }
    static ColliderRecord*& Record(Collider& c) { return c.record_; }
    static BodyRecord*& Parked(RigidBody& b) { return b.parked_; }
    static ColliderRecord*& Parked(Collider& c) { return c.parked_; }
    static std::uint32_t& Sequence(Collider& c) { return c.sequence_; }
    static std::uint32_t Sequence(const Collider& c) { return c.sequence_; }
    static Ref<RigidBody>& AttachedBody(Collider& c) { return c.attachedBody_; }

    static Vector3& Velocity(RigidBody& b) { return b.velocity_; }
    static Vector3& AngularVelocity(RigidBody& b) { return b.angularVelocity_; }
    static Vector3& StepVelocity(RigidBody& b) { return b.stepVelocity_; }
    static Vector3 StepVelocity(const RigidBody& b) { return b.stepVelocity_; }
    static Vector3& UnitInertia(RigidBody& b) { return b.unitInertia_; }
    static Vector3 PendingForce(const RigidBody& b) { return b.force_; }
    static Vector3 PendingAcceleration(const RigidBody& b) { return b.acceleration_; }
    static int& GroundedWheels(RigidBody& b) { return b.groundedWheels_; }
    static bool& SleepRequested(RigidBody& b) { return b.sleepRequested_; }
    static bool& WakeRequested(RigidBody& b) { return b.wakeRequested_; }
    static bool& VelocityChanged(RigidBody& b) { return b.velocityChanged_; }
    static bool& Sleeping(RigidBody& b) { return b.sleeping_; }
    static bool& HasTargetPosition(RigidBody& b) { return b.hasTargetPosition_; }
    static bool& HasTargetRotation(RigidBody& b) { return b.hasTargetRotation_; }
    static Vector3 TargetPosition(const RigidBody& b) { return b.targetPosition_; }
    static Quaternion TargetRotation(const RigidBody& b) { return b.targetRotation_; }

    /// True when a velocity, force or torque is waiting for the next step (a sleeping body
    /// should wake for it).
    static bool HasPending(const RigidBody& b) {
        return b.velocityChanged_ || b.force_ != Vector3{} || b.torque_ != Vector3{} ||
               b.acceleration_ != Vector3{} || b.angularAcceleration_ != Vector3{};
    }
    /// Turns the forces gathered since the last step into velocity (damping, caps and
    /// frozen axes included) and clears them.
    static void Integrate(RigidBody& b, float dt);

    static void StepSuspension(WheelCollider& w, PhysicsSystem& physics) {
        w.StepSuspension(physics);
    }
    static void NoteOtherForces(WheelCollider& w, const Vector3& gravity) {
        w.NoteOtherForces(gravity);
    }
    static void StepFriction(WheelCollider& w, float dt) { w.StepFriction(dt); }
    static bool FindBody(WheelCollider& w) { return w.FindBody(); }
};

} // namespace engine::detail
