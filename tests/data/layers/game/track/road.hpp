#pragma once
#include "game/core/clock.hpp"   // expect: game-cycle
#include "game/data/profile.hpp" // expect: game-cycle
