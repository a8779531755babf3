// The slot pool allocates nothing while no more slots are live at once than it was
// reserved for, however often they are taken and given back; one more does allocate,
// which shows the count sees the pool's storage at all.

#include "engine/core/slot_pool.hpp"
#include "tests/allocations/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using engine::SlotId;
using engine::SlotPool;
using lanefire::alloc::CountDuring;

struct Entry {
    std::uint64_t payload = 0;
    void* owner = nullptr;
};

TEST(SlotPoolAllocationTest, NothingIsAllocatedWithinTheReserve) {
    constexpr std::size_t kReserved = 64;
    SlotPool<Entry> pool;
    pool.Reserve(kReserved);
    const std::size_t capacity = pool.Capacity();
    ASSERT_GE(capacity, kReserved);
    std::vector<SlotId> ids;
    ids.reserve(capacity);

    const std::uint64_t allocations = CountDuring([&] {
        for (int round = 0; round < 50; ++round) {
            while (ids.size() < capacity) {
                ids.push_back(pool.Acquire());
                pool[ids.back().index].payload = static_cast<std::uint64_t>(round);
            }
            // Give back every other one and then the rest, so the free list is shuffled.
            for (std::size_t i = 0; i < ids.size(); i += 2)
                pool.Release(ids[i]);
            for (std::size_t i = 1; i < ids.size(); i += 2)
                pool.Release(ids[i]);
            ids.clear();
        }
        while (ids.size() < capacity)
            ids.push_back(pool.Acquire());
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pool.LiveCount(), capacity);

    EXPECT_GE(CountDuring([&] { pool.Acquire(); }), 1u);
}

} // namespace
