#include "engine/physics/bullet_internal.hpp" // expect: library
#include "engine/scene/json_state.hpp"        // expect: library
