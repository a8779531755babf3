#include "game/game.hpp"

#include "engine/core/engine.hpp"

namespace game {

void Setup(engine::Engine& engine) {
    for (const char* tag : kTags)
        engine.Tags().Add(tag);
    for (const LayerName& layer : kLayers)
        engine.Layers().SetName(layer.index, layer.name);
}

} // namespace game
