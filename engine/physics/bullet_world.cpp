// The physics back end on Bullet: the world of each scene, which bodies and colliders are
// in it (and the parked ones kept for pooled objects), and the system's own calls. The
// fixed step is in bullet_step.cpp, shapes and mass in bullet_shapes.cpp, queries in
// bullet_queries.cpp and the ray tree of static meshes in bullet_triangle_tree.cpp; all
// of them share bullet_internal.hpp.

#include "engine/core/log.hpp"
#include "engine/physics/bullet_internal.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

namespace {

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

} // namespace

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
    broadphase = std::make_unique<PooledBroadphase>();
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
        if (c->object && c->object->getBroadphaseHandle())
            dynamics->removeCollisionObject(c->object.get());
        PhysicsAccess::Record(*c->component) = nullptr;
        PhysicsAccess::Sequence(*c->component) = 0;
        PhysicsAccess::AttachedBody(*c->component) = nullptr;
    }
    for (auto& b : bodies) {
        dynamics->removeRigidBody(b->body.get());
        PhysicsAccess::Record(*b->component) = nullptr;
    }
    // Parked records are out of the world already.
    for (auto& c : parkedColliders)
        PhysicsAccess::Parked(*c->component) = nullptr;
    for (auto& b : parkedBodies)
        PhysicsAccess::Parked(*b->component) = nullptr;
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

} // namespace detail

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
    // A parked object comes back as it is, with its shape when that did not change.
    if (!c.object) {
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
    Unpark(*c.object, c.tag, *c.world);
    // Static geometry takes no part in the step unless something awake touches it.
    c.object->forceActivationState(c.body ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void PhysicsSystem::Impl::DropOwnObject(ColliderRecord& c) {
    if (!c.object)
        return;
    if (c.object->getBroadphaseHandle()) // a parked one is out of the world already
        c.world->dynamics->removeCollisionObject(c.object.get());
    c.object.reset();
    c.tag.parked = false;
}

void PhysicsSystem::Impl::ParkOwnObject(ColliderRecord& c) {
    if (c.object && !c.tag.parked)
        Park(*c.object, c.tag, *c.world);
}

// A parked object leaves the world, so that neither Bullet's step nor ours visits it; its
// pairs and its proxy go back to the broadphase's pools.
void PhysicsSystem::Impl::Park(btCollisionObject& o, ObjectTag& tag, World& w) {
    tag.parked = true;
    if (o.getBroadphaseHandle())
        w.dynamics->removeCollisionObject(&o); // a rigid body leaves the bodies' list too
}

// Joins the world (a parked or a new object): a new proxy from the pool, which looks for
// its pairs at the next step.
void PhysicsSystem::Impl::Unpark(btCollisionObject& o, ObjectTag& tag, World& w) {
    tag.parked = false;
    if (!o.getBroadphaseHandle()) {
        if (btRigidBody* body = btRigidBody::upcast(&o))
            w.dynamics->addRigidBody(body);
        else
            w.dynamics->addCollisionObject(&o);
    }
    w.dynamics->updateSingleAabb(&o);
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
    // Joins with its settings applied: Bullet files a kinematic body apart as it joins.
    Unpark(*b.body, b.tag, *w);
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

// Takes a parked record out of its world's pool: kept when that world is `into`, otherwise
// freed (its Bullet objects are out of the world already) and null is returned.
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
    if constexpr (std::is_same_v<Record, ColliderRecord>)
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
// The system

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
} // namespace detail

} // namespace engine
