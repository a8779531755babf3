#pragma once
// Private to engine/scene: it shows the JSON library.
#include <nlohmann/json.hpp>
