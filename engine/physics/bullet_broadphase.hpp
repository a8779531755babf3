#pragma once
// Inside the Bullet back end only: the broadphase of every world, bounding-box trees of
// our own in place of Bullet's. Pooled objects (traffic, pick-ups) leave play and come
// back all the time, and a parked one leaves its world altogether, so that it costs the
// step nothing; Bullet's own trees would allocate on each of those comings and goings
// (and whenever a box passes between its trees of moving and of resting boxes). Here
// tree nodes and proxies live in pools: once the pools have grown, joining and leaving a
// world allocate nothing.
//
// Static objects (ground, road, pick-ups) sit in a tree of their own, the others in a
// second one, so rays and moving boxes open fewer boxes; two static boxes never pair.
// Each proxy's leaf holds its box grown by kMargin, so small moves change nothing; a box
// that leaves its grown box is put back in its tree and looks for new pairs at the next
// pair update, which also drops the pairs whose grown boxes no longer meet.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <LinearMath/btVector3.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace engine::detail {

class PooledBroadphase final : public btBroadphaseInterface {
public:
    /// How far a leaf's box reaches beyond its proxy's, in metres.
    static constexpr btScalar kMargin = 0.05f;

    PooledBroadphase();
    ~PooledBroadphase() override;
    PooledBroadphase(const PooledBroadphase&) = delete;
    PooledBroadphase& operator=(const PooledBroadphase&) = delete;

    /// `userPtr` is the btCollisionObject the proxy stands for (or null): a static one
    /// goes in the static tree.
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    /// Offers the callback every proxy whose grown box the ray (or the box from `aabbMin` to
    /// `aabbMax` swept along it) reaches before the callback's m_lambda_max, which the
    /// callback may shorten as it goes.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& callback, const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    /// Proxies in the trees now.
    std::size_t ProxyCount() const { return live_; }
    /// Levels of the deeper tree (0 when both are empty): it stays logarithmic in
    /// ProxyCount().
    int Height() const;

private:
    struct Proxy;
    struct Node {
        btVector3 lo;
        btVector3 hi;
        int parent = -1; // the next free node while free
        int child[2] = {-1, -1};
        int height = 0; // 0 for a leaf, -1 while free
        Proxy* proxy = nullptr;
        bool IsLeaf() const { return child[0] < 0; }
    };
    // One tree; nodes are held by index, so the pool may grow under them.
    struct Tree {
        std::vector<Node> nodes;
        int root = -1;
        int free = -1;

        int NewNode();
        void FreeNode(int index);
        void Insert(int leaf);
        void Remove(int leaf);
        // Puts child `to` where `from` was below `parent` (at the root when there is none).
        void Replace(int parent, int from, int to);
        // Swaps a child of node `index` with a grandchild when that makes the boxes below
        // it smaller.
        void Rotate(int index);
        // Boxes and heights again from `index` up to the root, rotating on the way.
        void Refit(int index);
        int Height() const {
            return root < 0 ? 0 : nodes[static_cast<std::size_t>(root)].height + 1;
        }
    };
    Node& LeafOf(const Proxy& proxy);
    void MarkMoved(Proxy& proxy);
    // Calls `visit(proxy)` for each leaf of `tree` reached through nodes that `opens`.
    template <class Opens, class Visit>
    void Walk(const Tree& tree, Opens&& opens, Visit&& visit);

    btHashedOverlappingPairCache pairs_;
    Tree trees_[2]; // moving, static
    // Every proxy made, live or waiting in `spare_` to be handed out again.
    std::vector<std::unique_ptr<Proxy>> proxies_;
    std::vector<Proxy*> spare_;
    std::size_t live_ = 0;
    // Proxies new or out of their grown box since the last pair update, in that order.
    std::vector<Proxy*> moved_;
    // The walk of a query or a pair update (never nested: no callback queries the trees).
    std::vector<int> stack_;
};

} // namespace engine::detail
