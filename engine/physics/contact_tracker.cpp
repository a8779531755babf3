#include "engine/physics/contact_tracker.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_access.hpp"

#include <algorithm>

namespace engine::detail {
namespace {

bool PairLess(const TouchingPair& x, const TouchingPair& y) {
    return x.sequenceA != y.sequenceA ? x.sequenceA < y.sequenceA : x.sequenceB < y.sequenceB;
}

// The collider behind a pair's handle, while it is still the partner the pair was made
// with: alive, simulated, and not re-enabled since (which issues a new sequence number).
Collider* Partner(HandleId handle, std::uint32_t sequence) {
    Collider* c = Ref<Collider>::FromId(handle).Get();
    if (!c || !c->IsSimulated() || PhysicsAccess::Sequence(*c) != sequence)
        return nullptr;
    return c;
}

Vector3 BodyVelocity(const Collider& c) {
    const RigidBody* body = c.AttachedBody();
    return body ? PhysicsAccess::StepVelocity(*body) : Vector3{};
}

} // namespace

ContactTracker::ContactTracker() {
    raw_.reserve(1024);
    runs_.reserve(256);
    current_.reserve(256);
    points_.reserve(1024);
    flipped_.reserve(64);
    events_.reserve(256);
    receivers_.reserve(32);
}

void ContactTracker::BuildCurrent() {
    current_.clear();
    points_.clear();
    runs_.clear();
    // Every point gets its pair's order (lower sequence first); then the runs of points of
    // one pair are sorted, so the grouping and the delivery order depend only on sequence
    // numbers (ties keep the world's order, which is the same on every run).
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        RawContact& r = raw_[i];
        r.sequenceA = PhysicsAccess::Sequence(*r.a);
        r.sequenceB = PhysicsAccess::Sequence(*r.b);
        if (r.sequenceA > r.sequenceB) {
            std::swap(r.a, r.b);
            std::swap(r.sequenceA, r.sequenceB);
            r.point = r.point + r.normal * r.separation;
            r.normal = -r.normal;
        }
        if (runs_.empty() || runs_.back().sequenceA != r.sequenceA ||
            runs_.back().sequenceB != r.sequenceB)
            runs_.push_back({r.sequenceA, r.sequenceB, static_cast<std::uint32_t>(i), 0});
        ++runs_.back().count;
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& x, const Run& y) {
        if (x.sequenceA != y.sequenceA)
            return x.sequenceA < y.sequenceA;
        return x.sequenceB != y.sequenceB ? x.sequenceB < y.sequenceB : x.first < y.first;
    });
    for (const Run& run : runs_) {
        const RawContact& head = raw_[run.first];
        if (current_.empty() || current_.back().pair.sequenceA != run.sequenceA ||
            current_.back().pair.sequenceB != run.sequenceB) {
            current_.push_back(
                {{run.sequenceA, run.sequenceB, head.a->Handle(), head.b->Handle(), head.trigger},
                 head.a,
                 head.b,
                 static_cast<std::uint32_t>(points_.size()),
                 0});
        }
        Current& c = current_.back();
        for (std::uint32_t k = run.first; k < run.first + run.count; ++k) {
            const RawContact& r = raw_[k];
            // A trigger overlap is a trigger pair whatever its other points say.
            c.pair.trigger = c.pair.trigger || r.trigger;
            ++c.count;
            points_.push_back({r.point, r.normal, r.separation, r.impulse, r.a, r.b});
        }
    }
}

void ContactTracker::Deliver(std::vector<TouchingPair>& pairs) {
    BuildCurrent();
    events_.clear();
    // Merge the sorted lists: in both is a stay, only now an enter, only before an exit.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < current_.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < current_.size() && PairLess(current_[i].pair, pairs[j]))) {
            events_.push_back({Phase::Enter, static_cast<std::uint32_t>(i), {}});
            ++i;
        } else if (i == current_.size() || PairLess(pairs[j], current_[i].pair)) {
            if (Partner(pairs[j].a, pairs[j].sequenceA) && Partner(pairs[j].b, pairs[j].sequenceB))
                events_.push_back({Phase::Exit, 0, pairs[j]});
            ++j;
        } else {
            // A pair that turned from trigger to solid (or back) is a new kind of contact.
            if (current_[i].pair.trigger == pairs[j].trigger) {
                events_.push_back({Phase::Stay, static_cast<std::uint32_t>(i), {}});
            } else {
                if (Partner(pairs[j].a, pairs[j].sequenceA) &&
                    Partner(pairs[j].b, pairs[j].sequenceB))
                    events_.push_back({Phase::Exit, 0, pairs[j]});
                events_.push_back({Phase::Enter, static_cast<std::uint32_t>(i), {}});
            }
            ++i;
            ++j;
        }
    }
    // The world's list is final before any handler runs: handlers may step nothing, but
    // they may enable and disable colliders, which only ever compares sequence numbers.
    pairs.clear();
    for (const Current& c : current_)
        pairs.push_back(c.pair);
    for (const Event& e : events_)
        Fire(e);
}

void ContactTracker::Fire(const Event& event) {
    const TouchingPair& pair =
        event.phase == Phase::Exit ? event.pair : current_[event.current].pair;
    Collider* a = Partner(pair.a, pair.sequenceA);
    Collider* b = Partner(pair.b, pair.sequenceB);
    if (!a || !b)
        return;

    Collision forA;
    forA.thisCollider = a;
    forA.collider = b;
    forA.rigidbody = b->AttachedBody();
    forA.object = &b->Object();
    forA.relativeVelocity = BodyVelocity(*a) - BodyVelocity(*b);
    if (event.phase != Phase::Exit) {
        const Current& c = current_[event.current];
        forA.contacts = {points_.data() + c.first, c.count};
        for (const ContactPoint& p : forA.contacts)
            forA.impulse += p.normal * p.impulse;
    }
    FireSide(event.phase, pair.trigger, *a, *b, forA, pair);

    // The other side sees everything mirrored. Its handlers run even when one of a's
    // moved a or b, as long as both colliders are still the same partners.
    a = Partner(pair.a, pair.sequenceA);
    b = Partner(pair.b, pair.sequenceB);
    if (!a || !b)
        return;
    Collision forB;
    forB.thisCollider = b;
    forB.collider = a;
    forB.rigidbody = a->AttachedBody();
    forB.object = &a->Object();
    forB.relativeVelocity = -forA.relativeVelocity;
    forB.impulse = -forA.impulse;
    flipped_.clear();
    for (const ContactPoint& p : forA.contacts)
        flipped_.push_back(
            {p.point + p.normal * p.separation, -p.normal, p.separation, p.impulse, b, a});
    forB.contacts = {flipped_.data(), flipped_.size()};
    FireSide(event.phase, pair.trigger, *b, *a, forB, pair);
}

void ContactTracker::CollectReceivers(Collider& self) {
    receivers_.clear();
    auto add = [this](SceneObject& object) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& c = object.ComponentAt(i);
            if (c.Type().IsBehaviour() && c.IsLive())
                receivers_.push_back({static_cast<Behaviour*>(&c), c.Handle()});
        }
    };
    SceneObject& own = self.Object();
    add(own);
    if (RigidBody* body = self.AttachedBody(); body && &body->Object() != &own)
        add(body->Object());
}

void ContactTracker::FireSide(Phase phase, bool trigger, Collider& self, Collider& other,
                              const Collision& collision, const TouchingPair& pair) {
    CollectReceivers(self);
    for (const Receiver& r : receivers_) {
        // Each call may have destroyed, disabled or moved anything: check before the next.
        if (Ref<Component>::FromId(r.handle).Get() != r.behaviour || !r.behaviour->IsLive())
            continue;
        if (!Partner(pair.a, pair.sequenceA) || !Partner(pair.b, pair.sequenceB))
            return;
        Behaviour& b = *r.behaviour;
        if (trigger) {
            switch (phase) {
            case Phase::Enter:
                BehaviourHooks::TriggerEnter(b, other);
                break;
            case Phase::Stay:
                BehaviourHooks::TriggerStay(b, other);
                break;
            case Phase::Exit:
                BehaviourHooks::TriggerExit(b, other);
                break;
            }
        } else {
            switch (phase) {
            case Phase::Enter:
                BehaviourHooks::CollisionEnter(b, collision);
                break;
            case Phase::Stay:
                BehaviourHooks::CollisionStay(b, collision);
                break;
            case Phase::Exit:
                BehaviourHooks::CollisionExit(b, collision);
                break;
            }
        }
    }
}

} // namespace engine::detail
