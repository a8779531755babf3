// The broadphase trees: leaves are proxies' grown boxes, inner nodes the boxes around their
// two children. A new leaf goes beside the node that makes the tree's surface grow least
// (the surface is what queries pay for: each box they open), and on the way back up each
// node swaps a child with a grandchild when that shrinks the boxes below it. Rotating by
// surface rather than by depth keeps a huge box (the ground) near the root, and a road
// laid out block after block still ends as a shallow tree.

#include "engine/physics/bullet_broadphase.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

namespace engine::detail {

struct PooledBroadphase::Proxy final : btBroadphaseProxy {
    int tree = 0;
    int leaf = -1;
    bool moved = false;
};

namespace {

constexpr int kNone = -1;
constexpr int kMoving = 0;
constexpr int kStatic = 1;

// Half the surface of a box: what a box costs the queries that open it.
btScalar Area(const btVector3& lo, const btVector3& hi) {
    const btVector3 e = hi - lo;
    return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
}

bool Meets(const btVector3& lo0, const btVector3& hi0, const btVector3& lo1, const btVector3& hi1) {
    return lo0.x() <= hi1.x() && lo1.x() <= hi0.x() && lo0.y() <= hi1.y() && lo1.y() <= hi0.y() &&
           lo0.z() <= hi1.z() && lo1.z() <= hi0.z();
}

bool Contains(const btVector3& lo, const btVector3& hi, const btVector3& innerLo,
              const btVector3& innerHi) {
    return lo.x() <= innerLo.x() && lo.y() <= innerLo.y() && lo.z() <= innerLo.z() &&
           innerHi.x() <= hi.x() && innerHi.y() <= hi.y() && innerHi.z() <= hi.z();
}

btVector3 Min(const btVector3& a, const btVector3& b) {
    btVector3 r = a;
    r.setMin(b);
    return r;
}

btVector3 Max(const btVector3& a, const btVector3& b) {
    btVector3 r = a;
    r.setMax(b);
    return r;
}

} // namespace

PooledBroadphase::PooledBroadphase() {
    for (Tree& t : trees_)
        t.nodes.reserve(256);
    proxies_.reserve(128);
    spare_.reserve(128);
    moved_.reserve(128);
    stack_.reserve(64);
}

PooledBroadphase::~PooledBroadphase() = default;

// ---------------------------------------------------------------------------------------
// Proxies

btBroadphaseProxy* PooledBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                 int /*shapeType*/, void* userPtr,
                                                 int collisionFilterGroup, int collisionFilterMask,
                                                 btDispatcher*) {
    Proxy* p = nullptr;
    if (!spare_.empty()) {
        p = spare_.back();
        spare_.pop_back();
    } else {
        proxies_.push_back(std::make_unique<Proxy>());
        p = proxies_.back().get();
        // Unique for the life of the broadphase: a proxy handed out again keeps its id,
        // and it has no pairs left by then.
        p->m_uniqueId = static_cast<int>(proxies_.size());
    }
    p->m_clientObject = userPtr;
    p->m_collisionFilterGroup = collisionFilterGroup;
    p->m_collisionFilterMask = collisionFilterMask;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    p->tree = object && object->isStaticObject() ? kStatic : kMoving;
    Tree& tree = trees_[p->tree];
    const btVector3 margin(kMargin, kMargin, kMargin);
    p->leaf = tree.NewNode();
    Node& n = tree.nodes[static_cast<std::size_t>(p->leaf)];
    n.lo = aabbMin - margin;
    n.hi = aabbMax + margin;
    n.proxy = p;
    tree.Insert(p->leaf);
    MarkMoved(*p);
    ++live_;
    return p;
}

void PooledBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
    Tree& tree = trees_[p->tree];
    tree.Remove(p->leaf);
    tree.FreeNode(p->leaf);
    p->leaf = kNone;
    if (p->moved) {
        moved_.erase(std::find(moved_.begin(), moved_.end(), p));
        p->moved = false;
    }
    p->m_clientObject = nullptr;
    spare_.push_back(p);
    --live_;
}

void PooledBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                               const btVector3& aabbMax, btDispatcher*) {
    auto* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    if (Contains(LeafOf(*p).lo, LeafOf(*p).hi, aabbMin, aabbMax))
        return;
    Tree& tree = trees_[p->tree];
    tree.Remove(p->leaf);
    const btVector3 margin(kMargin, kMargin, kMargin);
    LeafOf(*p).lo = aabbMin - margin;
    LeafOf(*p).hi = aabbMax + margin;
    tree.Insert(p->leaf);
    MarkMoved(*p);
}

void PooledBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                               btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

PooledBroadphase::Node& PooledBroadphase::LeafOf(const Proxy& proxy) {
    return trees_[proxy.tree].nodes[static_cast<std::size_t>(proxy.leaf)];
}

void PooledBroadphase::MarkMoved(Proxy& proxy) {
    if (proxy.moved)
        return;
    proxy.moved = true;
    moved_.push_back(&proxy);
}

// ---------------------------------------------------------------------------------------
// Pairs and queries

template <class Opens, class Visit>
void PooledBroadphase::Walk(const Tree& tree, Opens&& opens, Visit&& visit) {
    stack_.clear();
    if (tree.root != kNone)
        stack_.push_back(tree.root);
    while (!stack_.empty()) {
        const Node& n = tree.nodes[static_cast<std::size_t>(stack_.back())];
        stack_.pop_back();
        if (!opens(n))
            continue;
        if (n.IsLeaf()) {
            visit(n.proxy);
            continue;
        }
        stack_.push_back(n.child[0]);
        stack_.push_back(n.child[1]);
    }
}

void PooledBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Each box that is new or left its grown box against the moving boxes, and a moving
    // one against the static ones too; a pair of two such boxes is met from both sides,
    // and the pair cache keeps one.
    for (Proxy* p : moved_) {
        const btVector3 lo = LeafOf(*p).lo;
        const btVector3 hi = LeafOf(*p).hi;
        auto meets = [&](const Node& n) { return Meets(n.lo, n.hi, lo, hi); };
        auto pair = [&](Proxy* other) {
            if (other != p)
                pairs_.addOverlappingPair(p, other);
        };
        Walk(trees_[kMoving], meets, pair);
        if (p->tree == kMoving)
            Walk(trees_[kStatic], meets, pair);
    }
    for (Proxy* p : moved_)
        p->moved = false;
    moved_.clear();
    // Then the pairs whose grown boxes have come apart go. Both steps go by the leaves'
    // boxes, so a pair is kept exactly while they meet.
    struct Apart final : btOverlapCallback {
        PooledBroadphase* self = nullptr;
        bool processOverlap(btBroadphasePair& pair) override {
            const Node& a = self->LeafOf(*static_cast<const Proxy*>(pair.m_pProxy0));
            const Node& b = self->LeafOf(*static_cast<const Proxy*>(pair.m_pProxy1));
            return !Meets(a.lo, a.hi, b.lo, b.hi);
        }
    } apart;
    apart.self = this;
    pairs_.processAllOverlappingPairs(&apart, dispatcher);
}

void PooledBroadphase::rayTest(const btVector3& rayFrom, const btVector3& /*rayTo*/,
                               btBroadphaseRayCallback& callback, const btVector3& aabbMin,
                               const btVector3& aabbMax) {
    // The callback holds the ray as Bullet's casts set it up: the unit direction inverted,
    // its signs, and the length still of interest. A swept box meets a node when its
    // centre's ray meets the node grown by the box.
    btVector3 bounds[2];
    auto reaches = [&](const Node& n) {
        bounds[0] = n.lo - aabbMax;
        bounds[1] = n.hi - aabbMin;
        btScalar entry = 0;
        return btRayAabb2(rayFrom, callback.m_rayDirectionInverse, callback.m_signs, bounds, entry,
                          0, callback.m_lambda_max);
    };
    for (const Tree& tree : trees_)
        Walk(tree, reaches, [&](Proxy* p) { callback.process(p); });
}

void PooledBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                btBroadphaseAabbCallback& callback) {
    auto meets = [&](const Node& n) { return Meets(n.lo, n.hi, aabbMin, aabbMax); };
    for (const Tree& tree : trees_)
        Walk(tree, meets, [&](Proxy* p) { callback.process(p); });
}

void PooledBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    bool any = false;
    for (const Tree& tree : trees_) {
        if (tree.root == kNone)
            continue;
        const Node& r = tree.nodes[static_cast<std::size_t>(tree.root)];
        aabbMin = any ? Min(aabbMin, r.lo) : r.lo;
        aabbMax = any ? Max(aabbMax, r.hi) : r.hi;
        any = true;
    }
    if (!any) {
        aabbMin.setValue(0, 0, 0);
        aabbMax.setValue(0, 0, 0);
    }
}

int PooledBroadphase::Height() const {
    return std::max(trees_[kMoving].Height(), trees_[kStatic].Height());
}

// ---------------------------------------------------------------------------------------
// A tree

int PooledBroadphase::Tree::NewNode() {
    if (free == kNone) {
        nodes.emplace_back();
        return static_cast<int>(nodes.size() - 1);
    }
    const int index = free;
    Node& n = nodes[static_cast<std::size_t>(index)];
    free = n.parent;
    n = Node{};
    return index;
}

void PooledBroadphase::Tree::FreeNode(int index) {
    Node& n = nodes[static_cast<std::size_t>(index)];
    n.parent = free;
    n.child[0] = n.child[1] = kNone;
    n.height = -1;
    n.proxy = nullptr;
    free = index;
}

void PooledBroadphase::Tree::Insert(int leaf) {
    if (root == kNone) {
        root = leaf;
        nodes[static_cast<std::size_t>(leaf)].parent = kNone;
        return;
    }
    const btVector3 lo = nodes[static_cast<std::size_t>(leaf)].lo;
    const btVector3 hi = nodes[static_cast<std::size_t>(leaf)].hi;

    // Down to the node whose box, shared with the leaf, costs least: going further down
    // costs the growth of every box on the way, plus the box of the child entered.
    int at = root;
    while (!nodes[static_cast<std::size_t>(at)].IsLeaf()) {
        const Node& n = nodes[static_cast<std::size_t>(at)];
        const btScalar area = Area(n.lo, n.hi);
        const btScalar together = Area(Min(n.lo, lo), Max(n.hi, hi));
        const btScalar here = 2 * together;
        const btScalar inherited = 2 * (together - area);
        btScalar cost[2];
        for (int k = 0; k < 2; ++k) {
            const Node& c = nodes[static_cast<std::size_t>(n.child[k])];
            const btScalar grown = Area(Min(c.lo, lo), Max(c.hi, hi));
            cost[k] = (c.IsLeaf() ? grown : grown - Area(c.lo, c.hi)) + inherited;
        }
        if (here < cost[0] && here < cost[1])
            break;
        at = cost[0] <= cost[1] ? n.child[0] : n.child[1];
    }

    const int sibling = at;
    const int parent = NewNode(); // may move the nodes: only indices are held across it
    Node& s = nodes[static_cast<std::size_t>(sibling)];
    const int grand = s.parent;
    Node& p = nodes[static_cast<std::size_t>(parent)];
    p.parent = grand;
    p.lo = Min(s.lo, lo);
    p.hi = Max(s.hi, hi);
    p.height = s.height + 1;
    p.child[0] = sibling;
    p.child[1] = leaf;
    s.parent = parent;
    nodes[static_cast<std::size_t>(leaf)].parent = parent;
    Replace(grand, sibling, parent);
    Refit(grand);
}

void PooledBroadphase::Tree::Remove(int leaf) {
    if (leaf == root) {
        root = kNone;
        return;
    }
    const int parent = nodes[static_cast<std::size_t>(leaf)].parent;
    const Node& p = nodes[static_cast<std::size_t>(parent)];
    const int grand = p.parent;
    const int sibling = p.child[p.child[0] == leaf ? 1 : 0];
    nodes[static_cast<std::size_t>(sibling)].parent = grand;
    Replace(grand, parent, sibling);
    FreeNode(parent);
    Refit(grand);
}

void PooledBroadphase::Tree::Replace(int parent, int from, int to) {
    if (parent == kNone) {
        root = to;
        return;
    }
    Node& p = nodes[static_cast<std::size_t>(parent)];
    p.child[p.child[0] == from ? 0 : 1] = to;
}

void PooledBroadphase::Tree::Refit(int index) {
    while (index != kNone) {
        Rotate(index);
        Node& n = nodes[static_cast<std::size_t>(index)];
        const Node& a = nodes[static_cast<std::size_t>(n.child[0])];
        const Node& b = nodes[static_cast<std::size_t>(n.child[1])];
        n.lo = Min(a.lo, b.lo);
        n.hi = Max(a.hi, b.hi);
        n.height = 1 + std::max(a.height, b.height);
        index = n.parent;
    }
}

void PooledBroadphase::Tree::Rotate(int ia) {
    Node& a = nodes[static_cast<std::size_t>(ia)];
    if (a.IsLeaf())
        return;
    // Swapping one child of `a` with a grandchild under its other child changes only that
    // other child's box: take the swap that shrinks it most, if any does.
    int bestSide = -1;
    int bestGrandchild = -1;
    btScalar bestGain = 0;
    for (int side = 0; side < 2; ++side) {
        const Node& inner = nodes[static_cast<std::size_t>(a.child[side])];
        if (inner.IsLeaf())
            continue;
        const Node& other = nodes[static_cast<std::size_t>(a.child[1 - side])];
        const btScalar area = Area(inner.lo, inner.hi);
        for (int k = 0; k < 2; ++k) {
            // `other` goes down in place of grandchild k, which comes up beside `inner`.
            const Node& stays = nodes[static_cast<std::size_t>(inner.child[1 - k])];
            const btScalar gain = area - Area(Min(other.lo, stays.lo), Max(other.hi, stays.hi));
            if (gain > bestGain) {
                bestGain = gain;
                bestSide = side;
                bestGrandchild = k;
            }
        }
    }
    if (bestSide < 0)
        return;
    const int iinner = a.child[bestSide];
    const int iother = a.child[1 - bestSide];
    Node& inner = nodes[static_cast<std::size_t>(iinner)];
    const int iup = inner.child[bestGrandchild];
    a.child[1 - bestSide] = iup;
    nodes[static_cast<std::size_t>(iup)].parent = ia;
    inner.child[bestGrandchild] = iother;
    nodes[static_cast<std::size_t>(iother)].parent = iinner;
    const Node& c0 = nodes[static_cast<std::size_t>(inner.child[0])];
    const Node& c1 = nodes[static_cast<std::size_t>(inner.child[1])];
    inner.lo = Min(c0.lo, c1.lo);
    inner.hi = Max(c0.hi, c1.hi);
    inner.height = 1 + std::max(c0.height, c1.height);
}

} // namespace engine::detail
