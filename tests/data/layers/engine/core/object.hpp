#pragma once
#include "engine/core/log.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/codec.hpp" // expect: engine-core

#include <cxxabi.h>
#include <sys/types.h>
#include <vector>

/* An include in a block comment is no include:
#include "game/core/session.hpp"
*/
