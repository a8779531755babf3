// The slot pool behind handles, routines and tweens: ids go stale when their slot is
// released and stay stale when it is reused, freed slots are reused before new ones are
// made, and values survive the pool's growth.

#include "engine/core/slot_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace {

using engine::SlotId;
using engine::SlotPool;

// The handle table is a pool at namespace scope that handles made during static start-up
// use: this stops compiling if a pool can no longer be constant-initialised.
[[maybe_unused]] constinit SlotPool<void*> g_startUpPool;

TEST(SlotPoolTest, AReleasedSlotsIdStaysStaleWhenTheSlotIsReused) {
    SlotPool<int> pool;
    const SlotId a = pool.Acquire();
    const SlotId b = pool.Acquire();
    pool[a.index] = 1;
    pool[b.index] = 2;

    pool.Release(a.index);
    EXPECT_EQ(pool.Find(a), nullptr);
    EXPECT_FALSE(pool.IsLive(a.index));
    EXPECT_EQ(pool.LiveCount(), 1u);

    // The freed slot is taken again, under a new generation and with a fresh value.
    const SlotId c = pool.Acquire();
    EXPECT_EQ(c.index, a.index);
    EXPECT_NE(c.generation, a.generation);
    ASSERT_NE(pool.Find(c), nullptr);
    EXPECT_EQ(*pool.Find(c), 0);
    EXPECT_EQ(pool.Find(a), nullptr);

    // Releasing by the stale id leaves the new occupant alone.
    EXPECT_FALSE(pool.Release(a));
    EXPECT_TRUE(pool.Contains(c));
    EXPECT_EQ(*pool.Find(b), 2);
    EXPECT_TRUE(pool.Release(c));
    EXPECT_FALSE(pool.Contains(c));
    EXPECT_EQ(pool.LiveCount(), 1u);
}

TEST(SlotPoolTest, IdsThatWereNeverIssuedFindNothing) {
    SlotPool<int> pool;
    EXPECT_EQ(pool.Find(SlotId{}), nullptr); // before the pool holds anything
    const SlotId live = pool.Acquire();
    const struct Case {
        const char* name;
        SlotId id;
    } cases[] = {
        {"null", SlotId{}},
        {"index 0 with a generation", {0, live.generation}},
        {"generation 0", {live.index, 0}},
        {"a later generation", {live.index, live.generation + 1}},
        {"past the last slot", {live.index + 1, live.generation}},
        {"far past the last slot", {0xFFFFFFFFu, live.generation}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pool.Find(c.id), nullptr) << c.name;
        EXPECT_FALSE(pool.Release(c.id)) << c.name;
    }
    EXPECT_TRUE(pool.Contains(live));
    EXPECT_TRUE(SlotId{}.IsNull());
    EXPECT_FALSE(live.IsNull());
}

TEST(SlotPoolTest, FreedSlotsAreReusedBeforeNewOnesAreMade) {
    SlotPool<int> pool;
    std::vector<SlotId> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(pool.Acquire());
    const std::size_t slots = pool.SlotCount();
    for (const int i : {1, 4, 6})
        pool.Release(ids[static_cast<std::size_t>(i)].index);

    // Walking every index sees exactly the live slots.
    std::set<std::uint32_t> live;
    for (std::uint32_t i = 1; i < pool.SlotCount(); ++i)
        if (pool.IsLive(i))
            live.insert(i);
    EXPECT_EQ(live, (std::set<std::uint32_t>{ids[0].index, ids[2].index, ids[3].index, ids[5].index,
                                             ids[7].index}));

    std::set<std::uint32_t> reused;
    for (int i = 0; i < 3; ++i)
        reused.insert(pool.Acquire().index);
    EXPECT_EQ(reused, (std::set<std::uint32_t>{ids[1].index, ids[4].index, ids[6].index}));
    EXPECT_EQ(pool.SlotCount(), slots);
    pool.Acquire();
    EXPECT_EQ(pool.SlotCount(), slots + 1);
}

TEST(SlotPoolTest, GrowingPastTheReserveKeepsEveryValueAndId) {
    SlotPool<std::uint64_t> pool;
    pool.Reserve(4);
    EXPECT_GE(pool.Capacity(), 4u);
    std::vector<SlotId> ids;
    for (std::uint64_t i = 0; i < 1000; ++i) {
        ids.push_back(pool.Acquire());
        pool[ids.back().index] = i * 7919;
    }
    EXPECT_GE(pool.Capacity(), 1000u);
    EXPECT_EQ(pool.LiveCount(), 1000u);
    std::set<std::uint32_t> indices;
    for (std::uint64_t i = 0; i < ids.size(); ++i) {
        const std::uint64_t* value = pool.Find(ids[i]);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, i * 7919) << i;
        EXPECT_NE(ids[i].index, 0u) << i;
        indices.insert(ids[i].index);
    }
    EXPECT_EQ(indices.size(), ids.size());
}

TEST(SlotPoolTest, ReleasingDropsWhatTheSlotHeld) {
    SlotPool<std::shared_ptr<int>> pool;
    const auto held = std::make_shared<int>(5);
    const SlotId id = pool.Acquire();
    pool[id.index] = held;
    EXPECT_EQ(held.use_count(), 2);
    pool.Release(id.index);
    EXPECT_EQ(held.use_count(), 1);
    const SlotId again = pool.Acquire();
    ASSERT_EQ(again.index, id.index);
    EXPECT_EQ(pool[again.index], nullptr);
}

} // namespace
