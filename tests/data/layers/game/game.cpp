#include "game/core/session.hpp"
#include "game/ui/page.hpp" // expect: game-cycle
