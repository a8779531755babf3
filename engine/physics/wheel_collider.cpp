// The wheel model, run for every wheel in each physics step before the world step
// (dt = the step; up, forward = the wheel object's axes).
//
// Suspension. A ray from the suspension top P along -up, of length D + r (D the suspension
// distance, r the radius), meets the ground at distance d. The compression is
//   x = clamp(D + r - d, 0, D),   the wheel's centre at P - up (D - x),
//   F_s = max(0, k (x - t D) + c v_c),   v_c = -up . (v_body - v_ground) at the contact,
// with k the spring, c the damper and t the target position. F_s pushes the body along up
// and is the tyre's load N. At rest a body of mass m on n wheels sinks to x = t D + m g / (n k).
//
// Ground frame: n the normal, f the steered forward axis flattened onto the ground, s = n x f
// (to the right). With v the contact velocity relative to the ground: vx = v.f, vy = v.s.
//
// Spin (w, rad/s; inertia I = m_w r^2 / 2). With wm = w + dt (T_motor - b w) / I (b the
// damping rate), the new spin solves, by bisection,
//   I (w' - wm) / dt = -T_brake sign(w') - r Fx(w'),   Fx(w') = sign(sx) C'(|sx|) N,
//   sx = (w' r - vx) / max(|vx|, 1 m/s),
// C' being the forward curve made monotone (flat beyond its peak), so there
// is one root and no step can overshoot into wheelspin. At w' = 0 the brake is any torque up
// to T_brake: a wheel it can hold stays held (locked while the ground slides by).
//
// Tyre forces on the body (N the load, G the grounded wheels of the body, Mf and Ms the
// body's effective mass at the contact along f and s, each divided by G):
//   forward:  C(|sx|) N from the real curve (falling to the sliding grip while spinning or
//             locked), never more than the force that would bring wheel and body to one
//             speed this step: (w_free r - vx') / (dt (r^2 / I + 1 / Mf)), w_free = wm after
//             the brake, or for a held wheel -vx' Mf / dt (and no more than the brake holds);
//   sideways: -sign(sy) Cs(|sy|) N, sy = vy / max(|vx|, 1 m/s), never more than -vy' Ms / dt;
// vx', vy' being the speeds this step would reach without the tyres. Below 0.1 m/s of slide
// (the low-speed guard) the force is that "stick" force itself, up to the curve's peak; a
// held wheel, and every wheel sideways, also pulls back a fifth of the distance crept since
// the contact stuck. So a parked vehicle does not creep, on a slope either, and a braked
// wheel never turns backwards.
// Friction circle: when (Fx / Fx_peak)^2 + (Fy / Fy_peak)^2 > 1, both shrink by its root.
//
// F_s up + Fx f + Fy s act on the body at the contact raised by the force application
// distance, and the opposite on a dynamic ground body. The limits applied after the spin
// solve (stick, friction circle) act on the body's force only, not back on the spin.

#include "engine/physics/wheel_collider.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_access.hpp"
#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kSlipFloor = 1.0f;  // m/s: slip ratios stay finite when almost stopped
constexpr float kStickSpeed = 0.1f; // m/s: slower slides are held, not let creep
constexpr float kPullBack = 0.2f;   // share of the crept distance taken back each step

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The mass a push along `dir` at world point `point` meets: 1 / (1/m + dir . ((I^-1 (r x dir)) x
// r)).
float EffectiveMass(const RigidBody& body, const Vector3& point, const Vector3& dir) {
    const float m = body.mass > 0.0f ? body.mass : 1.0f;
    const Vector3 r = point - body.WorldCenterOfMass();
    const Quaternion q = body.Rotation();
    const Vector3 inertia = body.InertiaTensor();
    const Vector3 local = q.Inverse() * Vector3::Cross(r, dir);
    Vector3 w{inertia.x > 0 ? local.x / inertia.x : 0.0f,
              inertia.y > 0 ? local.y / inertia.y : 0.0f,
              inertia.z > 0 ? local.z / inertia.z : 0.0f};
    w = q * w;
    const BodyConstraints c = body.constraints;
    if ((c & BodyConstraints::FreezeRotationX) != BodyConstraints::None)
        w.x = 0;
    if ((c & BodyConstraints::FreezeRotationY) != BodyConstraints::None)
        w.y = 0;
    if ((c & BodyConstraints::FreezeRotationZ) != BodyConstraints::None)
        w.z = 0;
    const float inverse = 1.0f / m + Vector3::Dot(dir, Vector3::Cross(w, r));
    return inverse > 0.0f ? 1.0f / inverse : m;
}

} // namespace

float TyreGripCurve::Evaluate(float slip) const {
    const float s = std::fabs(slip);
    const float k = std::max(stiffness, 0.0f);
    if (!(s > 0.0f))
        return 0.0f;
    if (peakSlip <= 1e-6f || s <= peakSlip) {
        if (peakSlip <= 1e-6f)
            return peakGrip * k;
        const float t = s / peakSlip;
        return peakGrip * t * (2.0f - t) * k; // rises steeply, flat at the peak
    }
    if (slideSlip <= peakSlip || s >= slideSlip)
        return slideGrip * k;
    const float u = (s - peakSlip) / (slideSlip - peakSlip);
    return (peakGrip + (slideGrip - peakGrip) * u * u * (3.0f - 2.0f * u)) * k;
}

void TyreGripCurve::Describe(TypeBuilder& b) {
    b.Field<&TyreGripCurve::peakSlip>("peakSlip")
        .Field<&TyreGripCurve::peakGrip>("peakGrip")
        .Field<&TyreGripCurve::slideSlip>("slideSlip")
        .Field<&TyreGripCurve::slideGrip>("slideGrip")
        .Field<&TyreGripCurve::stiffness>("stiffness");
}

void WheelCollider::Describe(TypeBuilder& b) {
    b.Field<&WheelCollider::center>("center")
        .Field<&WheelCollider::radius>("radius")
        .Field<&WheelCollider::mass>("mass")
        .Field<&WheelCollider::suspensionDistance>("suspensionDistance")
        .Field<&WheelCollider::forcePointHeight>("forcePointHeight")
        .Field<&WheelCollider::spring>("spring")
        .Field<&WheelCollider::damper>("damper")
        .Field<&WheelCollider::targetPosition>("targetPosition")
        .Field<&WheelCollider::wheelDampingRate>("wheelDampingRate")
        .Field<&WheelCollider::forwardFriction>("forwardFriction")
        .Field<&WheelCollider::sidewaysFriction>("sidewaysFriction");
}

void WheelCollider::OnEnable() {
    if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
        detail::PhysicsAccess::Attach(*physics, *this);
    else
        log::Error("WheelCollider on \"{}\": the engine has no PhysicsSystem, so it does nothing",
                   Object().Name());
}

void WheelCollider::OnDisable() {
    if (registered_)
        if (PhysicsSystem* physics = GetEngine().GetService<PhysicsSystem>())
            detail::PhysicsAccess::Detach(*physics, *this);
    registered_ = false;
    grounded_ = false;
}

float WheelCollider::SpinInertia() const {
    const float r = std::max(radius, 0.01f);
    return std::max(0.5f * std::max(mass, 0.01f) * r * r, 1e-4f);
}

float WheelCollider::Rpm() const {
    return omega_ * 60.0f / (2.0f * scalar::kPi);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_)
        return false;
    hit = hit_;
    hit.collider = hitCollider_.Get();
    return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = Object().GetTransform();
    const float travel = std::max(suspensionDistance, 0.0f) - compression_;
    position = t.TransformPoint(center) - t.Up() * travel;
    rotation = t.Rotation() * Quaternion::AngleAxis(steerAngle, Vector3::Up()) *
               Quaternion::AngleAxis(spinDegrees_, Vector3::Right());
}

bool WheelCollider::FindBody() {
    RigidBody* b = body_.Get();
    if (!b || !b->IsSimulated() || !Object().GetTransform().IsChildOf(b->Object())) {
        b = Object().FindComponentAbove<RigidBody>();
        body_ = b;
    }
    return b && b->IsSimulated();
}

void WheelCollider::SpinFree(float dt) {
    const float inertia = SpinInertia();
    float w = omega_ + dt * (motorTorque - std::max(wheelDampingRate, 0.0f) * omega_) / inertia;
    const float brake = dt * std::max(brakeTorque, 0.0f) / inertia;
    w = std::fabs(w) <= brake ? 0.0f : w - Sign(w) * brake;
    omega_ = w;
}

void WheelCollider::StepSuspension(PhysicsSystem& physics) {
    grounded_ = false;
    RigidBody* body = body_.Get();
    if (!registered_ || !body || !body->IsSimulated())
        return;
    const Transform& t = Object().GetTransform();
    const Vector3 up = t.Up();
    const Vector3 top = t.TransformPoint(center);
    const float travel = std::max(suspensionDistance, 0.0f);
    const float r = std::max(radius, 0.0f);
    RaycastHit ground;
    if (!detail::PhysicsAccess::WheelRay(physics, *this, *body, top, -up, travel + r, ground)) {
        compression_ = 0.0f;
        return;
    }
    grounded_ = true;
    compression_ = std::clamp(travel + r - ground.distance, 0.0f, travel);
    hitCollider_ = ground.collider;
    hitBody_ = ground.rigidbody;
    const Vector3 groundVelocity =
        ground.rigidbody ? ground.rigidbody->GetPointVelocity(ground.point) : Vector3{};
    contactVelocity_ = body->GetPointVelocity(ground.point) - groundVelocity;
    const float compressionSpeed = -Vector3::Dot(up, contactVelocity_);
    const float load =
        std::max(0.0f, spring * (compression_ - std::clamp(targetPosition, 0.0f, 1.0f) * travel) +
                           damper * compressionSpeed);
    hit_.point = ground.point;
    hit_.normal = ground.normal;
    hit_.force = load;
    ++detail::PhysicsAccess::GroundedWheels(*body);
    if (!body->isKinematic)
        body->AddForceAtPosition(up * load, ground.point + up * forcePointHeight);
}

void WheelCollider::NoteOtherForces(const Vector3& gravity) {
    const RigidBody* body = body_.Get();
    if (!grounded_ || !body)
        return;
    const float m = body->mass > 0.0f ? body->mass : 1.0f;
    otherAcceleration_ = (body->useGravity ? gravity : Vector3{}) +
                         detail::PhysicsAccess::PendingForce(*body) / m +
                         detail::PhysicsAccess::PendingAcceleration(*body);
}

void WheelCollider::StepFriction(float dt) {
    RigidBody* body = body_.Get();
    if (!grounded_ || !body || body->isKinematic || !(dt > 0.0f)) {
        slideX_ = slideY_ = 0.0f;
        SpinFree(dt);
        spinDegrees_ = std::fmod(spinDegrees_ + omega_ * dt * scalar::kRad2Deg, 360.0f);
        if (spinDegrees_ < 0.0f)
            spinDegrees_ += 360.0f;
        return;
    }
    const Transform& t = Object().GetTransform();
    const Vector3 up = t.Up();
    const Vector3 n = hit_.normal;
    const Vector3 steered =
        t.Rotation() * (Quaternion::AngleAxis(steerAngle, Vector3::Up()) * Vector3::Forward());
    Vector3 f = Vector3::ProjectOnPlane(steered, n).Normalized();
    if (f == Vector3{})
        f = Vector3::ProjectOnPlane(t.Up() * -1.0f, n).Normalized(); // wheel lying flat
    const Vector3 s = Vector3::Cross(n, f);
    hit_.forwardDir = f;
    hit_.sidewaysDir = s;

    const float vx = Vector3::Dot(contactVelocity_, f);
    const float vy = Vector3::Dot(contactVelocity_, s);
    // Where the contact would be going after this step without the tyres.
    const float vxNext = vx + Vector3::Dot(otherAcceleration_, f) * dt;
    const float vyNext = vy + Vector3::Dot(otherAcceleration_, s) * dt;
    const float share =
        static_cast<float>(std::max(detail::PhysicsAccess::GroundedWheels(*body), 1));
    const float massF = EffectiveMass(*body, hit_.point, f) / share;
    const float massS = EffectiveMass(*body, hit_.point, s) / share;

    // Spin: the end speed w solves I (w - wm) / dt = -Tb sign(w) - r F(w), with wm the speed
    // after motor and damping and F the tyre's force at the end slip (ground speed held) on
    // the curve made monotone, flat after its peak, so there is one root. At w = 0 the brake
    // holds the wheel with any torque up to Tb.
    const float inertia = SpinInertia();
    const float r = std::max(radius, 0.01f);
    const float tb = std::max(brakeTorque, 0.0f);
    const float wm =
        omega_ + dt * (motorTorque - std::max(wheelDampingRate, 0.0f) * omega_) / inertia;
    const float load = hit_.force;
    const float floorSpeed = std::max(std::fabs(vx), kSlipFloor);
    auto peak = [load](const TyreGripCurve& c) {
        return std::max(std::max(c.peakGrip, c.slideGrip) * std::max(c.stiffness, 0.0f) * load,
                        1e-6f);
    };
    const float peakX = peak(forwardFriction);
    const float peakY = peak(sidewaysFriction);
    const float atPeak = forwardFriction.Evaluate(forwardFriction.peakSlip);
    auto roadForce = [&](float w) {
        const float slip = (w * r - vx) / floorSpeed;
        const float a = std::fabs(slip);
        float grip = forwardFriction.Evaluate(a);
        if (a >= forwardFriction.peakSlip)
            grip = std::max(grip, atPeak);
        return Sign(slip) * grip * load;
    };
    auto balance = [&](float w, float brakeSign) {
        return inertia * (w - wm) / dt + tb * brakeSign + r * roadForce(w);
    };
    const float atZero = balance(0.0f, 0.0f);
    const bool held = std::fabs(atZero) <= tb;
    float w = 0.0f;
    float brakeSign = 0.0f;
    if (!held) {
        // Bisection on the side where the balance changes sign: balance(a) < 0 < balance(b).
        const float reach = dt * r * peakX / inertia + 1e-3f;
        float a = 0.0f, b = 0.0f;
        if (atZero < 0.0f) {
            brakeSign = 1.0f;
            b = std::max(wm, 0.0f) + reach;
        } else {
            brakeSign = -1.0f;
            a = std::min(wm, 0.0f) - reach;
        }
        for (int i = 0; i < 32; ++i) {
            const float mid = 0.5f * (a + b);
            (balance(mid, brakeSign) < 0.0f ? a : b) = mid;
        }
        w = 0.5f * (a + b);
    }
    omega_ = w;

    const float sx = (w * r - vx) / floorSpeed;
    const float sy = vy / floorSpeed;
    hit_.forwardSlip = sx;
    hit_.sidewaysSlip = sy;

    // The body's share. A held wheel holds the body with what is left of the brake.
    float fx;
    // While a contact sticks, what it crept is pulled back a little each step: the wheels
    // of a body each take only a share of its weight, so a pure speed hold would drift.
    const bool stuckX = held && std::fabs(vx) < kStickSpeed;
    slideX_ = stuckX ? slideX_ + vx * dt : 0.0f;
    if (held) {
        const float spare = std::max(tb - inertia * std::fabs(wm) / dt, 0.0f);
        const float limit = std::min(peakX, spare / r);
        const float stick = -(vxNext + kPullBack * slideX_ / dt) * massF / dt;
        fx = stuckX ? std::clamp(stick, -limit, limit)
                    : std::clamp(Sign(sx) * forwardFriction.Evaluate(sx) * load, -std::fabs(stick),
                                 std::fabs(stick));
    } else {
        // Wheel and body both give: the force that brings them to one speed this step.
        const float freeSpin = wm - brakeSign * dt * tb / inertia;
        const float stick = (freeSpin * r - vxNext) / (dt * (r * r / inertia + 1.0f / massF));
        fx = std::fabs(w * r - vx) < kStickSpeed
                 ? std::clamp(stick, -peakX, peakX)
                 : std::clamp(Sign(sx) * forwardFriction.Evaluate(sx) * load, -std::fabs(stick),
                              std::fabs(stick));
    }
    const bool stuckY = std::fabs(vy) < kStickSpeed;
    slideY_ = stuckY ? slideY_ + vy * dt : 0.0f;
    const float stickY = -(vyNext + kPullBack * slideY_ / dt) * massS / dt;
    float fy;
    if (stuckY)
        fy = std::clamp(stickY, -peakY, peakY);
    else
        fy = std::clamp(-Sign(sy) * sidewaysFriction.Evaluate(sy) * load, -std::fabs(stickY),
                        std::fabs(stickY));
    const float circle = (fx / peakX) * (fx / peakX) + (fy / peakY) * (fy / peakY);
    if (circle > 1.0f) {
        const float shrink = 1.0f / std::sqrt(circle);
        fx *= shrink;
        fy *= shrink;
    }

    spinDegrees_ = std::fmod(spinDegrees_ + omega_ * dt * scalar::kRad2Deg, 360.0f);
    if (spinDegrees_ < 0.0f)
        spinDegrees_ += 360.0f;

    const Vector3 tyre = f * fx + s * fy;
    const Vector3 at = hit_.point + up * forcePointHeight;
    body->AddForceAtPosition(tyre, at);
    if (RigidBody* ground = hitBody_.Get(); ground && !ground->isKinematic)
        ground->AddForceAtPosition(-(tyre + up * load), hit_.point);
}

} // namespace engine
