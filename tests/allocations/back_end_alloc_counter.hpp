#pragma once
// Counting the physics back end's allocations too: it allocates with malloc through a hook
// of its own, which the counting operator new does not see.

#include "tests/allocations/alloc_counter.hpp"

#include <cstddef>
#include <cstdlib>

using BackEndAlloc = void*(std::size_t);
using BackEndFree = void(void*);
void btAlignedAllocSetCustom(BackEndAlloc* allocFunc, BackEndFree* freeFunc);

namespace lanefire::alloc {

/// From now on the back end's mallocs count as operator new does. Under the sanitizer its
/// malloc hook sees them already, and nothing changes.
inline void CountPhysicsBackEnd() {
#if !defined(LANEFIRE_ALLOC_COUNTER_UNDER_ASAN)
    btAlignedAllocSetCustom(
        [](std::size_t size) -> void* {
            detail::Counters& c = detail::t_counters;
            if (c.on)
                ++c.count;
            return std::malloc(size);
        },
        [](void* p) { std::free(p); });
#endif
}

} // namespace lanefire::alloc
