// The counting operator new for lanefire_allocation_tests (see alloc_counter.hpp).
#define LANEFIRE_ALLOC_COUNTER_IMPLEMENTATION
#include "tests/allocations/alloc_counter.hpp"
