#include "game/ui/page.hpp"

#include "app/host.hpp"                // expect: layer
#include "engine/platform/window.hpp"  // expect: platform
#include "engine/scene/json_state.hpp" // expect: library
#include "game/game.hpp"               // expect: game-cycle

#include <fmt/format.h>      // expect: library
#include <nlohmann/json.hpp> // expect: library
