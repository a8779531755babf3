// The physics back end on Bullet. Every Bullet type the engine uses lives in this file;
// the components and the rest of engine/physics see only engine types.
//
// Layout of a world: each RigidBody is one Bullet rigid body. Its shape is a compound of its
// solid colliders, placed in the body's frame (the object's origin and rotation, unscaled)
// shifted by the centre of mass, or, for the common single unturned collider at the centre
// of mass, that collider's own shape. Every static collider, and every trigger
// collider (also one on a body, which then follows the body each step), is a collision
// object of its own. Each collision object's user pointer is an ObjectTag naming what it
// stands for; a contact on a compound names its child by index.

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/contact_tracker.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_access.hpp"
#include "engine/physics/physics_system.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

using detail::PhysicsAccess;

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
    // Kept in the world for its disabled component, or for a collider whose shape lives in
    // a body's compound for now: nothing pairs with it and no query finds it.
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

// A bounding-volume tree over a static mesh's triangles for rays, which here cost a
// fraction of Bullet's own walk of its mesh tree.
class TriangleTree {
public:
    void Build(const std::vector<btScalar>& vertices, const std::vector<int>& indices);
    /// The nearest crossing closer than `best` of the ray o + t d (|d| = 1, mesh space);
    /// on a hit `best` becomes its distance and `normal` faces the ray's origin.
    bool Cast(const btVector3& o, const btVector3& d, float& best, btVector3& normal) const;

private:
    struct Node {
        float lo[3];
        float hi[3];
        int first; // leaf: into order_; inner: the right child (the left one follows)
        int count; // triangles in a leaf, 0 for an inner node
    };
    int BuildNode(int begin, int end, const std::vector<float>& centroids);
    void Corner(int triangle, int k, float out[3]) const;

    std::vector<Node> nodes_;
    std::vector<int> order_;
    // The corners of every triangle in leaf order, nine floats each, for the casts.
    std::vector<float> corners_;
    const btScalar* vertices_ = nullptr;
    const int* indices_ = nullptr;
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
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    PairFilter filter;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    // Records of disabled components, their Bullet objects still in the world but parked:
    // a pooled object that comes back reuses them instead of building and inserting anew
    // (the broadphase allocates on every insert).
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

} // namespace detail

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ObjectTag;
using detail::ShapeParams;
using detail::TouchingPair;
using detail::TriangleTree;
using detail::World;

namespace {

constexpr float kMinExtent = 1e-4f;
constexpr float kHullMargin = 0.01f;

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return Quaternion{q.x(), q.y(), q.z(), q.w()}.Normalized();
}
// The body's frame is its object's pose; Bullet's body sits at the centre of mass.
btTransform BodyTransform(const Vector3& position, const Quaternion& rotation, const Vector3& com) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * com));
}
btTransform ChildTransform(const ColliderRecord& c, const Vector3& com) {
    return btTransform(ToBt(c.rotation), ToBt(c.position - com));
}
bool Finite(float f) {
    return std::isfinite(f);
}
bool Finite(const Vector3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

const ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}
const ObjectTag* TagOf(const btBroadphaseProxy* p) {
    return p ? TagOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}

// The collider a contact or a hit names: a compound names its child by index.
ColliderRecord* ColliderAt(const ObjectTag& tag, int index) {
    if (tag.collider)
        return tag.collider;
    if (!tag.body || tag.body->solids.empty())
        return nullptr;
    if (index >= 0 && index < static_cast<int>(tag.body->solids.size()))
        return tag.body->solids[static_cast<std::size_t>(index)];
    return tag.body->solids.front();
}

enum class Motion { Static, Kinematic, Dynamic };
Motion MotionOf(const ObjectTag& t) {
    if (!t.body)
        return Motion::Static;
    return t.body->kinematic ? Motion::Kinematic : Motion::Dynamic;
}

// Contacts take the geometric mean of the two frictions and the larger bounciness, per
// collider (Bullet itself would combine per body, multiplying).
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const ObjectTag* t0 = TagOf(w0->getCollisionObject());
    const ObjectTag* t1 = TagOf(w1->getCollisionObject());
    if (!t0 || !t1)
        return false;
    const ColliderRecord* c0 = ColliderAt(*t0, index0);
    const ColliderRecord* c1 = ColliderAt(*t1, index1);
    if (!c0 || !c1)
        return false;
    const float f0 = std::max(c0->component->friction, 0.0f);
    const float f1 = std::max(c1->component->friction, 0.0f);
    point.m_combinedFriction = std::sqrt(f0 * f1);
    point.m_combinedRestitution =
        std::clamp(std::max(c0->component->bounciness, c1->component->bounciness), 0.0f, 1.0f);
    return true;
}

// What a query may hit.
struct QueryFilter {
    std::uint32_t mask = 0;
    bool triggers = false;
    const BodyRecord* ignore = nullptr;
};
bool Accept(const QueryFilter& f, const ObjectTag* t) {
    if (!t || t->parked || (f.ignore && t->body == f.ignore) || (t->trigger && !f.triggers))
        return false;
    return (f.mask & (1u << t->layer)) != 0;
}

bool FillHit(const btCollisionObject* object, int child, const btVector3& point,
             const btVector3& normal, float distance, RaycastHit& hit) {
    const ObjectTag* tag = TagOf(object);
    if (!tag)
        return false;
    ColliderRecord* c = ColliderAt(*tag, child);
    if (!c)
        return false;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal).Normalized();
    hit.distance = distance;
    hit.collider = c->component;
    hit.rigidbody = c->body ? c->body->component : nullptr;
    hit.object = &c->component->Object();
    return true;
}

int ShapeIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// One ray through a world: candidates come from Bullet's broadphase; boxes, spheres and
// static meshes are tested here, other shapes by Bullet.
struct RayProbe final : btBroadphaseRayCallback {
    QueryFilter filter;
    btVector3 from;
    btVector3 dir; // unit
    float length = 0.0f;
    // The nearest hit so far (distance < length when found).
    float best = 0.0f;
    btVector3 normal{0, 0, 0};
    ColliderRecord* collider = nullptr;
    // RaycastAll: every collider's nearest hit goes here instead.
    std::vector<RaycastHit>* all = nullptr;

    RayProbe(const QueryFilter& f, const btVector3& origin, const btVector3& unit, float maxLength)
        : filter(f)
        , from(origin)
        , dir(unit)
        , length(maxLength)
        , best(maxLength) {
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = unit[a] == 0.0f ? BT_LARGE_FLOAT : 1.0f / unit[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0.0f;
        }
        m_lambda_max = maxLength;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* tag = TagOf(object);
        if (!Accept(filter, tag))
            return true;
        if (tag->collider) {
            Test(*tag->collider, *object, object->getWorldTransform());
        } else {
            const BodyRecord& b = *tag->body;
            for (ColliderRecord* c : b.solids)
                Test(*c, *object, object->getWorldTransform() * ChildTransform(*c, b.com));
        }
        if (!all)
            m_lambda_max = best; // nothing beyond the nearest hit matters
        return true;
    }

    void Test(ColliderRecord& c, const btCollisionObject& owner, const btTransform& pose) {
        if (c.empty)
            return;
        float limit = all ? length : best;
        btVector3 n;
        if (!Cast(c, owner, pose, limit, n))
            return;
        if (all) {
            RaycastHit hit;
            hit.point = FromBt(from + dir * limit);
            hit.normal = FromBt(n);
            hit.distance = limit;
            hit.collider = c.component;
            hit.rigidbody = c.body ? c.body->component : nullptr;
            hit.object = &c.component->Object();
            all->push_back(hit);
            return;
        }
        best = limit;
        normal = n;
        collider = &c;
    }

    // The shape's nearest crossing closer than `limit`; a ray starting inside a box or a
    // sphere does not hit it.
    bool Cast(const ColliderRecord& c, const btCollisionObject& owner, const btTransform& pose,
              float& limit, btVector3& n) const {
        const btCollisionShape& shape = *c.shape;
        const btTransform inverse = pose.inverse();
        const btVector3 o = inverse(from);
        const btVector3 d = inverse.getBasis() * dir;
        switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
            int axis = 0;
            for (int a = 0; a < 3; ++a) {
                if (d[a] == 0.0f) {
                    if (o[a] < -h[a] || o[a] > h[a])
                        return false;
                    continue;
                }
                float t0 = (-h[a] - o[a]) / d[a];
                float t1 = (h[a] - o[a]) / d[a];
                if (t0 > t1)
                    std::swap(t0, t1);
                if (t0 > tmin) {
                    tmin = t0;
                    axis = a;
                }
                tmax = std::min(tmax, t1);
            }
            if (tmin > tmax || tmin <= 0.0f || tmin >= limit)
                return false;
            btVector3 local(0, 0, 0);
            local[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
            limit = tmin;
            n = pose.getBasis() * local;
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            const float b = o.dot(d);
            const float cc = o.dot(o) - r * r;
            const float disc = b * b - cc;
            if (cc <= 0.0f || disc < 0.0f)
                return false;
            const float t = -b - std::sqrt(disc);
            if (t <= 0.0f || t >= limit)
                return false;
            limit = t;
            n = pose.getBasis() * ((o + d * t) / r);
            return true;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            if (c.tree) {
                btVector3 local;
                if (!c.tree->Cast(o, d, limit, local))
                    return false;
                n = pose.getBasis() * local;
                return true;
            }
            break;
        default:
            break;
        }
        // Bullet's test for the rest (capsules, hulls).
        struct Single final : btCollisionWorld::RayResultCallback {
            btVector3 normal{0, 0, 0};
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                normal = inWorld ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() *
                                       r.m_hitNormalLocal;
                return r.m_hitFraction;
            }
        } single;
        single.m_closestHitFraction = limit / length;
        const btTransform fromT(btQuaternion::getIdentity(), from);
        const btTransform toT(btQuaternion::getIdentity(), from + dir * length);
        const btCollisionObjectWrapper wrap(nullptr, &shape, &owner, pose, -1, -1);
        btCollisionWorld::rayTestSingleInternal(fromT, toT, &wrap, single);
        if (!single.hasHit() || single.m_closestHitFraction * length >= limit)
            return false;
        limit = single.m_closestHitFraction * length;
        // A shape in a compound reports its normal in its own frame.
        n = single.normal.normalized();
        return true;
    }
};

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    const btCollisionObject* object = nullptr;
    int child = -1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accept(filter, TagOf(proxy));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        child = ShapeIndex(r.m_localShapeInfo);
        point = r.m_hitPointLocal; // world space, despite the name
        normal = normalInWorld ? r.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct Overlaps final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*>* results = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accept(filter, TagOf(proxy));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (point.getDistance() > 0)
            return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const ObjectTag* tag =
            TagOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject());
        if (!tag)
            return 0;
        if (ColliderRecord* c = ColliderAt(*tag, probeFirst ? index1 : index0))
            if (std::find(results->begin(), results->end(), c->component) == results->end())
                results->push_back(c->component);
        return 0;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// The system's state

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
    void TouchParked(World& w);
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

namespace detail {

World::World(Scene& s, const std::array<std::uint32_t, 32>& masks)
    : scene(&s) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    // Two compounds meet through the plain compound algorithm: the compound-compound one
    // allocates a traversal stack on every call.
    dispatcher->registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                            configuration->getCollisionAlgorithmCreateFunc(
                                                COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                         solver.get(), configuration.get());
    dynamics->setGravity(btVector3(0, 0, 0)); // every body carries its own gravity
    // Static geometry only moves when its transform does; the sync updates it then.
    dynamics->setForceUpdateAllAabbs(false);
    filter.collide = &masks;
    dynamics->getPairCache()->setOverlapFilterCallback(&filter);
    gContactAddedCallback = &CombineMaterials;
    bodies.reserve(64);
    colliders.reserve(128);
    parkedBodies.reserve(64);
    parkedColliders.reserve(128);
    pairs.reserve(128);
}

void World::Release() {
    if (!dynamics)
        return;
    alive = false;
    for (auto& c : colliders) {
        if (c->object)
            dynamics->removeCollisionObject(c->object.get());
        PhysicsAccess::Record(*c->component) = nullptr;
        PhysicsAccess::Sequence(*c->component) = 0;
        PhysicsAccess::AttachedBody(*c->component) = nullptr;
    }
    for (auto& b : bodies) {
        dynamics->removeRigidBody(b->body.get());
        PhysicsAccess::Record(*b->component) = nullptr;
    }
    for (auto& c : parkedColliders) {
        if (c->object)
            dynamics->removeCollisionObject(c->object.get());
        PhysicsAccess::Parked(*c->component) = nullptr;
    }
    for (auto& b : parkedBodies) {
        dynamics->removeRigidBody(b->body.get());
        PhysicsAccess::Parked(*b->component) = nullptr;
    }
    bodies.clear();
    colliders.clear();
    parkedBodies.clear();
    parkedColliders.clear();
    dynamics.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    configuration.reset();
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const ObjectTag* t0 = TagOf(p0);
    const ObjectTag* t1 = TagOf(p1);
    if (!t0 || !t1 || t0->parked || t1->parked)
        return false;
    if (t0->body && t0->body == t1->body)
        return false;
    if (((*collide)[static_cast<std::size_t>(t0->layer)] & (1u << t1->layer)) == 0)
        return false;
    const Motion m0 = MotionOf(*t0);
    const Motion m1 = MotionOf(*t1);
    if (m0 != Motion::Dynamic && m1 != Motion::Dynamic) {
        if (m0 == Motion::Static && m1 == Motion::Static)
            return false;
        return t0->trigger || t1->trigger;
    }
    return true;
}

void TriangleTree::Corner(int triangle, int k, float out[3]) const {
    const btScalar* v = vertices_ + 3 * indices_[3 * triangle + k];
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

void TriangleTree::Build(const std::vector<btScalar>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices.data();
    indices_ = indices.data();
    const int count = static_cast<int>(indices.size() / 3);
    order_.resize(static_cast<std::size_t>(count));
    std::vector<float> centroids(static_cast<std::size_t>(count) * 3);
    for (int t = 0; t < count; ++t) {
        order_[static_cast<std::size_t>(t)] = t;
        for (int k = 0; k < 3; ++k) {
            float c[3];
            Corner(t, k, c);
            for (int a = 0; a < 3; ++a)
                centroids[static_cast<std::size_t>(3 * t + a)] += c[a] / 3.0f;
        }
    }
    nodes_.clear();
    nodes_.reserve(static_cast<std::size_t>(count) / 2 + 1);
    if (count > 0)
        BuildNode(0, count, centroids);
    corners_.resize(static_cast<std::size_t>(count) * 9);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            Corner(order_[static_cast<std::size_t>(i)], k,
                   &corners_[static_cast<std::size_t>(9 * i + 3 * k)]);
}

int TriangleTree::BuildNode(int begin, int end, const std::vector<float>& centroids) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, begin, end - begin});
    float clo[3] = {1e30f, 1e30f, 1e30f}, chi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = begin; i < end; ++i) {
        const int t = order_[static_cast<std::size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            float c[3];
            Corner(t, k, c);
            for (int a = 0; a < 3; ++a) {
                nodes_[static_cast<std::size_t>(index)].lo[a] =
                    std::min(nodes_[static_cast<std::size_t>(index)].lo[a], c[a]);
                nodes_[static_cast<std::size_t>(index)].hi[a] =
                    std::max(nodes_[static_cast<std::size_t>(index)].hi[a], c[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            clo[a] = std::min(clo[a], centroids[static_cast<std::size_t>(3 * t + a)]);
            chi[a] = std::max(chi[a], centroids[static_cast<std::size_t>(3 * t + a)]);
        }
    }
    if (end - begin <= 4)
        return index;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (chi[a] - clo[a] > chi[axis] - clo[axis])
            axis = a;
    const int mid = (begin + end) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](int x, int y) {
                         return centroids[static_cast<std::size_t>(3 * x + axis)] <
                                centroids[static_cast<std::size_t>(3 * y + axis)];
                     });
    nodes_[static_cast<std::size_t>(index)].count = 0;
    BuildNode(begin, mid, centroids);
    const int right = BuildNode(mid, end, centroids);
    nodes_[static_cast<std::size_t>(index)].first = right;
    return index;
}

bool TriangleTree::Cast(const btVector3& o, const btVector3& d, float& best,
                        btVector3& normal) const {
    if (nodes_.empty())
        return false;
    float inv[3];
    for (int a = 0; a < 3; ++a)
        inv[a] = d[a] != 0.0f ? 1.0f / d[a] : 1e30f;
    bool found = false;
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        float tmin = 0.0f, tmax = best;
        for (int a = 0; a < 3 && tmin <= tmax; ++a) {
            float t0 = (n.lo[a] - o[a]) * inv[a];
            float t1 = (n.hi[a] - o[a]) * inv[a];
            if (t0 > t1)
                std::swap(t0, t1);
            tmin = std::max(tmin, t0);
            tmax = std::min(tmax, t1);
        }
        if (tmin > tmax)
            continue;
        if (n.count == 0) {
            // Nearer child on top of the stack: its hits shorten the ray for the other.
            const int self = static_cast<int>(&n - nodes_.data());
            int nearChild = self + 1, farChild = n.first;
            const Node& l = nodes_[static_cast<std::size_t>(nearChild)];
            const Node& r = nodes_[static_cast<std::size_t>(farChild)];
            float dl = 0.0f, dr = 0.0f;
            for (int a = 0; a < 3; ++a) {
                dl += (l.lo[a] + l.hi[a] - 2.0f * o[a]) * d[a];
                dr += (r.lo[a] + r.hi[a] - 2.0f * o[a]) * d[a];
            }
            if (dr < dl)
                std::swap(nearChild, farChild);
            if (top + 2 <= 64) {
                stack[top++] = farChild;
                stack[top++] = nearChild;
            }
            continue;
        }
        for (int i = n.first; i < n.first + n.count; ++i) {
            // Moller-Trumbore, both faces.
            const float* a = &corners_[static_cast<std::size_t>(9 * i)];
            const float* b = a + 3;
            const float* c = a + 6;
            const btVector3 va(a[0], a[1], a[2]);
            const btVector3 e1 = btVector3(b[0], b[1], b[2]) - va;
            const btVector3 e2 = btVector3(c[0], c[1], c[2]) - va;
            const btVector3 p = d.cross(e2);
            const float det = e1.dot(p);
            if (std::fabs(det) < 1e-12f)
                continue;
            const float invDet = 1.0f / det;
            const btVector3 sv = o - va;
            const float u = sv.dot(p) * invDet;
            if (u < 0.0f || u > 1.0f)
                continue;
            const btVector3 q = sv.cross(e1);
            const float v = d.dot(q) * invDet;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float dist = e2.dot(q) * invDet;
            if (dist <= 0.0f || dist >= best)
                continue;
            best = dist;
            normal = e1.cross(e2).normalized();
            if (normal.dot(d) > 0.0f)
                normal = -normal;
            found = true;
        }
    }
    return found;
}
} // namespace detail

// ---------------------------------------------------------------------------------------
// Shapes and poses

void PhysicsSystem::Impl::ComputePose(const ColliderRecord& c, Vector3& position,
                                      Quaternion& rotation, Vector3& scale) {
    const SceneObject& o = c.component->Object();
    const Transform& t = o.GetTransform();
    if (!c.body) {
        position = t.LocalToWorld().MultiplyPointAffine(c.component->center);
        rotation = t.Rotation();
        scale = Abs(t.LossyScale());
        return;
    }
    // Relative to the body, composed from local poses only: the body moving every step
    // leaves these numbers exactly as they were, so nothing is rebuilt for it.
    const SceneObject& bodyObject = c.body->component->Object();
    Vector3 p = c.component->center;
    Quaternion r = Quaternion::Identity();
    Vector3 s{1.0f, 1.0f, 1.0f};
    for (const SceneObject* at = &o; at && at != &bodyObject; at = at->GetTransform().Parent()) {
        const Transform& lt = at->GetTransform();
        p = lt.LocalPosition() + lt.LocalRotation() * Vector3::Scale(lt.LocalScale(), p);
        r = lt.LocalRotation() * r;
        s = Vector3::Scale(s, lt.LocalScale());
    }
    const Vector3 bodyScale = bodyObject.GetTransform().LossyScale();
    position = Vector3::Scale(bodyScale, p);
    rotation = r.Normalized();
    scale = Abs(Vector3::Scale(s, bodyScale));
}

ShapeParams PhysicsSystem::Impl::ReadParams(const ColliderRecord& c, const Vector3& scale) {
    ShapeParams p;
    p.kind = c.component->Shape();
    p.scale = scale;
    switch (p.kind) {
    case ColliderShape::Box:
        p.size = static_cast<const BoxCollider&>(*c.component).size;
        break;
    case ColliderShape::Sphere:
        p.radius = static_cast<const SphereCollider&>(*c.component).radius;
        break;
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(*c.component);
        p.radius = cap.radius;
        p.height = cap.height;
        p.direction = cap.direction;
        break;
    }
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(*c.component);
        p.hull = mesh.convex || c.body != nullptr;
        p.meshRevision = mesh.Revision();
        p.meshVertices = mesh.Vertices().size();
        p.meshIndices = mesh.Indices().size();
        break;
    }
    }
    return p;
}

void PhysicsSystem::Impl::BuildShape(ColliderRecord& c, const ShapeParams& params) {
    const Collider& col = *c.component;
    const char* owner = col.Object().Name().c_str();
    auto positive = [&](float value, float fallback, const char* what) {
        if (Finite(value) && value >= 0.0f)
            return value;
        log::Error("{} on \"{}\": {} {} is not a size; using {}", col.Type().Name(), owner, what,
                   value, fallback);
        return fallback;
    };
    const Vector3 s = params.scale;
    const float maxScale = std::max({s.x, s.y, s.z});
    std::unique_ptr<btCollisionShape> shape;
    c.empty = false;
    switch (params.kind) {
    case ColliderShape::Box: {
        Vector3 size = params.size;
        if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
            log::Error("{} on \"{}\": size ({}, {}, {}) is not a size; using its magnitude",
                       col.Type().Name(), owner, size.x, size.y, size.z);
            size = Finite(size) ? Abs(size) : Vector3{1, 1, 1};
        }
        const Vector3 half = Vector3::Max(Vector3::Scale(size, s) * 0.5f,
                                          Vector3{kMinExtent, kMinExtent, kMinExtent});
        shape = std::make_unique<btBoxShape>(ToBt(half));
        c.volume = 8.0f * half.x * half.y * half.z;
        break;
    }
    case ColliderShape::Sphere: {
        const float r = std::max(positive(params.radius, 0.5f, "radius") * maxScale, kMinExtent);
        shape = std::make_unique<btSphereShape>(r);
        c.volume = 4.18879f * r * r * r;
        break;
    }
    case ColliderShape::Capsule: {
        int axis = params.direction;
        if (axis < 0 || axis > 2) {
            log::Error("CapsuleCollider on \"{}\": direction {} is not 0, 1 or 2; using 1 (y)",
                       owner, axis);
            axis = 1;
        }
        const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(positive(params.radius, 0.5f, "radius") * radial, kMinExtent);
        const float h = std::max(positive(params.height, 2.0f, "height") * s[axis], 2.0f * r);
        const float cylinder = h - 2.0f * r;
        if (axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 2)
            shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        else
            shape = std::make_unique<btCapsuleShape>(r, cylinder);
        c.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
        break;
    }
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(col);
        const auto& vertices = mesh.Vertices();
        const auto& indices = mesh.Indices();
        if (params.hull) {
            if (c.body && !mesh.convex && !c.hullOnBodyLogged) {
                log::Error("MeshCollider on \"{}\": a triangle mesh cannot move with a body; "
                           "using its convex hull",
                           owner);
                c.hullOnBodyLogged = true;
            }
            if (vertices.empty())
                break;
            auto hull = std::make_unique<btConvexHullShape>();
            Vector3 lo = Vector3::Scale(vertices.front(), s), hi = lo;
            for (const Vector3& v : vertices) {
                const Vector3 p = Vector3::Scale(v, s);
                hull->addPoint(ToBt(p), false);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            hull->recalcLocalAabb();
            hull->setMargin(kHullMargin);
            const Vector3 e = Vector3::Max(hi - lo, Vector3{kMinExtent, kMinExtent, kMinExtent});
            c.volume = e.x * e.y * e.z;
            shape = std::move(hull);
            break;
        }
        // Static triangles, with the scale baked into the vertices (a scaled triangle mesh
        // would rebuild its tree on every scale change anyway).
        c.tree.reset();
        c.meshVertices.clear();
        c.meshIndices.clear();
        for (const Vector3& v : vertices) {
            const Vector3 p = Vector3::Scale(v, s);
            c.meshVertices.insert(c.meshVertices.end(), {p.x, p.y, p.z});
        }
        std::size_t dropped = 0;
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
                indices[i + 2] >= vertices.size()) {
                ++dropped;
                continue;
            }
            for (std::size_t k = 0; k < 3; ++k)
                c.meshIndices.push_back(static_cast<int>(indices[i + k]));
        }
        if (dropped > 0)
            log::Error("MeshCollider on \"{}\": dropped {} triangle(s) with an index out of range",
                       owner, dropped);
        if (c.meshIndices.empty())
            break;
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(c.meshVertices.size() / 3),
            c.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
        c.tree = std::make_unique<TriangleTree>();
        c.tree->Build(c.meshVertices, c.meshIndices);
        c.volume = 0.0f;
        break;
    }
    }
    if (!shape) {
        // Nothing to collide with, but the collider still exists (and is found by nothing).
        shape = std::make_unique<btEmptyShape>();
        c.empty = true;
        c.volume = 0.0f;
    }
    c.volume = std::max(c.volume, 1e-9f);
    c.params = params;
    c.shape = std::move(shape);
}

void PhysicsSystem::Impl::ApplySettings(BodyRecord& b) {
    RigidBody& rb = *b.component;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    if (!(Finite(mass) && mass > 0.0f)) {
        if (!b.badMassLogged)
            log::Error("RigidBody on \"{}\": mass {} must be above 0; using {}", rb.Object().Name(),
                       mass, b.mass > 0.0f ? b.mass : 1.0f);
        b.badMassLogged = true;
        mass = b.mass > 0.0f ? b.mass : 1.0f;
    } else {
        b.badMassLogged = false;
    }
    b.mass = mass;
    b.kinematic = rb.isKinematic;
    b.gravity = rb.useGravity;
    b.gravityApplied = gravity;
    b.constraints = rb.constraints;
    b.sleepThreshold = rb.sleepThreshold;
    b.ccd = rb.continuousCollision;

    const Vector3 unit = PhysicsAccess::UnitInertia(rb);
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setMassProps(mass, ToBt(unit * mass));
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.sleepThreshold <= 0.0f)
            body.forceActivationState(DISABLE_DEACTIVATION);
        else if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        body.setSleepingThresholds(std::max(b.sleepThreshold, 0.0f),
                                   std::max(b.sleepThreshold, 0.0f));
    }
    body.setGravity(b.gravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    auto free = [&](BodyConstraints flag) {
        return (b.constraints & flag) == BodyConstraints::None ? 1.0f : 0.0f;
    };
    body.setLinearFactor(btVector3(free(BodyConstraints::FreezePositionX),
                                   free(BodyConstraints::FreezePositionY),
                                   free(BodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(BodyConstraints::FreezeRotationX),
                                    free(BodyConstraints::FreezeRotationY),
                                    free(BodyConstraints::FreezeRotationZ)));
    body.updateInertiaTensor();
    if (b.ccd && !b.solids.empty()) {
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 e = hi - lo;
        const float smallest = std::max(std::min({e.x(), e.y(), e.z()}), 0.01f);
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
}

void PhysicsSystem::Impl::RebuildBody(BodyRecord& b) {
    RigidBody& rb = *b.component;
    b.rebuild = false;
    // Nothing may point at a shape about to be rebuilt: the body holds the (emptied)
    // compound until the end.
    b.body->setCollisionShape(b.compound.get());
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);

    // Poses and shapes first, then the centroid they give, then the compound around it.
    float total = 0.0f;
    Vector3 centroid{};
    for (ColliderRecord* c : b.solids) {
        Vector3 scale;
        ComputePose(*c, c->position, c->rotation, scale);
        const ShapeParams params = ReadParams(*c, scale);
        if (!c->shape || !(params == c->params))
            BuildShape(*c, params);
        if (c->empty)
            continue;
        total += c->volume;
        centroid += c->position * c->volume;
    }
    centroid = total > 0.0f ? centroid / total : Vector3{};
    Vector3 com = centroid;
    if (!rb.automaticCenterOfMass && Finite(rb.centerOfMass))
        com = rb.centerOfMass;
    b.automaticCom = rb.automaticCenterOfMass;
    b.com = com;
    if (rb.automaticCenterOfMass)
        rb.centerOfMass = com;

    // Moments per kilogram about the centroid, each solid's share of the mass going by its
    // volume. Products of inertia are dropped: the body turns about its object's axes.
    // One unturned collider whose centre is the centre of mass is the body's shape itself:
    // the compound around it would only cost time in every contact.
    const bool direct = b.solids.size() == 1 && !b.solids.front()->empty &&
                        b.solids.front()->position == com &&
                        b.solids.front()->rotation == Quaternion::Identity();
    Vector3 unit{};
    for (ColliderRecord* c : b.solids) {
        if (!direct)
            b.compound->addChildShape(ChildTransform(*c, com), c->shape.get());
        if (c->empty || total <= 0.0f)
            continue;
        const float share = c->volume / total;
        btVector3 principal(0, 0, 0);
        c->shape->calculateLocalInertia(share, principal);
        const Vector3 axes[3] = {c->rotation * Vector3::Right(), c->rotation * Vector3::Up(),
                                 c->rotation * Vector3::Forward()};
        for (int k = 0; k < 3; ++k) {
            const float i = principal[k];
            unit.x += axes[k].x * axes[k].x * i;
            unit.y += axes[k].y * axes[k].y * i;
            unit.z += axes[k].z * axes[k].z * i;
        }
        const Vector3 d = c->position - centroid;
        unit +=
            Vector3{d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y} * share;
    }
    if (total <= 0.0f)
        unit = {0.1f, 0.1f, 0.1f}; // a half-metre ball
    PhysicsAccess::UnitInertia(rb) = Vector3::Max(unit, {1e-6f, 1e-6f, 1e-6f});
    if (direct)
        b.body->setCollisionShape(b.solids.front()->shape.get());
    // Pairs made for the old shape drop their cached algorithms and contacts.
    if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle())
        b.world->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(
            proxy, b.world->dispatcher.get());
    ApplySettings(b);

    const Transform& t = rb.Object().GetTransform();
    if ((t.Position() != b.seenPosition || t.Rotation() != b.seenRotation) && !b.kinematic)
        b.body->activate(true); // a teleport wakes the body, rebuilt or not
    b.seenPosition = t.Position();
    b.seenRotation = t.Rotation();
    const btTransform pose = BodyTransform(b.seenPosition, b.seenRotation, com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    if (b.body->isInWorld())
        b.world->dynamics->updateSingleAabb(b.body.get());
    PlaceTriggers(b);
}

void PhysicsSystem::Impl::ShiftCenterOfMass(BodyRecord& b, const Vector3& com) {
    RigidBody& rb = *b.component;
    const Quaternion r = rb.Object().GetTransform().Rotation();
    // The new centre keeps moving with the body: v' = v + w x (shift in world).
    Vector3& v = PhysicsAccess::Velocity(rb);
    v += Vector3::Cross(PhysicsAccess::AngularVelocity(rb), r * (com - b.com));
    if (b.body->getCollisionShape() != b.compound.get()) {
        RebuildBody(b); // the body was its collider's own shape: it needs the compound now
        b.body->setLinearVelocity(ToBt(v));
        return;
    }
    b.com = com;
    const int n = b.compound->getNumChildShapes();
    for (int i = 0; i < n; ++i)
        b.compound->updateChildTransform(
            i, ChildTransform(*b.solids[static_cast<std::size_t>(i)], com), i == n - 1);
    const btTransform pose = BodyTransform(b.seenPosition, b.seenRotation, com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setLinearVelocity(ToBt(v));
    if (b.body->isInWorld())
        b.world->dynamics->updateSingleAabb(b.body.get());
}

void PhysicsSystem::Impl::PlaceTriggers(BodyRecord& b) {
    if (b.triggers.empty())
        return;
    const btTransform& bodyPose = b.body->getWorldTransform();
    const int state = b.body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    for (ColliderRecord* c : b.triggers) {
        if (!c->object)
            continue;
        c->object->setWorldTransform(bodyPose * ChildTransform(*c, b.com));
        c->object->forceActivationState(state);
        if (c->object->getBroadphaseHandle())
            b.world->dynamics->updateSingleAabb(c->object.get());
    }
}

void PhysicsSystem::Impl::Readd(btCollisionObject& o, World& w, bool isBody) {
    if (isBody) {
        auto& body = static_cast<btRigidBody&>(o);
        w.dynamics->removeRigidBody(&body);
        w.dynamics->addRigidBody(&body);
    } else {
        w.dynamics->removeCollisionObject(&o);
        w.dynamics->addCollisionObject(&o);
    }
}

// ---------------------------------------------------------------------------------------
// Membership

BodyRecord* PhysicsSystem::Impl::OwningBody(const SceneObject& from, const RigidBody* exclude) {
    for (const SceneObject* o = &from; o; o = o->GetTransform().Parent())
        if (RigidBody* rb = o->FindComponent<RigidBody>(); rb && rb != exclude)
            if (BodyRecord* record = PhysicsAccess::Record(*rb))
                return record;
    return nullptr;
}

void PhysicsSystem::Impl::MakeOwnObject(ColliderRecord& c) {
    Vector3 scale;
    ComputePose(c, c.position, c.rotation, scale);
    const ShapeParams params = ReadParams(c, scale);
    if (!c.shape || !(params == c.params)) {
        DropOwnObject(c); // no pair may keep an algorithm made for the old shape
        BuildShape(c, params);
    }
    // A parked object comes back as it is: taking it out of the world and putting it back
    // would free and allocate its broadphase proxy.
    const bool fresh = !c.object;
    if (fresh) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c.tag);
    }
    c.object->setCollisionShape(c.shape.get());
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    if (c.body)
        c.object->setWorldTransform(c.body->body->getWorldTransform() *
                                    ChildTransform(c, c.body->com));
    else
        c.object->setWorldTransform(btTransform(ToBt(c.rotation), ToBt(c.position)));
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    if (fresh) {
        c.tag.parked = false;
        c.world->dynamics->addCollisionObject(c.object.get());
    } else {
        Unpark(*c.object, c.tag, *c.world);
    }
    // Static geometry takes no part in the step unless something awake touches it.
    c.object->forceActivationState(c.body ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void PhysicsSystem::Impl::DropOwnObject(ColliderRecord& c) {
    if (!c.object)
        return;
    c.world->dynamics->removeCollisionObject(c.object.get());
    c.object.reset();
    c.tag.parked = false;
}

void PhysicsSystem::Impl::ParkOwnObject(ColliderRecord& c) {
    if (c.object && !c.tag.parked)
        Park(*c.object, c.tag, *c.world);
}

void PhysicsSystem::Impl::Park(btCollisionObject& o, ObjectTag& tag, World& w) {
    tag.parked = true;
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        w.broadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
            proxy, w.dispatcher.get());
    o.forceActivationState(DISABLE_SIMULATION);
}

void PhysicsSystem::Impl::Unpark(btCollisionObject& o, ObjectTag& tag, World& w) {
    tag.parked = false;
    w.dynamics->updateSingleAabb(&o);
    // The broadphase looks for new pairs only when a box moves beyond its margin: one that
    // comes back where it was must look too.
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
        w.broadphase->setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax,
                                         w.dispatcher.get());
}

// Parked boxes are set again each step so the broadphase keeps them with the moving ones:
// moving a box between its two trees allocates.
void PhysicsSystem::Impl::TouchParked(World& w) {
    auto touch = [&](btCollisionObject& o) {
        if (btBroadphaseProxy* proxy = o.getBroadphaseHandle())
            w.broadphase->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, w.dispatcher.get());
    };
    for (auto& b : w.parkedBodies)
        touch(*b->body);
    for (auto& c : w.parkedColliders)
        if (c->object)
            touch(*c->object);
    for (auto& c : w.colliders)
        if (c->object && c->tag.parked)
            touch(*c->object);
}

// Moves a collider to `body` (or to the static world with null). The old body's compound
// is rebuilt by the caller (its `rebuild` flag is set).
void PhysicsSystem::Impl::Rehome(ColliderRecord& c, BodyRecord* body) {
    if (c.body) {
        auto& list = c.trigger ? c.body->triggers : c.body->solids;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        c.body->rebuild = true;
    }
    ParkOwnObject(c);
    c.body = body;
    c.tag.body = body;
    c.tag.collider = &c;
    PhysicsAccess::AttachedBody(*c.component) = body ? body->component : nullptr;
    if (body) {
        (c.trigger ? body->triggers : body->solids).push_back(&c);
        body->rebuild = true;
        if (c.trigger)
            MakeOwnObject(c);
        else
            c.tag.collider = nullptr;
    } else {
        MakeOwnObject(c);
    }
}

void PhysicsSystem::Impl::AttachBody(RigidBody& rb) {
    if (PhysicsAccess::Record(rb))
        return;
    World* w = WorldFor(rb.Object().GetScene());
    if (!w)
        return;
    std::unique_ptr<BodyRecord> record = Unpool(PhysicsAccess::Parked(rb), w);
    const bool fresh = !record;
    if (fresh) {
        record = std::make_unique<BodyRecord>();
        record->compound = std::make_unique<btCompoundShape>(true);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record->compound.get(),
                                                      btVector3(0.1f, 0.1f, 0.1f));
        info.m_linearDamping = 0; // damping is ours: Bullet caps it at 1 per second
        info.m_angularDamping = 0;
        record->body = std::make_unique<btRigidBody>(info);
        record->body->setUserPointer(&record->tag);
        record->body->setFlags(BT_DISABLE_WORLD_GRAVITY | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    BodyRecord& b = *record;
    // Bullet files a body with the static ones when it is kinematic as it joins.
    const bool addedKinematic = b.kinematic;
    b.component = &rb;
    b.world = w;
    b.tag.body = &b;
    b.tag.layer = rb.Object().Layer();
    b.rebuild = true;
    if (!fresh) {
        // Nothing of its last time in play carries over: it starts at rest, awake, where
        // its object now is.
        btRigidBody& body = *b.body;
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.clearForces();
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    }
    PhysicsAccess::Record(rb) = &b;
    w->bodies.push_back(std::move(record));
    joined = true;

    // Colliders on the object and below that now belong to this body rather than to a
    // body further up, or to none.
    const SceneObject& object = rb.Object();
    scratchColliders.clear();
    for (auto& c : w->colliders)
        if (c->component->Object().GetTransform().IsChildOf(object) &&
            OwningBody(c->component->Object(), nullptr) == &b)
            scratchColliders.push_back(c.get());
    for (ColliderRecord* c : scratchColliders) {
        BodyRecord* old = c->body;
        Rehome(*c, &b);
        if (old)
            RebuildBody(*old);
    }
    RebuildBody(b);
    if (fresh) {
        b.tag.parked = false;
        w->dynamics->addRigidBody(b.body.get());
    } else if (b.kinematic != addedKinematic) {
        b.tag.parked = false;
        Readd(*b.body, *w, true);
    } else {
        Unpark(*b.body, b.tag, *w);
    }
    PlaceTriggers(b);
    b.body->setLinearVelocity(ToBt(PhysicsAccess::Velocity(rb)));
    b.body->setAngularVelocity(ToBt(PhysicsAccess::AngularVelocity(rb)));
    PhysicsAccess::Sleeping(rb) = false;
}

void PhysicsSystem::Impl::DetachBody(RigidBody& rb) {
    BodyRecord* b = PhysicsAccess::Record(rb);
    if (!b)
        return;
    World& w = *b->world;
    Park(*b->body, b->tag, w);
    PhysicsAccess::Record(rb) = nullptr;
    scratchColliders.assign(b->solids.begin(), b->solids.end());
    scratchColliders.insert(scratchColliders.end(), b->triggers.begin(), b->triggers.end());
    for (ColliderRecord* c : scratchColliders) {
        BodyRecord* next = OwningBody(c->component->Object(), &rb);
        Rehome(*c, next);
        if (next)
            RebuildBody(*next);
    }
    // The parked body lets go of its colliders' shapes: they may go before it comes back.
    b->body->setCollisionShape(b->compound.get());
    while (b->compound->getNumChildShapes() > 0)
        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->solids.clear();
    b->triggers.clear();
    b->rebuild = true;
    auto it =
        std::find_if(w.bodies.begin(), w.bodies.end(), [b](const auto& r) { return r.get() == b; });
    w.parkedBodies.push_back(std::move(*it));
    w.bodies.erase(it);
    PhysicsAccess::Parked(rb) = b;
}

void PhysicsSystem::Impl::ForgetBody(RigidBody& rb) {
    Unpool(PhysicsAccess::Parked(rb), nullptr); // leaves its world and is freed
}

void PhysicsSystem::Impl::ForgetCollider(Collider& c) {
    Unpool(PhysicsAccess::Parked(c), nullptr);
}

// Takes a parked record out of its world's pool. Kept (its Bullet objects still in the
// world) when that world is `into`; otherwise they leave their world and null is returned.
template <class Record>
std::unique_ptr<Record> PhysicsSystem::Impl::Unpool(Record*& parked, World* into) {
    Record* r = parked;
    if (!r)
        return nullptr;
    parked = nullptr;
    World& w = *r->world;
    auto& pool = [&]() -> auto& {
        if constexpr (std::is_same_v<Record, BodyRecord>)
            return w.parkedBodies;
        else
            return w.parkedColliders;
    }
    ();
    auto it = std::find_if(pool.begin(), pool.end(), [r](const auto& x) { return x.get() == r; });
    if (it == pool.end())
        return nullptr;
    std::unique_ptr<Record> record = std::move(*it);
    pool.erase(it);
    if (&w == into)
        return record;
    if constexpr (std::is_same_v<Record, BodyRecord>)
        w.dynamics->removeRigidBody(record->body.get());
    else
        DropOwnObject(*record);
    return nullptr;
}

void PhysicsSystem::Impl::AttachCollider(Collider& c) {
    if (PhysicsAccess::Record(c))
        return;
    World* w = WorldFor(c.Object().GetScene());
    if (!w)
        return;
    std::unique_ptr<ColliderRecord> record = Unpool(PhysicsAccess::Parked(c), w);
    if (!record)
        record = std::make_unique<ColliderRecord>();
    ColliderRecord& r = *record;
    r.body = nullptr;
    r.seenMatrix = Matrix4x4::Zero();
    r.component = &c;
    r.world = w;
    r.trigger = c.isTrigger;
    r.tag.collider = &r;
    r.tag.trigger = r.trigger;
    r.tag.layer = c.Object().Layer();
    r.seenParent = c.Object().GetTransform().Parent();
    r.seenRoot = &c.Object().GetTransform().Root();
    PhysicsAccess::Record(c) = &r;
    PhysicsAccess::Sequence(c) = w->nextSequence++;
    w->colliders.push_back(std::move(record));
    joined = true;
    BodyRecord* body = OwningBody(c.Object(), nullptr);
    Rehome(r, body);
    if (body)
        RebuildBody(*body);
}

void PhysicsSystem::Impl::DetachCollider(Collider& c) {
    ColliderRecord* r = PhysicsAccess::Record(c);
    if (!r)
        return;
    World& w = *r->world;
    BodyRecord* body = r->body;
    if (body) {
        auto& list = r->trigger ? body->triggers : body->solids;
        list.erase(std::remove(list.begin(), list.end(), r), list.end());
        // The compound lets go of the shape before the shape goes.
        RebuildBody(*body);
    }
    ParkOwnObject(*r);
    r->body = nullptr;
    r->tag.body = nullptr;
    PhysicsAccess::Record(c) = nullptr;
    PhysicsAccess::Sequence(c) = 0;
    PhysicsAccess::AttachedBody(c) = nullptr;
    auto it = std::find_if(w.colliders.begin(), w.colliders.end(),
                           [r](const auto& x) { return x.get() == r; });
    w.parkedColliders.push_back(std::move(*it));
    w.colliders.erase(it);
    PhysicsAccess::Parked(c) = r;
}

void PhysicsSystem::Impl::DestroyWorld(World& w) {
    w.Release();
    auto it =
        std::find_if(worlds.begin(), worlds.end(), [&](const auto& x) { return x.get() == &w; });
    if (it == worlds.end())
        return;
    // While hooks run, the shell stays: the tracker may still be reading its pair list.
    if (stepDepth > 0)
        dying.push_back(std::move(*it));
    worlds.erase(it);
}

// ---------------------------------------------------------------------------------------
// The step

void PhysicsSystem::Impl::SyncWorld(World& w) {
    // Colliders: membership, shape, trigger flag, layer, pose.
    for (std::size_t i = 0; i < w.colliders.size(); ++i) {
        ColliderRecord& c = *w.colliders[i];
        Collider& col = *c.component;
        const SceneObject& o = col.Object();
        if (&o.GetScene() != w.scene) {
            moveColliders.push_back(&col);
            continue;
        }
        if (col.isTrigger != c.trigger) {
            retrigger.push_back(&col);
            continue;
        }
        const Transform& t = o.GetTransform();
        if (t.Parent() != c.seenParent || &t.Root() != c.seenRoot) {
            c.seenParent = t.Parent();
            c.seenRoot = &t.Root();
            if (BodyRecord* owner = OwningBody(o, nullptr); owner != c.body) {
                BodyRecord* old = c.body;
                Rehome(c, owner);
                if (old)
                    old->rebuild = true;
                continue;
            }
        }
        Vector3 position = c.position, scale = c.params.scale;
        Quaternion rotation = c.rotation;
        // Static geometry mostly stays put: its pose is worked out again only when its
        // object's matrix or its centre changed.
        const Matrix4x4& matrix = t.LocalToWorld();
        if (c.body || std::memcmp(&matrix, &c.seenMatrix, sizeof matrix) != 0 ||
            col.center != c.seenCenter) {
            c.seenMatrix = matrix;
            c.seenCenter = col.center;
            ComputePose(c, position, rotation, scale);
        }
        const ShapeParams params = ReadParams(c, scale);
        const bool shapeChanged = !(params == c.params);
        const bool moved = position != c.position || rotation != c.rotation;
        if (c.body && !c.trigger) {
            if (shapeChanged || moved)
                c.body->rebuild = true;
            continue;
        }
        const int layer = o.Layer();
        if (shapeChanged) {
            // A new shape: leave the world and come back, so no pair keeps an algorithm
            // made for the old one.
            DropOwnObject(c);
            c.tag.layer = layer;
            MakeOwnObject(c);
            continue;
        }
        if (layer != c.tag.layer) {
            c.tag.layer = layer;
            Readd(*c.object, w, false);
        }
        if (moved) {
            c.position = position;
            c.rotation = rotation;
            if (!c.body) {
                c.object->setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
                w.dynamics->updateSingleAabb(c.object.get());
            }
        }
    }

    // Bodies: settings, compounds, teleports.
    for (auto& record : w.bodies) {
        BodyRecord& b = *record;
        RigidBody& rb = *b.component;
        const SceneObject& o = rb.Object();
        if (&o.GetScene() != w.scene) {
            moveBodies.push_back(&rb);
            continue;
        }
        bool readd = false;
        if (o.Layer() != b.tag.layer) {
            b.tag.layer = o.Layer();
            readd = true;
        }
        if (rb.isKinematic != b.kinematic)
            readd = true;
        if (rb.automaticCenterOfMass != b.automaticCom)
            b.rebuild = true;
        if (b.rebuild) {
            RebuildBody(b);
        } else {
            if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.gravity ||
                gravity != b.gravityApplied || rb.constraints != b.constraints ||
                rb.sleepThreshold != b.sleepThreshold || rb.continuousCollision != b.ccd)
                ApplySettings(b);
            if (!rb.automaticCenterOfMass && rb.centerOfMass != b.com) {
                if (Finite(rb.centerOfMass))
                    ShiftCenterOfMass(b, rb.centerOfMass);
                else
                    rb.centerOfMass = b.com;
            }
        }
        if (readd)
            Readd(*b.body, w, true);
        const Transform& t = o.GetTransform();
        const Vector3 position = t.Position();
        const Quaternion rotation = t.Rotation();
        if (position != b.seenPosition || rotation != b.seenRotation) {
            b.seenPosition = position;
            b.seenRotation = rotation;
            const btTransform pose = BodyTransform(position, rotation, b.com);
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            if (!b.kinematic)
                b.body->activate(true);
            w.dynamics->updateSingleAabb(b.body.get());
        }
    }
}

void PhysicsSystem::Impl::Sync() {
    if (refilter) {
        refilter = false;
        for (auto& w : worlds) {
            for (auto& b : w->bodies)
                Readd(*b->body, *w, true);
            for (auto& c : w->colliders)
                if (c->object)
                    Readd(*c->object, *w, false);
        }
    }
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        World& w = *worlds[i];
        SyncWorld(w);
        // Bodies marked for a rebuild by their colliders' changes, then the moves the
        // walk could not make while it was walking.
        for (auto& b : w.bodies)
            if (b->rebuild)
                RebuildBody(*b);
    }
    for (Collider* c : retrigger) {
        // A collider that turns into a trigger (or back) is a new partner for everything.
        DetachCollider(*c);
        AttachCollider(*c);
    }
    for (RigidBody* b : moveBodies) {
        DetachBody(*b);
        AttachBody(*b);
    }
    for (Collider* c : moveColliders) {
        DetachCollider(*c);
        AttachCollider(*c);
    }
    retrigger.clear();
    moveBodies.clear();
    moveColliders.clear();
    joined = false;
}

void PhysicsSystem::Impl::StepWheels(float dt) {
    for (WheelCollider* w : wheels)
        if (PhysicsAccess::FindBody(*w))
            PhysicsAccess::GroundedWheels(*w->AttachedBody()) = 0;
    for (WheelCollider* w : wheels)
        PhysicsAccess::StepSuspension(*w, self);
    for (WheelCollider* w : wheels)
        PhysicsAccess::NoteOtherForces(*w, gravity);
    for (WheelCollider* w : wheels)
        PhysicsAccess::StepFriction(*w, dt);
}

void PhysicsSystem::Impl::PushBodies(World& w, float dt) {
    for (auto& record : w.bodies) {
        BodyRecord& b = *record;
        RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            const bool moveP = PhysicsAccess::HasTargetPosition(rb);
            const bool moveR = PhysicsAccess::HasTargetRotation(rb);
            if (moveP || moveR) {
                // Only the current transform moves: Bullet derives the kinematic velocity
                // from the interpolation transform left where it was.
                body.setWorldTransform(BodyTransform(
                    moveP ? PhysicsAccess::TargetPosition(rb) : b.seenPosition,
                    moveR ? PhysicsAccess::TargetRotation(rb) : b.seenRotation, b.com));
            }
            PhysicsAccess::StepVelocity(rb) = PhysicsAccess::Velocity(rb);
            b.wasActive = true;
            PlaceTriggers(b);
            continue;
        }
        // Targets are for kinematic bodies only; one left from before a switch is dropped.
        PhysicsAccess::HasTargetPosition(rb) = PhysicsAccess::HasTargetRotation(rb) = false;
        if (PhysicsAccess::SleepRequested(rb)) {
            PhysicsAccess::SleepRequested(rb) = false;
            PhysicsAccess::Velocity(rb) = PhysicsAccess::AngularVelocity(rb) = Vector3{};
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(ISLAND_SLEEPING);
        }
        const bool pending = PhysicsAccess::HasPending(rb) || PhysicsAccess::WakeRequested(rb);
        PhysicsAccess::WakeRequested(rb) = false;
        if (pending) {
            // A body that never sleeps goes back to never sleeping once woken.
            if (b.sleepThreshold <= 0.0f)
                body.forceActivationState(DISABLE_DEACTIVATION);
            else
                body.activate(true);
        }
        b.wasActive = body.isActive();
        if (!b.wasActive) {
            PhysicsAccess::StepVelocity(rb) = Vector3{};
            PlaceTriggers(b);
            continue;
        }
        PhysicsAccess::Integrate(rb, dt);
        body.setLinearVelocity(ToBt(PhysicsAccess::Velocity(rb)));
        body.setAngularVelocity(ToBt(PhysicsAccess::AngularVelocity(rb)));
        PhysicsAccess::StepVelocity(rb) = PhysicsAccess::Velocity(rb);
        PhysicsAccess::Sleeping(rb) = false;
        PlaceTriggers(b);
    }
}

void PhysicsSystem::Impl::PullBodies(World& w) {
    for (auto& record : w.bodies) {
        BodyRecord& b = *record;
        RigidBody& rb = *b.component;
        btRigidBody& body = *b.body;
        Transform& t = rb.Object().GetTransform();
        if (b.kinematic) {
            const bool moveP = PhysicsAccess::HasTargetPosition(rb);
            const bool moveR = PhysicsAccess::HasTargetRotation(rb);
            if (moveP || moveR) {
                t.SetPositionAndRotation(moveP ? PhysicsAccess::TargetPosition(rb) : b.seenPosition,
                                         moveR ? PhysicsAccess::TargetRotation(rb)
                                               : b.seenRotation);
                PhysicsAccess::HasTargetPosition(rb) = PhysicsAccess::HasTargetRotation(rb) = false;
                b.seenPosition = t.Position();
                b.seenRotation = t.Rotation();
            }
            PhysicsAccess::Velocity(rb) = FromBt(body.getLinearVelocity());
            PhysicsAccess::AngularVelocity(rb) = FromBt(body.getAngularVelocity());
            continue;
        }
        const bool asleep = body.getActivationState() == ISLAND_SLEEPING;
        PhysicsAccess::Sleeping(rb) = asleep;
        if (!b.wasActive)
            continue;
        const btTransform& pose = body.getWorldTransform();
        const btVector3 w3 = body.getAngularVelocity();
        // A body that did not turn keeps its rotation exactly (a round trip through
        // Bullet's matrix would make it drift).
        const Quaternion rotation = w3.isZero() ? b.seenRotation : FromBt(pose.getRotation());
        const Vector3 position = FromBt(pose.getOrigin()) - rotation * b.com;
        if (position != b.seenPosition || rotation != b.seenRotation) {
            t.SetPositionAndRotation(position, rotation);
            b.seenPosition = t.Position();
            b.seenRotation = t.Rotation();
        }
        PhysicsAccess::Velocity(rb) = FromBt(body.getLinearVelocity());
        PhysicsAccess::AngularVelocity(rb) = FromBt(w3);
    }
}

void PhysicsSystem::Impl::CollectContacts(World& w) {
    tracker.Clear();
    const int count = w.dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0)
            continue;
        const ObjectTag* t0 = TagOf(m->getBody0());
        const ObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1)
            continue;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            ColliderRecord* c0 = ColliderAt(*t0, p.m_index0);
            ColliderRecord* c1 = ColliderAt(*t1, p.m_index1);
            if (!c0 || !c1)
                continue;
            const bool trigger = c0->trigger || c1->trigger;
            // A trigger reports overlap, not nearness.
            if (trigger && p.getDistance() >= 0)
                continue;
            detail::RawContact raw;
            raw.a = c0->component;
            raw.b = c1->component;
            raw.point = FromBt(p.getPositionWorldOnB());
            raw.normal = FromBt(p.m_normalWorldOnB);
            raw.separation = p.getDistance();
            raw.impulse = trigger ? 0.0f : p.getAppliedImpulse();
            raw.trigger = trigger;
            tracker.Add(raw);
        }
    }
}

void PhysicsSystem::Impl::FixedStep(float dt) {
    ++stepDepth;
    // Worlds whose scene went without an unload (only the engine's own teardown does that).
    for (std::size_t i = worlds.size(); i-- > 0;) {
        bool live = false;
        for (std::size_t s = 0; s < engine.SceneCount() && !live; ++s)
            live = &engine.SceneAt(s) == worlds[i]->scene;
        if (!live)
            DestroyWorld(*worlds[i]);
    }
    Sync();
    StepWheels(dt);
    for (auto& w : worlds) {
        PushBodies(*w, dt);
        TouchParked(*w);
    }
    for (auto& w : worlds)
        w->dynamics->stepSimulation(dt, 0, dt);
    for (auto& w : worlds)
        PullBodies(*w);
    // Hooks may unload scenes and so end worlds: walk a copy, skipping the ones gone.
    stepWorlds.clear();
    for (auto& w : worlds)
        stepWorlds.push_back(w.get());
    for (World* w : stepWorlds) {
        if (!w->alive)
            continue;
        CollectContacts(*w);
        tracker.Deliver(w->pairs);
    }
    if (--stepDepth == 0)
        dying.clear();
}

// ---------------------------------------------------------------------------------------
// Queries

bool PhysicsSystem::Impl::RayTest(World& w, const Vector3& origin, const Vector3& direction,
                                  float maxDistance, const QueryFilter& filter,
                                  RaycastHit& hit) const {
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, 1e6f);
    if (dir == Vector3{} || !(length > 0.0f))
        return false;
    RayProbe probe(filter, ToBt(origin), ToBt(dir), length);
    w.broadphase->rayTest(probe.from, probe.from + probe.dir * length, probe);
    if (!probe.collider)
        return false;
    ColliderRecord& c = *probe.collider;
    hit.point = FromBt(probe.from + probe.dir * probe.best);
    hit.normal = FromBt(probe.normal);
    hit.distance = probe.best;
    hit.collider = c.component;
    hit.rigidbody = c.body ? c.body->component : nullptr;
    hit.object = &c.component->Object();
    return true;
}

namespace {

bool CheckQuery(const char* query, const Vector3& origin, const Vector3& direction,
                float distance) {
    if (Finite(origin) && Finite(direction) && !std::isnan(distance) &&
        direction.SqrMagnitude() > 0.0f)
        return true;
    log::Error("{}: origin ({}, {}, {}), direction ({}, {}, {}) and distance {} must be finite "
               "with a direction that is not zero; no hit",
               query, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z,
               distance);
    return false;
}

} // namespace

PhysicsSystem::PhysicsSystem(Engine& engine)
    : impl_(std::make_unique<Impl>(engine, *this)) {
    // Scene files name these classes; a class is known by name once registered.
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<SphereCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<MeshCollider>();
    ComponentRegistry::Register<WheelCollider>();
    engine.AddSystem(*this);
    engine.SetService<PhysicsSystem>(this);
    // What is alive already joins now: bodies first, so colliders find them.
    std::vector<RigidBody*> bodies;
    engine.FindComponents<RigidBody>(bodies);
    for (RigidBody* b : bodies)
        if (b->IsLive())
            impl_->AttachBody(*b);
    std::vector<Collider*> colliders;
    engine.FindComponents<Collider>(colliders);
    for (Collider* c : colliders)
        if (c->IsLive())
            impl_->AttachCollider(*c);
    std::vector<WheelCollider*> wheels;
    engine.FindComponents<WheelCollider>(wheels);
    for (WheelCollider* w : wheels)
        if (w->IsLive())
            PhysicsAccess::Attach(*this, *w);
}

PhysicsSystem::~PhysicsSystem() {
    Engine& engine = impl_->engine;
    engine.RemoveSystem(*this);
    if (engine.GetService<PhysicsSystem>() == this)
        engine.SetService<PhysicsSystem>(nullptr);
    for (auto& w : impl_->worlds)
        w->Release();
    impl_->worlds.clear();
    impl_->dying.clear();
    while (!impl_->wheels.empty())
        PhysicsAccess::Detach(*this, *impl_->wheels.back());
}

PhysicsSystem* PhysicsSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->GetService<PhysicsSystem>() : nullptr;
}

Engine& PhysicsSystem::GetEngine() const {
    return impl_->engine;
}

Vector3 PhysicsSystem::Gravity() const {
    return impl_->gravity;
}

void PhysicsSystem::SetGravity(const Vector3& gravity) {
    if (!Finite(gravity)) {
        log::Error("PhysicsSystem: gravity ({}, {}, {}) is not finite; keeping ({}, {}, {})",
                   gravity.x, gravity.y, gravity.z, impl_->gravity.x, impl_->gravity.y,
                   impl_->gravity.z);
        return;
    }
    impl_->gravity = gravity;
}

void PhysicsSystem::SetLayersPassThrough(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        log::Error("SetLayersPassThrough: layers {} and {} must be 0 to 31", a, b);
        return;
    }
    auto set = [&](int x, int y) {
        std::uint32_t& mask = impl_->collide[static_cast<std::size_t>(x)];
        mask = ignore ? mask & ~(1u << y) : mask | (1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->refilter = true;
}

bool PhysicsSystem::LayersPassThrough(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32)
        return false;
    return (impl_->collide[static_cast<std::size_t>(a)] & (1u << b)) == 0;
}

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                            float maxDistance, LayerMask mask, QueryTriggers triggers) const {
    if (!CheckQuery("Raycast", origin, direction, maxDistance))
        return false;
    World* w = impl_->QueryWorld();
    if (!w)
        return false;
    QueryFilter filter{mask.bits, triggers == QueryTriggers::Collide, nullptr};
    return impl_->RayTest(*w, origin, direction, maxDistance, filter, hit);
}

std::size_t PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction,
                                      std::vector<RaycastHit>& hits, float maxDistance,
                                      LayerMask mask, QueryTriggers triggers) const {
    hits.clear();
    if (!CheckQuery("RaycastAll", origin, direction, maxDistance))
        return 0;
    World* w = impl_->QueryWorld();
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, 1e6f);
    if (!w || !(length > 0.0f))
        return 0;
    RayProbe probe({mask.bits, triggers == QueryTriggers::Collide, nullptr}, ToBt(origin),
                   ToBt(dir), length);
    probe.all = &hits;
    w->broadphase->rayTest(probe.from, probe.from + probe.dir * length, probe);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) {
        if (x.distance != y.distance)
            return x.distance < y.distance;
        return PhysicsAccess::Sequence(*x.collider) < PhysicsAccess::Sequence(*y.collider);
    });
    return hits.size();
}

bool PhysicsSystem::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                               RaycastHit& hit, float maxDistance, LayerMask mask,
                               QueryTriggers triggers) const {
    if (!CheckQuery("SphereCast", origin, direction, maxDistance))
        return false;
    if (!(Finite(radius) && radius > 0.0f)) {
        log::Error("SphereCast: radius {} must be above 0; no hit", radius);
        return false;
    }
    World* w = impl_->QueryWorld();
    const Vector3 dir = direction.Normalized();
    const float length = std::min(maxDistance, 1e6f);
    if (!w || !(length > 0.0f))
        return false;
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = {mask.bits, triggers == QueryTriggers::Collide, nullptr};
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    w->dynamics->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit())
        return false;
    return FillHit(cb.object, cb.child, cb.point, cb.normal, cb.m_closestHitFraction * length, hit);
}

std::size_t PhysicsSystem::OverlapSphere(const Vector3& center, float radius,
                                         std::vector<Collider*>& results, LayerMask mask,
                                         QueryTriggers triggers) const {
    results.clear();
    if (!Finite(center) || !(Finite(radius) && radius >= 0.0f)) {
        log::Error("OverlapSphere: centre ({}, {}, {}) and radius {} must be finite, the radius "
                   "not negative; nothing found",
                   center.x, center.y, center.z, radius);
        return 0;
    }
    World* w = impl_->QueryWorld();
    if (!w)
        return 0;
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps cb;
    cb.filter = {mask.bits, triggers == QueryTriggers::Collide, nullptr};
    cb.probe = &probe;
    cb.results = &results;
    w->dynamics->contactTest(&probe, cb);
    std::sort(results.begin(), results.end(), [](const Collider* x, const Collider* y) {
        return PhysicsAccess::Sequence(*x) < PhysicsAccess::Sequence(*y);
    });
    return results.size();
}

void PhysicsSystem::SyncTransforms() {
    impl_->Sync();
}

std::size_t PhysicsSystem::WorldCount() const {
    return impl_->worlds.size();
}

void PhysicsSystem::FixedStep(float stepSeconds) {
    impl_->FixedStep(stepSeconds);
}

void PhysicsSystem::SceneUnloading(Scene& scene) {
    World* w = impl_->FindWorld(scene);
    if (!w)
        return;
    // Objects moved to another scene (kept across scenes) take their physics with them.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    for (auto& b : w->bodies)
        if (&b->component->Object().GetScene() != &scene)
            bodies.push_back(b->component);
    for (auto& c : w->colliders)
        if (&c->component->Object().GetScene() != &scene)
            colliders.push_back(c->component);
    impl_->DestroyWorld(*w);
    for (RigidBody* b : bodies)
        impl_->AttachBody(*b);
    for (Collider* c : colliders)
        impl_->AttachCollider(*c);
}

// ---------------------------------------------------------------------------------------
// The components' way in

namespace detail {

void PhysicsAccess::Attach(PhysicsSystem& physics, RigidBody& body) {
    physics.impl_->AttachBody(body);
}
void PhysicsAccess::Detach(PhysicsSystem& physics, RigidBody& body) {
    physics.impl_->DetachBody(body);
}
void PhysicsAccess::Forget(PhysicsSystem& physics, RigidBody& body) {
    physics.impl_->ForgetBody(body);
}
void PhysicsAccess::Forget(PhysicsSystem& physics, Collider& collider) {
    physics.impl_->ForgetCollider(collider);
}
void PhysicsAccess::Attach(PhysicsSystem& physics, Collider& collider) {
    physics.impl_->AttachCollider(collider);
}
void PhysicsAccess::Detach(PhysicsSystem& physics, Collider& collider) {
    physics.impl_->DetachCollider(collider);
}
void PhysicsAccess::Attach(PhysicsSystem& physics, WheelCollider& wheel) {
    auto& list = physics.impl_->wheels;
    if (std::find(list.begin(), list.end(), &wheel) == list.end())
        list.push_back(&wheel);
    wheel.registered_ = true;
}
void PhysicsAccess::Detach(PhysicsSystem& physics, WheelCollider& wheel) {
    auto& list = physics.impl_->wheels;
    list.erase(std::remove(list.begin(), list.end(), &wheel), list.end());
    wheel.registered_ = false;
}

Bounds PhysicsAccess::WorldBounds(const PhysicsSystem&, const Collider& collider) {
    const ColliderRecord* c = collider.record_;
    btVector3 lo, hi;
    if (c->object && !c->tag.parked) {
        c->shape->getAabb(c->object->getWorldTransform(), lo, hi);
    } else {
        const BodyRecord& b = *c->body;
        c->shape->getAabb(b.body->getWorldTransform() * ChildTransform(*c, b.com), lo, hi);
    }
    return Bounds::FromMinMax(FromBt(lo), FromBt(hi));
}

bool PhysicsAccess::WheelRay(const PhysicsSystem& physics, const WheelCollider& wheel,
                             const RigidBody& body, const Vector3& origin, const Vector3& direction,
                             float length, RaycastHit& hit) {
    const BodyRecord* b = body.record_;
    if (!b)
        return false;
    const int layer = wheel.Object().Layer();
    QueryFilter filter{physics.impl_->collide[static_cast<std::size_t>(layer)], false, b};
    return physics.impl_->RayTest(*b->world, origin, direction, length, filter, hit);
}

} // namespace detail

} // namespace engine
