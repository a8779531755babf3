#pragma once
// The physics system: one simulated world per scene, stepped once per engine fixed
// step, with ray, sphere and overlap queries and contact and trigger hooks.

#include "engine/core/engine.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/scalar.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collision.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class RigidBody;
class WheelCollider;

namespace detail {
struct PhysicsAccess;
} // namespace detail

/// Simulates the rigid bodies and colliders of every live scene, each scene in a world
/// of its own (made when its first collider or body appears, gone with the scene), so
/// objects of different scenes never touch.
///
/// Construct it with the engine (and destroy it before the engine): it adds itself as
/// an engine system and as the engine's PhysicsSystem service. Bodies and colliders
/// already enabled join then; later ones join when enabled.
///
/// Each engine fixed step: moved transforms and changed settings reach the world, the
/// wheels work, pending forces and velocities are applied, the world takes exactly one
/// step of the fixed length (no sub-steps, so runs are repeatable), dynamic bodies write
/// their poses to their objects, and then contact and trigger hooks run, in an order that
/// depends only on the order colliders were enabled in. Handlers may change velocities,
/// add forces, move, deactivate or destroy anything, the other object included.
///
/// Queries look at the active scene's world as of the last physics step (or the last
/// SyncTransforms). A collider enabled since is found, with the settings given to it right
/// after it was added; one moved since is found where it was.
class PhysicsSystem final : public EngineSystem {
public:
    /// Every layer but "Ignore Raycast" (2).
    static constexpr LayerMask kDefaultRaycastLayers{~(1u << 2)};

    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// The PhysicsSystem of Engine::Current(), or null.
    static PhysicsSystem* Current();
    /// The engine this system serves.
    Engine& GetEngine() const;

    /// m/s^2, (0, -9.81, 0) by default; applies to every world.
    Vector3 Gravity() const;
    /// Takes effect at the next step; a vector that is not finite is refused with an error.
    void SetGravity(const Vector3& gravity);

    /// Whether colliders on layers `a` and `b` pass through each other (and wheels on one
    /// ignore ground on the other). All layers collide by default. A change takes effect at
    /// the next step; pairs touching then report exit and, if still allowed, enter again.
    void SetLayersPassThrough(int a, int b, bool ignore = true);
    /// True when layers `a` and `b` ignore each other (false for layers out of range).
    bool LayersPassThrough(int a, int b) const;

    /// The first collider along the ray within maxDistance (a direction of any length).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                 float maxDistance = scalar::kInfinity, LayerMask mask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Every collider along the ray, nearest first, into `hits` (cleared first; reuse it
    /// to avoid allocating). Returns the count.
    std::size_t RaycastAll(const Vector3& origin, const Vector3& direction,
                           std::vector<RaycastHit>& hits, float maxDistance = scalar::kInfinity,
                           LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Sweeps a sphere of `radius` from `origin`; the first collider it would touch.
    /// Colliders the sphere overlaps at its start may be missed (use OverlapSphere).
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                    float maxDistance = scalar::kInfinity, LayerMask mask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Every collider touching or inside the sphere, into `results` (cleared first), in
    /// the order the colliders were enabled in. Returns the count.
    std::size_t OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                              LayerMask mask = LayerMask::Everything(),
                              QueryTriggers triggers = QueryTriggers::Ignore) const;

    /// Brings moved transforms and changed settings into the worlds now, for queries made
    /// before the next step.
    void SyncTransforms();

    /// Worlds alive (one per scene that has physics).
    std::size_t WorldCount() const;

    /// One world step of `stepSeconds` for every world, then the contact hooks.
    void FixedStep(float stepSeconds) override;
    /// Ends the scene's world; objects already moved to another scene keep simulating there.
    void SceneUnloading(Scene& scene) override;

private:
    friend struct detail::PhysicsAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
