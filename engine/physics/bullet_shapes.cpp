// Shapes and poses in the Bullet back end: a collider's shape from its component, a
// body's compound, centre of mass and inertia, and the triggers that ride on a body.

#include "engine/core/log.hpp"
#include "engine/physics/bullet_internal.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Collision margin of convex hulls. Bullet lets contacts begin this far outside the hull's points,
// so it is kept well below the library's default of 0.04.
constexpr float kHullMargin = 0.01f;

// Works per component. Mirrored objects have negative scales, and shapes need positive sizes.
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

} // namespace

// Gives the pose and scale a collider's shape is built with: in world space without a body, in the
// body's unscaled frame with one.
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
    // Walks from the collider's object up to the body's, which is not included; a collider on the
    // body's own object skips the loop. Each level scales, turns, then shifts: centre (1, 0, 0)
    // under a child with scale 2 at (0, 3, 0) becomes (2, 3, 0).
    for (const SceneObject* at = &o; at && at != &bodyObject; at = at->GetTransform().Parent()) {
        const Transform& lt = at->GetTransform();
        p = lt.LocalPosition() + lt.LocalRotation() * Vector3::Scale(lt.LocalScale(), p);
        r = lt.LocalRotation() * r;
        s = Vector3::Scale(s, lt.LocalScale());
    }
    // The body's Bullet transform holds only position and rotation, so its world scale has to go
    // into the offset and the size here. A body scale of 2 turns an offset of (2, 3, 0) into (4,
    // 6, 0).
    const Vector3 bodyScale = bodyObject.GetTransform().LossyScale();
    position = Vector3::Scale(bodyScale, p);
    // Products of several rotations drift from unit length.
    rotation = r.Normalized();
    scale = Abs(Vector3::Scale(s, bodyScale));
}

// Takes a snapshot of what a shape depends on. RebuildBody compares it with the stored one to
// decide on a rebuild, so a new property that affects a shape has to be read here too.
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
        // A collider on a body becomes a hull even when the component asks for triangles;
        // BuildShape logs that case.
        p.hull = mesh.convex || c.body != nullptr;
        // The revision and the counts stand for the mesh's contents, which saves comparing every
        // vertex.
        p.meshRevision = mesh.Revision();
        p.meshVertices = mesh.Vertices().size();
        p.meshIndices = mesh.Indices().size();
        break;
    }
    }
    return p;
}

// Makes the Bullet shape and sets the volume, the empty flag and the stored parameters. The old
// shape is destroyed at the end, so no Bullet object may still use it; RebuildBody empties the
// compound first for this reason.
void PhysicsSystem::Impl::BuildShape(ColliderRecord& c, const ShapeParams& params) {
    const Collider& col = *c.component;
    const char* owner = col.Object().Name().c_str();
    // Zero is accepted, because the callers raise the result to a minimum afterwards. Negative,
    // infinite and NaN values give the fallback.
    auto positive = [&](float value, float fallback, const char* what) {
        if (Finite(value) && value >= 0.0f)
            return value;
        log::Error("{} on \"{}\": {} {} is not a size; using {}", col.Type().Name(), owner, what,
                   value, fallback);
        return fallback;
    };
    const Vector3 s = params.scale;
    // A sphere cannot be stretched, so the largest axis decides: scale (1, 3, 2) triples the
    // radius.
    const float maxScale = std::max({s.x, s.y, s.z});
    std::unique_ptr<btCollisionShape> shape;
    c.empty = false;
    switch (params.kind) {
    case ColliderShape::Box: {
        Vector3 size = params.size;
        if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
            log::Error("{} on \"{}\": size ({}, {}, {}) is not a size; using its magnitude",
                       col.Type().Name(), owner, size.x, size.y, size.z);
            // A negative size keeps its magnitude; one with an infinite or NaN part has none to
            // keep and becomes a unit cube.
            size = Finite(size) ? Abs(size) : Vector3{1, 1, 1};
        }
        // Bullet takes half sizes. The floor gives flat boxes some thickness: size (2, 0, 4) at
        // scale 1 becomes half extents (1, kMinExtent, 2).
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
        // The two axes across the capsule; the modulo wraps around, so for axis 1 they are z and
        // x. The larger one scales the radius, keeping the section round.
        const float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(positive(params.radius, 0.5f, "radius") * radial, kMinExtent);
        // The height includes both caps, while Bullet wants only the cylinder between them. Radius
        // 0.5 and height 2 leave a cylinder of 1; a height below the diameter is raised to it,
        // leaving a plain sphere.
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
            // Leaving the switch without a shape leads to the empty shape below.
            if (vertices.empty())
                break;
            auto hull = std::make_unique<btConvexHullShape>();
            Vector3 lo = Vector3::Scale(vertices.front(), s), hi = lo;
            for (const Vector3& v : vertices) {
                const Vector3 p = Vector3::Scale(v, s);
                // The false flag puts off updating the hull's bounds, which recalcLocalAabb then
                // does once for all points.
                hull->addPoint(ToBt(p), false);
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            hull->recalcLocalAabb();
            hull->setMargin(kHullMargin);
            const Vector3 e = Vector3::Max(hi - lo, Vector3{kMinExtent, kMinExtent, kMinExtent});
            // The volume of the box around the points, not of the hull itself. It serves as the
            // collider's weight in the body's centre of mass and inertia.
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
        // One or two indices left over at the end are ignored: 7 indices give 2 triangles. Writing
        // the test as `i + 2 < size` also keeps the unsigned arithmetic from wrapping on short
        // lists.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
                indices[i + 2] >= vertices.size()) {
                // One bad index drops its whole triangle, while the rest of the mesh still
                // collides.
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
        // Bullet keeps pointers to these arrays and does not copy them. The record therefore owns
        // the vertices, the indices and this interface, and they must not change or move while the
        // shape is in use.
        c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(),
            static_cast<int>(3 * sizeof(int)), static_cast<int>(c.meshVertices.size() / 3),
            c.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
        // A second tree over the same triangles, used by the engine's own ray test.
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
    // Stored as read, with bad values included, so an unchanged bad value does not cause another
    // rebuild and log message.
    c.params = params;
    c.shape = std::move(shape);
}

// Copies the component's settings to the Bullet body. It reads the unit inertia and the body's
// current collision shape, so RebuildBody calls it only after setting both.
void PhysicsSystem::Impl::ApplySettings(BodyRecord& b) {
    RigidBody& rb = *b.component;
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    if (!(Finite(mass) && mass > 0.0f)) {
        // Logged once and again only after a valid mass has been seen in between. Meanwhile the
        // last good mass stays in use, or 1 if there was none.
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
    // Bullet runs its contact-added callback only for objects that carry this flag.
    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        // Bullet takes zero mass as immovable by forces, as a body moved from outside has to be.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // The inertia is stored per kilogram, so a new mass needs only this product and no work on
        // the shapes.
        body.setMassProps(mass, ToBt(unit * mass));
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Leaving DISABLE_DEACTIVATION needs the forced call, since Bullet's plain setter refuses
        // to. Other states are left alone, so changing a setting here does not wake a sleeping
        // body.
        if (b.sleepThreshold <= 0.0f)
            body.forceActivationState(DISABLE_DEACTIVATION);
        else if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        body.setSleepingThresholds(std::max(b.sleepThreshold, 0.0f),
                                   std::max(b.sleepThreshold, 0.0f));
    }
    // Has to follow setMassProps: Bullet stores gravity as a force, using the mass it has at that
    // moment.
    body.setGravity(b.gravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    // Bullet multiplies motion by these factors, 1 for free and 0 for locked. FreezePositionY
    // alone gives a linear factor of (1, 0, 1).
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
    // Bullet sweeps a small sphere when a step moves the body farther than the threshold. Both
    // follow the thinnest side: 0.2 gives a threshold of 0.1 and a radius of 0.08, which fits
    // inside the body.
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

// Brings a body in line with its components: shapes, centre of mass, inertia, settings and pose,
// in that order because each step uses the one before.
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
        // A collider that only moved keeps its shape; its new pose takes effect through the child
        // transform.
        if (!c->shape || !(params == c->params))
            BuildShape(*c, params);
        if (c->empty)
            continue;
        // Each solid weighs in by volume: volumes 1 at x = 0 and 3 at x = 4 put the centroid at x
        // = 3.
        total += c->volume;
        centroid += c->position * c->volume;
    }
    centroid = total > 0.0f ? centroid / total : Vector3{};
    Vector3 com = centroid;
    // A centre set by hand is used only when finite; otherwise the centroid stands in.
    if (!rb.automaticCenterOfMass && Finite(rb.centerOfMass))
        com = rb.centerOfMass;
    b.automaticCom = rb.automaticCenterOfMass;
    b.com = com;
    // Written back so that reading the component gives the centre in use.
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
        // Empty solids are added too, which keeps child i equal to solid i. ShiftCenterOfMass
        // relies on that match.
        if (!direct)
            b.compound->addChildShape(ChildTransform(*c, com), c->shape.get());
        if (c->empty || total <= 0.0f)
            continue;
        const float share = c->volume / total;
        btVector3 principal(0, 0, 0);
        // Passing the share as the mass gives this solid's part of the moments for a body of one
        // kilogram.
        c->shape->calculateLocalInertia(share, principal);
        const Vector3 axes[3] = {c->rotation * Vector3::Right(), c->rotation * Vector3::Up(),
                                 c->rotation * Vector3::Forward()};
        // Turns the shape's moments onto the body's axes by squared components. Moments (1, 2, 3)
        // on a solid turned 90 degrees about z count as (2, 1, 3).
        for (int k = 0; k < 3; ++k) {
            const float i = principal[k];
            unit.x += axes[k].x * axes[k].x * i;
            unit.y += axes[k].y * axes[k].y * i;
            unit.z += axes[k].z * axes[k].z * i;
        }
        // Parallel axis rule: a solid away from the centroid adds its share times the squared
        // distance from each axis. A share of 0.5 at (2, 0, 0) adds (0, 2, 2).
        const Vector3 d = c->position - centroid;
        unit +=
            Vector3{d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y} * share;
    }
    if (total <= 0.0f)
        unit = {0.1f, 0.1f, 0.1f}; // a half-metre ball
    // Bullet reads a zero moment as no turning about that axis, so the moments are kept above
    // zero.
    PhysicsAccess::UnitInertia(rb) = Vector3::Max(unit, {1e-6f, 1e-6f, 1e-6f});
    if (direct)
        b.body->setCollisionShape(b.solids.front()->shape.get());
    // Pairs made for the old shape drop their cached algorithms and contacts.
    if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle())
        b.world->broadphase->getOverlappingPairCache()->cleanProxyFromPairs(
            proxy, b.world->dispatcher.get());
    ApplySettings(b);

    const Transform& t = rb.Object().GetTransform();
    // Compared with the pose last seen, so a rebuild without a move lets a sleeping body sleep.
    // Kinematic bodies are skipped because ApplySettings already keeps them awake.
    if ((t.Position() != b.seenPosition || t.Rotation() != b.seenRotation) && !b.kinematic)
        b.body->activate(true); // a teleport wakes the body, rebuilt or not
    b.seenPosition = t.Position();
    b.seenRotation = t.Rotation();
    const btTransform pose = BodyTransform(b.seenPosition, b.seenRotation, com);
    b.body->setWorldTransform(pose);
    // Bullet keeps a second pose for interpolation; left behind, it would still hold the place
    // before the move.
    b.body->setInterpolationWorldTransform(pose);
    if (b.body->isInWorld())
        b.world->dynamics->updateSingleAabb(b.body.get());
    // Comes last, because triggers copy the body's final pose and its awake or asleep state.
    PlaceTriggers(b);
}

// Moves the centre of mass without rebuilding shapes or inertia. The object stays where it is;
// only the origin of the Bullet body, its children and its velocity change.
void PhysicsSystem::Impl::ShiftCenterOfMass(BodyRecord& b, const Vector3& com) {
    RigidBody& rb = *b.component;
    const Quaternion r = rb.Object().GetTransform().Rotation();
    // The new centre keeps moving with the body: v' = v + w x (shift in world).
    Vector3& v = PhysicsAccess::Velocity(rb);
    // Must run before `b.com` is overwritten, as the shift is measured from the old centre.
    // Turning at (0, 0, 2) with a world shift of (1, 0, 0) adds (0, 2, 0).
    v += Vector3::Cross(PhysicsAccess::AngularVelocity(rb), r * (com - b.com));
    if (b.body->getCollisionShape() != b.compound.get()) {
        RebuildBody(b); // the body was its collider's own shape: it needs the compound now
        // RebuildBody does not set the linear velocity, so the corrected one is handed to Bullet
        // here.
        b.body->setLinearVelocity(ToBt(v));
        return;
    }
    b.com = com;
    const int n = b.compound->getNumChildShapes();
    // Only the last child asks the compound to recompute its bounds, so that happens once for all
    // of them.
    for (int i = 0; i < n; ++i)
        b.compound->updateChildTransform(
            i, ChildTransform(*b.solids[static_cast<std::size_t>(i)], com), i == n - 1);
    // Uses the pose last seen, so a move of the object that has not been handled yet is not taken
    // in here.
    const btTransform pose = BodyTransform(b.seenPosition, b.seenRotation, com);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->setLinearVelocity(ToBt(v));
    if (b.body->isInWorld())
        b.world->dynamics->updateSingleAabb(b.body.get());
}

// Triggers have collision objects of their own, which do not follow the body by themselves. Each
// is set from the body's pose and its offset from the centre of mass.
void PhysicsSystem::Impl::PlaceTriggers(BodyRecord& b) {
    if (b.triggers.empty())
        return;
    const btTransform& bodyPose = b.body->getWorldTransform();
    // A trigger sleeps and wakes with its body.
    const int state = b.body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    for (ColliderRecord* c : b.triggers) {
        if (!c->object)
            continue;
        c->object->setWorldTransform(bodyPose * ChildTransform(*c, b.com));
        c->object->forceActivationState(state);
        // An object outside the broadphase has no box there to update.
        if (c->object->getBroadphaseHandle())
            b.world->dynamics->updateSingleAabb(c->object.get());
    }
}

// Takes an object out of the world and adds it again, so Bullet gives it a new broadphase proxy
// and its old pairs go. `w` must be the world that holds it. Rigid bodies need their own calls
// because the dynamics world also keeps them in a list of its own.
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

} // namespace engine
