#include "engine/scene/json_state.hpp"
