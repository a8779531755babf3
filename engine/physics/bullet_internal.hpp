#pragma once
// Inside the Bullet back end only: what engine/physics/bullet_*.cpp share, namely the
// records behind the components, the world of one scene, a few conversions and the
// system's state. Nothing else includes this header; the components and the rest of
// engine/physics see only engine types.
//
// Layout of a world: each RigidBody is one Bullet rigid body. Its shape is a compound of its
// solid colliders, placed in the body's frame (the object's origin and rotation, unscaled)
// shifted by the centre of mass, or, for the common single unturned collider at the centre
// of mass, that collider's own shape. Every static collider, and every trigger
// collider (also one on a body, which then follows the body each step), is a collision
// object of its own. Each collision object's user pointer is an ObjectTag naming what it
// stands for; a contact on a compound names its child by index.

#include "engine/core/engine.hpp"
#include "engine/physics/bullet_broadphase.hpp"
#include "engine/physics/bullet_triangle_tree.hpp"
#include "engine/physics/contact_tracker.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_access.hpp"
#include "engine/physics/physics_system.hpp"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

namespace detail {

struct BodyRecord;
struct ColliderRecord;
struct World;

// What a collision object stands for.
struct ObjectTag {
    BodyRecord* body = nullptr;         // the body it moves with; null for static geometry
    ColliderRecord* collider = nullptr; // its only collider; null for a body's compound
    int layer = 0;
    bool trigger = false;
    // Out of the world, kept for its disabled component or for a collider whose shape lives
    // in a body's compound for now: nothing pairs with it, no query finds it, and it costs
    // the step nothing.
    bool parked = false;
};

// Everything that decides a collider's shape; a change rebuilds it.
struct ShapeParams {
    ColliderShape kind = ColliderShape::Box;
    Vector3 size{};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 1;
    bool hull = false;
    std::uint32_t meshRevision = 0;
    std::size_t meshVertices = 0;
    std::size_t meshIndices = 0;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    bool operator==(const ShapeParams&) const = default;
};

struct ColliderRecord {
    Collider* component = nullptr;
    World* world = nullptr;
    BodyRecord* body = nullptr;
    ShapeParams params;
    // Triangle meshes point into these (declared first, so they go last).
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<TriangleTree> tree;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers only: solid colliders of a body live in its compound.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    bool trigger = false;
    bool empty = false; // no usable shape (a mesh without triangles)
    float volume = 0.0f;
    // In the body's frame for a body's collider, else in the world.
    Vector3 position{};
    Quaternion rotation = Quaternion::Identity();
    const SceneObject* seenParent = nullptr;
    const SceneObject* seenRoot = nullptr;
    Matrix4x4 seenMatrix = Matrix4x4::Zero(); // statics: the object matrix of the last pose
    Vector3 seenCenter{};
    bool hullOnBodyLogged = false;
};

struct BodyRecord {
    RigidBody* component = nullptr;
    World* world = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> solids; // in compound child order
    std::vector<ColliderRecord*> triggers;
    ObjectTag tag;
    bool rebuild = true;
    // Settings as applied to Bullet.
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    Vector3 gravityApplied{};
    BodyConstraints constraints = BodyConstraints::None;
    Vector3 com{};
    bool automaticCom = true;
    float sleepThreshold = 0.1f;
    bool ccd = false;
    // The object's pose as last seen, to notice teleports.
    Vector3 seenPosition{};
    Quaternion seenRotation = Quaternion::Identity();
    bool wasActive = true;
    bool badMassLogged = false;
};

// Which pairs the broadphase keeps: never two parts of one body, never against a layer the
// matrix separates, and only pairs with something dynamic in them, or a trigger a
// kinematic body passes through.
struct PairFilter final : btOverlapFilterCallback {
    const std::array<std::uint32_t, 32>* collide = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct World {
    Scene* scene = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<PooledBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    PairFilter filter;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    // Records of disabled components, their Bullet objects parked out of the world: a
    // pooled object that comes back reuses them instead of building anew, and since the
    // broadphase pools its proxies, leaving and joining the world allocate nothing.
    std::vector<std::unique_ptr<BodyRecord>> parkedBodies;
    std::vector<std::unique_ptr<ColliderRecord>> parkedColliders;
    std::vector<TouchingPair> pairs;
    std::uint32_t nextSequence = 1;
    bool alive = true;

    World(Scene& s, const std::array<std::uint32_t, 32>& masks);
    ~World() { Release(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Lets go of every component and frees the Bullet world; the shell (its pair list)
    // may outlive it while hooks are being delivered.
    void Release();
};

// --- shared helpers ---

constexpr float kMinExtent = 1e-4f;

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion{q.x(), q.y(), q.z(), q.w()}.Normalized();
}
// The body's frame is its object's pose; Bullet's body sits at the centre of mass.
inline btTransform BodyTransform(const Vector3& position, const Quaternion& rotation,
                                 const Vector3& com) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * com));
}
inline btTransform ChildTransform(const ColliderRecord& c, const Vector3& com) {
    return btTransform(ToBt(c.rotation), ToBt(c.position - com));
}
inline bool Finite(float f) {
    return std::isfinite(f);
}
inline bool Finite(const Vector3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

inline const ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}
inline const ObjectTag* TagOf(const btBroadphaseProxy* p) {
    return p ? TagOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

// The collider a contact or a hit names: a compound names its child by index.
inline ColliderRecord* ColliderAt(const ObjectTag& tag, int index) {
    if (tag.collider)
        return tag.collider;
    if (!tag.body || tag.body->solids.empty())
        return nullptr;
    if (index >= 0 && index < static_cast<int>(tag.body->solids.size()))
        return tag.body->solids[static_cast<std::size_t>(index)];
    return tag.body->solids.front();
}

// What a query may hit.
struct QueryFilter {
    std::uint32_t mask = 0;
    bool triggers = false;
    const BodyRecord* ignore = nullptr;
};

} // namespace detail

using detail::PhysicsAccess;

using detail::BodyRecord;
using detail::BodyTransform;
using detail::ChildTransform;
using detail::ColliderAt;
using detail::ColliderRecord;
using detail::Finite;
using detail::FromBt;
using detail::kMinExtent;
using detail::ObjectTag;
using detail::QueryFilter;
using detail::ShapeParams;
using detail::TagOf;
using detail::ToBt;
using detail::TouchingPair;
using detail::TriangleTree;
using detail::World;

struct PhysicsSystem::Impl {
    Engine& engine;
    PhysicsSystem& self;
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> collide{};
    bool refilter = false;
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<std::unique_ptr<World>> dying;
    std::vector<WheelCollider*> wheels;
    detail::ContactTracker tracker;
    std::vector<World*> stepWorlds;
    std::vector<ColliderRecord*> scratchColliders;
    std::vector<Collider*> moveColliders;
    std::vector<RigidBody*> moveBodies;
    std::vector<Collider*> retrigger;
    int stepDepth = 0;
    // Set when something joined a world: its fields were most likely set just after it was
    // added, so the next query syncs first.
    bool joined = false;

    Impl(Engine& e, PhysicsSystem& s)
        : engine(e)
        , self(s) {
        collide.fill(0xffffffffu);
        stepWorlds.reserve(8);
        scratchColliders.reserve(64);
        moveColliders.reserve(16);
        moveBodies.reserve(16);
        retrigger.reserve(16);
        wheels.reserve(16);
    }

    World* FindWorld(const Scene& scene) const {
        for (const auto& w : worlds)
            if (w->scene == &scene)
                return w.get();
        return nullptr;
    }
    World* WorldFor(Scene& scene) {
        if (World* w = FindWorld(scene))
            return w;
        if (!scene.IsLive())
            return nullptr;
        worlds.push_back(std::make_unique<World>(scene, collide));
        return worlds.back().get();
    }
    World* QueryWorld() {
        if (joined)
            Sync();
        return FindWorld(engine.ActiveScene());
    }

    // --- membership ---
    static BodyRecord* OwningBody(const SceneObject& from, const RigidBody* exclude);
    void AttachBody(RigidBody& rb);
    void DetachBody(RigidBody& rb);
    void AttachCollider(Collider& c);
    void DetachCollider(Collider& c);
    void Rehome(ColliderRecord& c, BodyRecord* body);
    void MakeOwnObject(ColliderRecord& c);
    void DropOwnObject(ColliderRecord& c);
    void ParkOwnObject(ColliderRecord& c);
    void ForgetBody(RigidBody& rb);
    void ForgetCollider(Collider& c);
    void Park(btCollisionObject& o, ObjectTag& tag, World& w);
    void Unpark(btCollisionObject& o, ObjectTag& tag, World& w);
    template <class Record>
    std::unique_ptr<Record> Unpool(Record*& parked, World* into);
    void DestroyWorld(World& w);

    // --- shapes and poses ---
    static void ComputePose(const ColliderRecord& c, Vector3& position, Quaternion& rotation,
                            Vector3& scale);
    static ShapeParams ReadParams(const ColliderRecord& c, const Vector3& scale);
    static void BuildShape(ColliderRecord& c, const ShapeParams& params);
    void RebuildBody(BodyRecord& b);
    void ApplySettings(BodyRecord& b);
    void PlaceTriggers(BodyRecord& b);
    void ShiftCenterOfMass(BodyRecord& b, const Vector3& com);
    void Readd(btCollisionObject& o, World& w, bool isBody);

    // --- the step ---
    void Sync();
    void SyncWorld(World& w);
    void StepWheels(float dt);
    void PushBodies(World& w, float dt);
    void PullBodies(World& w);
    void CollectContacts(World& w);
    void FixedStep(float dt);

    // --- queries ---
    bool RayTest(World& w, const Vector3& origin, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, RaycastHit& hit) const;
};

} // namespace engine
