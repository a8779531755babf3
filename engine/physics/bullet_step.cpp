// The fixed step of the Bullet back end: what game code changed goes into the worlds,
// forces and wheels apply, each world steps once, poses come back and contacts go out.

#include "engine/physics/bullet_internal.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace engine {

// Carries one fixed step between the scene's components and Bullet. FixedStep drives the rest:
// Sync brings records up to date with the components, StepWheels runs the wheel passes, PushBodies
// hands over targets and velocities, and after Bullet has stepped PullBodies writes results back
// before CollectContacts fills the tracker. Each body record's seenPosition and seenRotation hold
// the pose last agreed with its Transform, so a difference found in the sync means something else
// moved the object. Changes that would alter the lists being walked are queued here and carried
// out by Sync.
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
        // The owner is searched for again only when the parent or the root differs from last time;
        // bodies that attach or detach rehome their colliders themselves.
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
        // These start from the record's values, so a static collider whose matrix did not change
        // compares as unmoved and with the same scale further down.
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
        // A solid collider of a body has no collision object of its own, only a place in the
        // body's compound, so a change of shape or pose is settled by rebuilding that compound.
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
            // The layer goes into the tag before the object rejoins, because PairFilter reads it
            // there when it decides on new pairs.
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
            // Only static colliders are placed here; PlaceTriggers sees to a body's triggers
            // during the push. The box needs its own update because the world is set not to
            // refresh the boxes of inactive objects.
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
        // Only noted for now: the re-add waits until RebuildBody or ApplySettings has run, since
        // the pair filter looks at the record's kinematic flag as well as the layer.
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
            // SetGravity merely stores the new vector; comparing it with gravityApplied is how it
            // reaches bodies that are already in a world.
            if (rb.mass != b.mass || rb.isKinematic != b.kinematic || rb.useGravity != b.gravity ||
                gravity != b.gravityApplied || rb.constraints != b.constraints ||
                rb.sleepThreshold != b.sleepThreshold || rb.continuousCollision != b.ccd)
                ApplySettings(b);
            if (!rb.automaticCenterOfMass && rb.centerOfMass != b.com) {
                // A centre that is not finite is replaced on the component by the last good one.
                // Left there, a NaN would differ from b.com at each sync.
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
            // Both transforms are set, which makes this a jump. With the interpolation transform
            // left behind, Bullet would read a kinematic body's teleport as a velocity.
            const btTransform pose = BodyTransform(position, rotation, b.com);
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            if (!b.kinematic)
                b.body->activate(true);
            w.dynamics->updateSingleAabb(b.body.get());
        }
    }
}

// Also reached through SyncTransforms, outside a step. The order matters: the filter first, then
// the walk of each world with its rebuilds, and the queued attaches last, when no list is being
// walked.
void PhysicsSystem::Impl::Sync() {
    // SetLayersPassThrough changes the masks and raises this flag. Pairs that Bullet already holds
    // were judged by the old masks, so objects are added again; solids inside a compound have no
    // object and are covered by their body.
    if (refilter) {
        refilter = false;
        for (auto& w : worlds) {
            for (auto& b : w->bodies)
                Readd(*b->body, *w, true);
            for (auto& c : w->colliders)
                if (c->object && !c->tag.parked)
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
    // The detach still sees the record's old trigger flag, which picks the body list to leave; the
    // attach then takes the new one from the component.
    for (Collider* c : retrigger) {
        // A collider that turns into a trigger (or back) is a new partner for everything.
        DetachCollider(*c);
        AttachCollider(*c);
    }
    // Bodies move before colliders, so that a collider attaching in the new scene finds its body's
    // record already there and not one still filed in the old world.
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
    // Cleared last, because the attaches above set it.
    joined = false;
}

// Each pass finishes for all wheels before the next begins. Wheels on one body share its grounded
// count, so zeroing it inside a later loop could wipe what an earlier wheel had added.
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

// A body takes one of three ways: kinematic ones get their target pose, sleeping ones are left
// alone, and awake ones get freshly integrated velocities.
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
        // Sleep is handled before waking, so a body asked for both in one step ends up awake but
        // with its old velocity gone. The state is forced because Bullet's plain setter does not
        // leave DISABLE_DEACTIVATION.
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
        // Noted before the step, as Bullet may put the body to sleep during it; PullBodies then
        // still copies out the final pose and velocity.
        b.wasActive = body.isActive();
        if (!b.wasActive) {
            PhysicsAccess::StepVelocity(rb) = Vector3{};
            PlaceTriggers(b);
            continue;
        }
        // The component's velocity is the one that counts: it is integrated first and then
        // replaces whatever Bullet held.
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
                // The target itself is written, not Bullet's copy of it, so no rounding creeps in.
                // With only a position target the rotation stays as last seen.
                t.SetPositionAndRotation(moveP ? PhysicsAccess::TargetPosition(rb) : b.seenPosition,
                                         moveR ? PhysicsAccess::TargetRotation(rb)
                                               : b.seenRotation);
                PhysicsAccess::HasTargetPosition(rb) = PhysicsAccess::HasTargetRotation(rb) = false;
                // Read back from the Transform, since going through a parent may round the values;
                // storing the ones passed in could look like a teleport at the next sync.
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
        // Bullet's origin is the centre of mass. With no rotation, an origin of (0, 3, 0) and a
        // centre of (0, 1, 0) put the object at (0, 2, 0).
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
    // The tracker holds one world at a time, so FixedStep delivers its contents before the next
    // world is collected.
    tracker.Clear();
    const int count = w.dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = w.dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a manifold while two objects are merely near each other, so one without
        // points is no contact.
        if (points == 0)
            continue;
        const ObjectTag* t0 = TagOf(m->getBody0());
        const ObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1)
            continue;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Looked up for each point, because the index tells which child of a compound was hit.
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
            // Bullet's normal points from the second object towards the first, so from raw.b to
            // raw.a; swapping the two would mean negating it.
            raw.normal = FromBt(p.m_normalWorldOnB);
            raw.separation = p.getDistance();
            raw.impulse = trigger ? 0.0f : p.getAppliedImpulse();
            raw.trigger = trigger;
            tracker.Add(raw);
        }
    }
}

void PhysicsSystem::Impl::FixedStep(float dt) {
    // While this is above zero, DestroyWorld moves a world's shell to `dying` instead of freeing
    // it.
    ++stepDepth;
    // Worlds whose scene went without an unload (only the engine's own teardown does that).
    for (std::size_t i = worlds.size(); i-- > 0;) {
        bool live = false;
        for (std::size_t s = 0; s < engine.SceneCount() && !live; ++s)
            live = &engine.SceneAt(s) == worlds[i]->scene;
        // DestroyWorld erases the entry from `worlds`; going from the back keeps the remaining
        // indices right.
        if (!live)
            DestroyWorld(*worlds[i]);
    }
    Sync();
    StepWheels(dt);
    for (auto& w : worlds)
        PushBodies(*w, dt);
    // With zero substeps allowed, Bullet takes a single step of length dt and does not split or
    // interpolate time.
    for (auto& w : worlds)
        w->dynamics->stepSimulation(dt, 0, dt);
    for (auto& w : worlds)
        PullBodies(*w);
    // Hooks may unload scenes and so end worlds: walk a copy, skipping the ones gone.
    stepWorlds.clear();
    for (auto& w : worlds)
        stepWorlds.push_back(w.get());
    for (World* w : stepWorlds) {
        // A world ended by an earlier hook is still readable here, because its shell waits in
        // `dying`.
        if (!w->alive)
            continue;
        CollectContacts(*w);
        tracker.Deliver(w->pairs);
    }
    // Only the outermost step frees the shells, since an outer one may still hold pointers to
    // them.
    if (--stepDepth == 0)
        dying.clear();
}

} // namespace engine
