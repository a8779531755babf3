#include "engine/platform/window.hpp"
#include "game/game.hpp"
#include "tests/support/fixture.hpp" // expect: layer
#include "tools/gen/shapes.hpp"      // expect: layer

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <sqlite3.h> // expect: library
