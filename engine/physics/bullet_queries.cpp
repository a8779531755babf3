// Queries of the Bullet back end: rays (also the wheels' own), sphere casts, overlaps
// and a collider's world bounds. Candidates come from Bullet's broadphase; boxes, spheres
// and static meshes are tested here, other shapes by Bullet.

#include "engine/core/log.hpp"
#include "engine/physics/bullet_internal.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Shared gate of the rays, sphere casts and overlaps. The layer picks one bit of the mask, so
// layer 3 passes a mask of 0b1000 and fails 0b0111. Layers must stay within 0 to 31, as a wider
// shift of a 32-bit value is undefined.
bool Accept(const QueryFilter& f, const ObjectTag* t) {
    // The ignored body is compared only when one is given; otherwise a null `ignore` would match
    // every collider that has no body and hide it from queries.
    if (!t || t->parked || (f.ignore && t->body == f.ignore) || (t->trigger && !f.triggers))
        return false;
    return (f.mask & (1u << t->layer)) != 0;
}

// Turns what Bullet reports for a sphere cast, an object and a child index, into the engine's hit.
// `hit` is written only after both lookups succeed, so a false return leaves the caller's value as
// it was.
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

// Bullet puts the child index of a compound into the triangle index field, which is how a hit on a
// body leads back to one collider. Without shape info the result is -1, meaning no child.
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

    // Bullet's broadphase reads the inverse direction, the signs and the maximum distance from
    // this object, so they must be filled before rayTest. A zero component gets a huge inverse in
    // place of a division by zero: direction (0, 0, -1) gives inverses (large, large, -1) and
    // signs (0, 0, 1).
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

    // Called by the broadphase for the proxies whose boxes the ray may cross, in no order to rely
    // on. Returning true keeps the search going, after a rejected candidate as well as after a
    // hit.
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectTag* tag = TagOf(object);
        if (!Accept(filter, tag))
            return true;
        // A tag with a collider means the object stands for that collider alone. Otherwise it
        // stands for a body, and `tag->body` must be set.
        if (tag->collider) {
            Test(*tag->collider, *object, object->getWorldTransform());
        } else {
            const BodyRecord& b = *tag->body;
            // Solids are tested one by one, each at its own pose, so the collider that was hit is
            // known directly. Child poses are relative to the centre of mass because that is where
            // the body's Bullet transform sits.
            for (ColliderRecord* c : b.solids)
                Test(*c, *object, object->getWorldTransform() * ChildTransform(*c, b.com));
        }
        // The range shrinks only in nearest-hit mode; RaycastAll needs the full length for every
        // collider.
        if (!all)
            m_lambda_max = best; // nothing beyond the nearest hit matters
        return true;
    }

    void Test(ColliderRecord& c, const btCollisionObject& owner, const btTransform& pose) {
        if (c.empty)
            return;
        // Starting from `best` means a new hit must be nearer than the one held, so it can simply
        // replace it. In RaycastAll each collider starts from the full length and adds at most one
        // entry.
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
        // The ray is moved into the shape's frame instead of moving the shape. The pose only turns
        // and shifts, since scale is already in the shape, so `d` stays a unit vector and
        // distances along it are world distances.
        const btTransform inverse = pose.inverse();
        const btVector3 o = inverse(from);
        const btVector3 d = inverse.getBasis() * dir;
        switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Slab test: the ray is inside the box while it is between both faces on all three
            // axes, from the latest entry to the earliest exit. From (-5, 0, 0) along +x with half
            // extents of 1, x gives entry 4 and exit 6, so the hit is at 4 with normal (-1, 0, 0).
            float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
            int axis = 0;
            for (int a = 0; a < 3; ++a) {
                // A ray parallel to this pair of faces either stays between them, and the axis
                // sets no limit, or can never enter. Handling it here also avoids dividing by
                // zero.
                if (d[a] == 0.0f) {
                    if (o[a] < -h[a] || o[a] > h[a])
                        return false;
                    continue;
                }
                float t0 = (-h[a] - o[a]) / d[a];
                float t1 = (h[a] - o[a]) / d[a];
                if (t0 > t1)
                    std::swap(t0, t1);
                // The axis entered last is the face that is really hit, so it is remembered for
                // the normal.
                if (t0 > tmin) {
                    tmin = t0;
                    axis = a;
                }
                tmax = std::min(tmax, t1);
            }
            // Three misses: the slabs do not overlap, the entry is at or behind the origin (the
            // ray starts inside or has passed the box), or the hit is no nearer than the limit.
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
            // Solves t² + 2bt + cc = 0, with no leading factor because `d` is a unit vector. From
            // (0, 0, -5) along +z with radius 1: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
            const float b = o.dot(d);
            const float cc = o.dot(o) - r * r;
            const float disc = b * b - cc;
            // `cc` at or below zero means the origin is inside or on the sphere; a negative `disc`
            // means the line passes beside it. This must come before the square root.
            if (cc <= 0.0f || disc < 0.0f)
                return false;
            const float t = -b - std::sqrt(disc);
            if (t <= 0.0f || t >= limit)
                return false;
            limit = t;
            // The hit point lies one radius from the centre, so dividing by `r` already gives a
            // unit normal.
            n = pose.getBasis() * ((o + d * t) / r);
            return true;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            // Static meshes go through their own triangle tree. Convex hulls have another Bullet
            // type and take the general path below.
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
        // Bullet measures along the whole ray as a fraction from 0 to 1. Seeding it with the
        // current limit lets Bullet drop farther hits: with length 100 and a best hit at 25 it
        // starts from 0.25.
        single.m_closestHitFraction = limit / length;
        const btTransform fromT(btQuaternion::getIdentity(), from);
        const btTransform toT(btQuaternion::getIdentity(), from + dir * length);
        // The wrapper places the shape at `pose` while still naming the owner as its object, so a
        // body's collider is tested where it really is and not at the body's origin.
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

// Keeps the nearest hit of a sphere cast. Bullet reports a hit only when it is closer than
// m_closestHitFraction, so each report may overwrite the last one, and the returned fraction
// narrows the rest of the sweep.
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

// Collects the colliders that touch the probe. One pair can report several contact points, so a
// collider is added only if it is not in the list yet.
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
        // Bullet also reports points that are merely close, with a positive gap. Only touching or
        // penetrating ones count as an overlap.
        if (point.getDistance() > 0)
            return 0;
        // The probe can arrive on either side of the pair. The tag and the child index must both
        // come from the other side, or the wrong collider would be looked up.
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

// Common check of the public casts, with `query` naming the caller in the log. An infinite
// distance passes on purpose, since the casts cap it later; NaN does not.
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

// Nearest hit along a ray, shared by Raycast and WheelRay. `hit` is written only when the result
// is true.
bool PhysicsSystem::Impl::RayTest(World& w, const Vector3& origin, const Vector3& direction,
                                  float maxDistance, const QueryFilter& filter,
                                  RaycastHit& hit) const {
    const Vector3 dir = direction.Normalized();
    // The cap turns an infinite distance into a finite end point. A NaN distance comes through
    // std::min unchanged and is then refused by the negated comparison below, as are zero and
    // negative lengths.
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
    // Cleared before the checks, so a refused query never leaves hits of an earlier call in the
    // list.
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
    // Must be set before rayTest, as it switches the probe from nearest hit to all hits.
    probe.all = &hits;
    w->broadphase->rayTest(probe.from, probe.from + probe.dir * length, probe);
    // The broadphase visits colliders in its own order. Equal distances are settled by the
    // sequence number so the result does not depend on that order.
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
    // Both ends have the identity rotation, so the sphere only slides along the line.
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    w->dynamics->convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit())
        return false;
    // The distance is how far the sphere's centre travels before contact, not the distance to the
    // contact point: a sphere of radius 1 sent straight at a wall 10 away reports about 9.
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
    // A radius of zero is allowed and acts as a tiny sphere of kMinExtent.
    btSphereShape sphere(std::max(radius, kMinExtent));
    // The probe lives only for this call and is not added to the world; the callback needs its
    // address to tell which side of a pair it is.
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

namespace detail {

// A collider with an object of its own that is not parked is measured at that object's pose. In
// other cases the pose is built from the body, so the collider must then have one.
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
    // The wheel's layer selects a row of the collision table, which serves as the mask: the wheel
    // rests on what its layer collides with. Triggers are left out, and the wheel's own body is
    // ignored so the ray may start inside it.
    QueryFilter filter{physics.impl_->collide[static_cast<std::size_t>(layer)], false, b};
    return physics.impl_->RayTest(*b->world, origin, direction, length, filter, hit);
}

} // namespace detail

} // namespace engine
