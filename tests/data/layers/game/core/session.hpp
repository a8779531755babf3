#pragma once
#include "engine/core/log.hpp"
#include "game/track/road.hpp" // expect: game-cycle
