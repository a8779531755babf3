#include "app/main.hpp" // expect: layer
#include "engine/core/object.hpp"
#include "game/game.hpp"
#include "tools/gen/shapes.hpp"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
#include <zlib.h> // expect: unknown
