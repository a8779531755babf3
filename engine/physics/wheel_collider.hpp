#pragma once
// A wheel: a ray-cast suspension, a spinning wheel and tyre friction, on a child object
// of a body. The model and its equations are described in wheel_collider.cpp.

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector3.hpp"

namespace engine {

class Collider;
class PhysicsSystem;
class RigidBody;
class TypeBuilder;

namespace detail {
struct PhysicsAccess;
} // namespace detail

/// Grip against slip: rises from 0 to (peakSlip, peakGrip), eases down to
/// (slideSlip, slideGrip), and stays flat beyond. Values are multiples of the
/// wheel's load; `stiffness` scales the whole curve (below 1 for ice or grass).
struct TyreGripCurve {
    float peakSlip = 0.4f;
    float peakGrip = 1.0f;
    float slideSlip = 0.8f;
    float slideGrip = 0.5f;
    float stiffness = 1.0f;

    /// Grip at a slip (sign ignored), stiffness included.
    float Evaluate(float slip) const;
    /// Registers the five numbers as fields of the record.
    static void Describe(TypeBuilder& b);
    friend bool operator==(const TyreGripCurve&, const TyreGripCurve&) = default;
};

/// Where a wheel touches the ground.
struct WheelHit {
    Vector3 point;
    Vector3 normal;
    /// The rolling direction, in the ground plane.
    Vector3 forwardDir;
    /// To the wheel's right, in the ground plane.
    Vector3 sidewaysDir;
    /// Suspension force pressing the wheel on the ground, N.
    float force = 0.0f;
    /// (rim speed - ground speed) / ground speed along forwardDir: positive while
    /// spinning, -1 while locked.
    float forwardSlip = 0.0f;
    /// Sideways ground speed over forward ground speed (about the tangent of the slip
    /// angle), positive while sliding right.
    float sidewaysSlip = 0.0f;
    Collider* collider = nullptr;
};

/// A wheel of the nearest RigidBody above its object. Its suspension runs along the
/// object's down axis from the point `center`: fully compressed the wheel's centre is
/// there, fully extended it is suspensionDistance lower. The object's forward axis,
/// turned by steerAngle about its up axis, is the rolling direction.
///
/// Every physics step, before the world step, the wheel casts a ray for the ground,
/// pushes the body with its spring and damper, spins under motor, brake and road
/// torques, and applies tyre forces limited by a friction circle. The wheel is not a
/// Collider: it has no shape of its own and rays do not hit it.
class WheelCollider final : public Component {
public:
    /// Top of the suspension in the object's own space.
    Vector3 center{};
    float radius = 0.5f;
    /// kg; with the radius it gives the wheel's spin inertia (a disc, m r^2 / 2).
    float mass = 20.0f;
    /// Travel of the suspension, m.
    float suspensionDistance = 0.3f;
    /// Height above the contact point where the wheel's forces push the body, m; towards
    /// the radius the body rolls and pitches less.
    float forcePointHeight = 0.0f;
    /// N per metre of compression beyond the target position.
    float spring = 35000.0f;
    /// N per m/s of compression speed.
    float damper = 4500.0f;
    /// Where the spring rests with no load: 0 fully extended, 1 fully compressed.
    float targetPosition = 0.5f;
    /// Torque that slows the free-spinning wheel, N m per rad/s.
    float wheelDampingRate = 0.25f;
    TyreGripCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    TyreGripCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    /// Drive torque on the wheel, N m (negative drives backwards).
    float motorTorque = 0.0f;
    /// Brake torque, N m; never negative, never turns the wheel backwards.
    float brakeTorque = 0.0f;
    /// Degrees about the object's up axis; positive turns the wheel to the right.
    float steerAngle = 0.0f;

    /// Spin speed in revolutions per minute (positive rolling forwards).
    float Rpm() const;
    bool IsGrounded() const { return grounded_; }
    /// The ground contact of the last step; false (and `hit` untouched) when airborne.
    bool GetGroundHit(WheelHit& hit) const;
    /// Where the wheel's centre is and how it is turned (steering and spin), for its
    /// model. Follows the body's current pose.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    /// How far the suspension is pushed in, m (0 fully extended).
    float Compression() const { return compression_; }
    /// The body this wheel drives, or null.
    RigidBody* AttachedBody() const { return body_.Get(); }

    /// Registers the wheel's build (not its inputs) as fields.
    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsAccess;

    float SpinInertia() const;
    bool FindBody();
    // The two phases of a step: the suspension of every wheel first, so each knows how
    // many wheels share its body's load before it works out friction.
    void StepSuspension(PhysicsSystem& physics);
    // Notes what moves the body this step apart from the tyres (taken before any wheel adds
    // its tyre forces, so all wheels of a body judge alike).
    void NoteOtherForces(const Vector3& gravity);
    void StepFriction(float dt);
    void SpinFree(float dt);

    Ref<RigidBody> body_;
    WheelHit hit_;
    Ref<Collider> hitCollider_;
    Ref<RigidBody> hitBody_;
    Vector3 contactVelocity_{};   // of the wheel relative to the ground, at the contact
    Vector3 otherAcceleration_{}; // of the body this step, without the tyres
    float compression_ = 0.0f;
    // How far the contact crept while the tyre held it (m, forward and sideways).
    float slideX_ = 0.0f;
    float slideY_ = 0.0f;
    float omega_ = 0.0f;       // spin, rad/s
    float spinDegrees_ = 0.0f; // accumulated spin, for the visual
    bool grounded_ = false;
    bool registered_ = false;
};

} // namespace engine
