#pragma once
// A rigid body: the component that makes an object (and the colliders on it and below
// it) move under forces, gravity and contacts.

#include "engine/core/component.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>

namespace engine {

namespace detail {
struct BodyRecord;
struct PhysicsAccess;
} // namespace detail

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
    /// A force in newtons (a torque in N m), spread over the next physics step.
    Force,
    /// An acceleration in m/s^2 (rad/s^2) over the next step, whatever the mass.
    Acceleration,
    /// An impulse in N s (N m s), applied at once.
    Impulse,
    /// A change of velocity in m/s (rad/s), applied at once, whatever the mass.
    VelocityChange,
};

/// Axes along which a body may not move or about which it may not turn, in world axes.
/// Writing the position or rotation directly still moves a frozen body.
enum class BodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
} // namespace engine

/// Files name a constraint set ("FreezeRotation"), list several (["FreezePositionY",
/// "FreezeRotation"]) or give their bits as a number.
template <>
struct engine::EnumNames<engine::BodyConstraints> {
    using C = engine::BodyConstraints;
    static constexpr bool kFlags = true;
    static constexpr engine::EnumName<C> kNames[] = {{"None", C::None},
                                                     {"FreezePositionX", C::FreezePositionX},
                                                     {"FreezePositionY", C::FreezePositionY},
                                                     {"FreezePositionZ", C::FreezePositionZ},
                                                     {"FreezeRotationX", C::FreezeRotationX},
                                                     {"FreezeRotationY", C::FreezeRotationY},
                                                     {"FreezeRotationZ", C::FreezeRotationZ},
                                                     {"FreezePosition", C::FreezePosition},
                                                     {"FreezeRotation", C::FreezeRotation},
                                                     {"FreezeAll", C::FreezeAll}};
};

namespace engine {

constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
    return BodyConstraints(std::uint32_t(a) | std::uint32_t(b));
}
constexpr BodyConstraints operator&(BodyConstraints a, BodyConstraints b) {
    return BodyConstraints(std::uint32_t(a) & std::uint32_t(b));
}
constexpr BodyConstraints operator~(BodyConstraints a) {
    return BodyConstraints(~std::uint32_t(a) & std::uint32_t(BodyConstraints::FreezeAll));
}
/// True when every flag of `flags` is set in `set`.
constexpr bool HasAll(BodyConstraints set, BodyConstraints flags) {
    return (set & flags) == flags;
}

/// A simulated body. Its pose is its object's pose: the physics step moves the object,
/// and moving the object (its transform, or SetPosition) teleports the body before the
/// next step. Colliders on the object and on children without a body of their own make
/// its shape.
///
/// Units: metres, seconds, kilograms; velocities in m/s, angular velocities in radians
/// per second (unlike the rest of the engine, which gives angles in degrees), about world
/// axes. Settings are plain fields, read at every physics step; a bad value (a mass of 0,
/// a negative drag) is logged once and replaced by a safe one.
///
/// Motion state (velocities, sleep) is read back after each physics step; what a
/// handler or frame code writes goes into the body at the next step.
class RigidBody final : public Component {
public:
    /// kg; must be above 0.
    float mass = 1.0f;
    /// Linear damping per second: each step the velocity is divided by (1 + drag * dt).
    float drag = 0.0f;
    /// The same for the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Moved only by MovePosition / MoveRotation or its transform; pushes dynamic bodies
    /// but is not pushed, and ignores forces and gravity.
    bool isKinematic = false;
    BodyConstraints constraints = BodyConstraints::None;
    /// Cap on the angular speed, rad/s.
    float maxAngularVelocity = 7.0f;
    /// Below this speed (m/s, and rad/s for turning) for two seconds a body falls asleep
    /// until something touches or wakes it; 0 keeps it awake.
    float sleepThreshold = 0.1f;
    /// Sweeps the body's motion each step so a fast body cannot pass through thin
    /// geometry (costs a little per step).
    bool continuousCollision = false;
    /// Centre of mass in the object's own axes (metres, unscaled). While
    /// automaticCenterOfMass is true the engine writes the centroid of the colliders here.
    Vector3 centerOfMass{};
    bool automaticCenterOfMass = true;

    // --- motion ---
    /// m/s, as of the last step (plus impulses and changes made since).
    Vector3 Velocity() const { return velocity_; }
    /// Takes effect at the next step (frozen axes stay at 0); wakes the body.
    void SetVelocity(const Vector3& velocity);
    /// Radians per second about world axes.
    Vector3 AngularVelocity() const { return angularVelocity_; }
    /// Radians per second about world axes; capped by maxAngularVelocity at the next step.
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    /// The velocity of the body at a world point, m/s.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // --- pose ---
    /// World position of the object (not of the centre of mass).
    Vector3 Position() const;
    /// Teleports the body; it keeps its velocity.
    void SetPosition(const Vector3& position);
    /// World rotation of the object.
    Quaternion Rotation() const;
    /// Teleports the body's rotation, frozen rotation axes or not.
    void SetRotation(const Quaternion& rotation);
    /// Kinematic bodies: moves there during the next step, pushing what is in the way.
    /// Dynamic bodies are teleported there at the next step.
    void MovePosition(const Vector3& position);
    /// The same for the rotation.
    void MoveRotation(const Quaternion& rotation);
    /// Sets centerOfMass and turns the automatic centre of mass off.
    void SetCenterOfMass(const Vector3& local);
    /// Back to the centroid of the colliders.
    void ResetCenterOfMass();
    /// The centre of mass in world space.
    Vector3 WorldCenterOfMass() const;
    /// Principal moments of inertia in the object's axes, kg m^2 (from the colliders, about
    /// their centroid; moving the centre of mass does not change them).
    Vector3 InertiaTensor() const;

    // --- forces (see ForceMode) ---
    /// A force through the centre of mass, in world axes; wakes the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// A force given in the object's own axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// A force at a world point: also turns the body about its centre of mass.
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    /// A torque about world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// A torque about the object's own axes.
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // --- sleep ---
    /// Puts the body to sleep at the next step (velocities go to zero).
    void Sleep();
    /// Wakes the body at the next step.
    void WakeUp();
    /// Asleep as of the last step.
    bool IsSleeping() const { return sleeping_; }

    /// True while the body takes part in a physics world (enabled, on an active object,
    /// with a PhysicsSystem in the engine).
    bool IsSimulated() const { return record_ != nullptr; }

    /// Registers the settings above as fields.
    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct detail::PhysicsAccess;

    bool Accepts(const Vector3& v, const char* what) const;
    Vector3 MaskLinear(const Vector3& v) const;
    Vector3 MaskAngular(const Vector3& v) const;
    /// World inverse inertia applied to a torque-like vector.
    Vector3 InverseInertiaTimes(const Vector3& v) const;

    Vector3 velocity_{};
    Vector3 angularVelocity_{};
    // Accumulated until the next step: forces (N), torques (N m), mass-free accelerations.
    Vector3 force_{};
    Vector3 torque_{};
    Vector3 acceleration_{};
    Vector3 angularAcceleration_{};
    // Moments of inertia per kilogram, set by the physics world from the colliders.
    Vector3 unitInertia_{0.1f, 0.1f, 0.1f};
    // The velocity going into the last step, for contact reports.
    Vector3 stepVelocity_{};
    Vector3 targetPosition_{};
    Quaternion targetRotation_ = Quaternion::Identity();
    bool hasTargetPosition_ = false;
    bool hasTargetRotation_ = false;
    bool velocityChanged_ = false;
    bool sleepRequested_ = false;
    bool wakeRequested_ = false;
    bool sleeping_ = false;
    int groundedWheels_ = 0;
    detail::BodyRecord* record_ = nullptr;
    // While disabled: the world's record kept for this body (see Collider::parked_).
    detail::BodyRecord* parked_ = nullptr;
};

} // namespace engine
