#pragma once
#include "game/core/clock.hpp" // expect: game-cycle
