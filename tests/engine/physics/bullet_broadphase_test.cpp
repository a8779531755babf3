// The worlds' broadphase against brute force: after any mix of new, moving, teleported and
// removed boxes, static ones among them, the pairs it keeps are every pair of boxes that
// meet (but two static ones) and none that are far apart, and rays and box queries offer
// every box they reach. The tree stays shallow when boxes arrive along a road.

#include "engine/core/random.hpp"
#include "engine/physics/bullet_broadphase.hpp"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace {

using engine::detail::PooledBroadphase;

// A box leaves its grown box only by more than the margin, so the tree's boxes lie within
// twice the margin of the true ones: a kept pair may be that far apart, never further.
constexpr btScalar kSlack = 2 * PooledBroadphase::kMargin;

struct Box {
    btVector3 lo;
    btVector3 hi;
    btBroadphaseProxy* proxy = nullptr;
    bool still = false; // stands for a static object
};

bool Meet(const Box& a, const Box& b, btScalar grow) {
    const btVector3 g(grow, grow, grow);
    return TestAabbAgainstAabb2(a.lo - g, a.hi + g, b.lo - g, b.hi + g);
}

using Pair = std::pair<const btBroadphaseProxy*, const btBroadphaseProxy*>;
Pair Ordered(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return a < b ? Pair{a, b} : Pair{b, a};
}

class World {
public:
    explicit World(std::uint64_t seed)
        : rng_(seed) {
        static_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        moving_.setCollisionFlags(btCollisionObject::CF_DYNAMIC_OBJECT); // objects start static
    }

    // One box in three stands for static geometry (ground, road, pick-ups).
    void Add() {
        Box b = RandomBox();
        b.still = rng_.Range(0, 3) == 0;
        b.proxy =
            broadphase_.createProxy(b.lo, b.hi, 0, b.still ? &static_ : &moving_, 1, -1, nullptr);
        boxes_.push_back(b);
    }
    void Remove(std::size_t i) {
        broadphase_.destroyProxy(boxes_[i].proxy, nullptr);
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A nudge inside or just past the margin, or a jump across the world.
    void Move(std::size_t i, bool teleport) {
        Box& b = boxes_[i];
        btVector3 shift;
        if (teleport) {
            const btVector3 size = b.hi - b.lo;
            b.lo = RandomBox().lo;
            b.hi = b.lo + size;
        } else {
            shift.setValue(rng_.Range(-0.08f, 0.08f), rng_.Range(-0.08f, 0.08f),
                           rng_.Range(-0.08f, 0.08f));
            b.lo += shift;
            b.hi += shift;
        }
        broadphase_.setAabb(b.proxy, b.lo, b.hi, nullptr);
    }
    // One step's worth of churn, then the pair update.
    void Churn() {
        for (int k = 0; k < 30 && !boxes_.empty(); ++k)
            Move(Index(), k % 10 == 0);
        for (int k = 0; k < 5 && !boxes_.empty(); ++k)
            Remove(Index());
        for (int k = 0; k < 5; ++k)
            Add();
        broadphase_.calculateOverlappingPairs(nullptr);
    }

    std::set<Pair> Kept() {
        std::set<Pair> kept;
        btBroadphasePairArray& pairs =
            broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            kept.insert(Ordered(pairs[i].m_pProxy0, pairs[i].m_pProxy1));
        EXPECT_EQ(kept.size(), static_cast<std::size_t>(pairs.size())) << "a pair kept twice";
        return kept;
    }

    std::size_t Index() {
        return static_cast<std::size_t>(rng_.Range(0, static_cast<int>(boxes_.size())));
    }
    Box RandomBox() {
        const btVector3 lo(rng_.Range(-30.0f, 30.0f), rng_.Range(-5.0f, 5.0f),
                           rng_.Range(-30.0f, 30.0f));
        const btVector3 size(rng_.Range(0.2f, 4.0f), rng_.Range(0.2f, 2.0f),
                             rng_.Range(0.2f, 4.0f));
        return {lo, lo + size};
    }

    engine::Random rng_;
    btCollisionObject static_;
    btCollisionObject moving_;
    PooledBroadphase broadphase_;
    std::vector<Box> boxes_;
};

class PooledBroadphaseTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(PooledBroadphaseTest, KeepsEveryPairThatMeetsAndNoneFarApart) {
    World w(GetParam());
    for (int i = 0; i < 150; ++i)
        w.Add();
    w.broadphase_.calculateOverlappingPairs(nullptr);
    for (int step = 0; step < 40; ++step) {
        w.Churn();
        const std::set<Pair> kept = w.Kept();
        std::set<const btBroadphaseProxy*> live;
        for (const Box& b : w.boxes_)
            live.insert(b.proxy);
        for (const Pair& p : kept) {
            ASSERT_TRUE(live.count(p.first) && live.count(p.second))
                << "step " << step << ": a pair outlived one of its boxes";
        }
        std::size_t meeting = 0;
        for (std::size_t i = 0; i < w.boxes_.size(); ++i)
            for (std::size_t j = i + 1; j < w.boxes_.size(); ++j) {
                const Box& a = w.boxes_[i];
                const Box& b = w.boxes_[j];
                const bool keptPair = kept.count(Ordered(a.proxy, b.proxy)) > 0;
                if (a.still && b.still) {
                    EXPECT_FALSE(keptPair) << "step " << step << ": two static boxes paired";
                } else if (Meet(a, b, 0)) {
                    ++meeting;
                    EXPECT_TRUE(keptPair) << "step " << step << ": boxes " << i << " and " << j
                                          << " meet but are no pair";
                } else if (!Meet(a, b, kSlack)) {
                    EXPECT_FALSE(keptPair) << "step " << step << ": boxes " << i << " and " << j
                                           << " are far apart but still a pair";
                }
            }
        ASSERT_GT(meeting, 0u) << "the scene should have boxes that meet";
        ASSERT_EQ(w.broadphase_.ProxyCount(), w.boxes_.size());
    }
}

// Records what a ray offers.
struct RayRecorder final : btBroadphaseRayCallback {
    std::set<const btBroadphaseProxy*> offered;
    bool process(const btBroadphaseProxy* proxy) override {
        offered.insert(proxy);
        return true;
    }
};

TEST_P(PooledBroadphaseTest, RaysAndBoxQueriesOfferEveryBoxTheyReach) {
    World w(GetParam());
    for (int i = 0; i < 150; ++i)
        w.Add();
    for (int step = 0; step < 5; ++step)
        w.Churn();

    for (int ray = 0; ray < 60; ++ray) {
        const btVector3 from(w.rng_.Range(-35.0f, 35.0f), w.rng_.Range(-6.0f, 6.0f),
                             w.rng_.Range(-35.0f, 35.0f));
        btVector3 dir(w.rng_.Range(-1.0f, 1.0f), w.rng_.Range(-0.3f, 0.3f),
                      w.rng_.Range(-1.0f, 1.0f));
        dir.normalize();
        const btScalar length = w.rng_.Range(5.0f, 60.0f);
        // A plain ray, then a box of half-size 0.5 swept along it.
        const btScalar sweep = ray % 2 == 0 ? 0.0f : 0.5f;
        const btVector3 half(sweep, sweep, sweep);
        RayRecorder recorder;
        for (int a = 0; a < 3; ++a) {
            recorder.m_rayDirectionInverse[a] = dir[a] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[a];
            recorder.m_signs[a] = recorder.m_rayDirectionInverse[a] < 0.0f;
        }
        recorder.m_lambda_max = length;
        w.broadphase_.rayTest(from, from + dir * length, recorder, -half, half);
        for (const Box& b : w.boxes_) {
            auto reaches = [&](btScalar grow) {
                const btVector3 g(grow + sweep, grow + sweep, grow + sweep);
                const btVector3 bounds[2] = {b.lo - g, b.hi + g};
                btScalar entry = 0;
                return btRayAabb2(from, recorder.m_rayDirectionInverse, recorder.m_signs, bounds,
                                  entry, 0, length);
            };
            if (reaches(0)) {
                EXPECT_TRUE(recorder.offered.count(b.proxy)) << "ray " << ray << " missed a box";
            } else if (!reaches(kSlack)) {
                EXPECT_FALSE(recorder.offered.count(b.proxy))
                    << "ray " << ray << " offered a far box";
            }
        }
    }

    struct BoxRecorder final : btBroadphaseAabbCallback {
        std::set<const btBroadphaseProxy*> offered;
        bool process(const btBroadphaseProxy* proxy) override {
            offered.insert(proxy);
            return true;
        }
    };
    for (int query = 0; query < 30; ++query) {
        Box probe = w.RandomBox();
        probe.hi += btVector3(3, 3, 3);
        BoxRecorder recorder;
        w.broadphase_.aabbTest(probe.lo, probe.hi, recorder);
        for (const Box& b : w.boxes_) {
            if (Meet(probe, b, 0)) {
                EXPECT_TRUE(recorder.offered.count(b.proxy)) << "query " << query;
            } else if (!Meet(probe, b, kSlack)) {
                EXPECT_FALSE(recorder.offered.count(b.proxy)) << "query " << query;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PooledBroadphaseTest, ::testing::Values(1u, 2u, 3u));

TEST(PooledBroadphaseTreeTest, StaysShallowWhenBoxesArriveAlongARoad) {
    // Road blocks and traffic come one after another along the road: a tree that only
    // ever adds beside the last leaf would be as deep as the road is long.
    PooledBroadphase broadphase;
    constexpr int kBoxes = 2048;
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < kBoxes; ++i) {
        const btVector3 lo(0, 0, 4.0f * static_cast<float>(i));
        proxies.push_back(
            broadphase.createProxy(lo, lo + btVector3(3, 1, 3), 0, nullptr, 1, -1, nullptr));
    }
    const int bound = 2 * static_cast<int>(std::log2(kBoxes)) + 2;
    EXPECT_LE(broadphase.Height(), bound);
    // Half of them leave from the back, as the road behind the player is dropped.
    for (int i = 0; i < kBoxes / 2; ++i)
        broadphase.destroyProxy(proxies[static_cast<std::size_t>(i)], nullptr);
    EXPECT_EQ(broadphase.ProxyCount(), static_cast<std::size_t>(kBoxes / 2));
    EXPECT_LE(broadphase.Height(), bound);
}

} // namespace
