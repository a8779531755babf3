#pragma once
// Internal to engine/physics: turns the contacts of each world step into enter, stay
// and exit hooks. Knows nothing of the back end: the world hands it contact points.

#include "engine/core/handle.hpp"
#include "engine/math/vector3.hpp"
#include "engine/physics/collision.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Behaviour;
}

namespace engine::detail {

/// One contact point a world step produced between two colliders.
struct RawContact {
    Collider* a = nullptr;
    Collider* b = nullptr;
    /// On b's surface.
    Vector3 point;
    /// From b towards a.
    Vector3 normal;
    float separation = 0.0f;
    float impulse = 0.0f;
    bool trigger = false;
    // Filled in by the tracker.
    std::uint32_t sequenceA = 0;
    std::uint32_t sequenceB = 0;
};

/// A pair of colliders that touched at the end of a step, kept by its world until the
/// next one. Ordered by the colliders' sequence numbers (a < b).
struct TouchingPair {
    std::uint32_t sequenceA = 0;
    std::uint32_t sequenceB = 0;
    HandleId a;
    HandleId b;
    bool trigger = false;
};

/// Compares each step's contacts with the step before and calls the hooks. One tracker
/// serves every world; each world keeps its own list of touching pairs.
class ContactTracker {
public:
    ContactTracker();

    /// Starts a step's contacts.
    void Clear() { raw_.clear(); }
    void Add(const RawContact& contact) { raw_.push_back(contact); }

    /// Calls OnCollision* / OnTrigger* for what began, went on and ended since `pairs`
    /// (the world's pairs of its last step), which then hold this step's pairs. Pairs are
    /// visited in the order of their sequence numbers; a pair with a collider that is gone
    /// or came back since (a new sequence number) is dropped without an exit.
    void Deliver(std::vector<TouchingPair>& pairs);

private:
    enum class Phase : std::uint8_t { Enter, Stay, Exit };
    struct Current {
        TouchingPair pair;
        Collider* a;
        Collider* b;
        std::uint32_t first; // into points_
        std::uint32_t count;
    };
    struct Event {
        Phase phase;
        std::uint32_t current; // index into current_ (Enter, Stay)
        TouchingPair pair;     // for Exit
    };
    struct Receiver {
        Behaviour* behaviour;
        HandleId handle;
    };
    // Consecutive points of one pair (a manifold's worth), sorted instead of the points.
    struct Run {
        std::uint32_t sequenceA;
        std::uint32_t sequenceB;
        std::uint32_t first;
        std::uint32_t count;
    };

    void BuildCurrent();
    void Fire(const Event& event);
    void FireSide(Phase phase, bool trigger, Collider& self, Collider& other,
                  const Collision& collision, const TouchingPair& pair);
    void CollectReceivers(Collider& self);

    std::vector<RawContact> raw_;
    std::vector<Run> runs_;
    std::vector<Current> current_;
    std::vector<ContactPoint> points_;  // the a side's view, grouped per pair
    std::vector<ContactPoint> flipped_; // the b side's view of one pair
    std::vector<Event> events_;
    std::vector<Receiver> receivers_;
};

} // namespace engine::detail
