// The counting operator new for lanefire-bench (see tests/allocations/alloc_counter.hpp).
#define LANEFIRE_ALLOC_COUNTER_IMPLEMENTATION
#include "tests/allocations/alloc_counter.hpp"
