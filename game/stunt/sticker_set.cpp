/*
 * Switches its own object on or off through a message registered by name.
 */
#include "game/stunt/sticker_set.hpp"

#include "engine/core/engine.hpp"

namespace game {

void StickerSet::SetActive(bool Active) {
    Object().SetActive(Active);
}

void StickerSet::Describe(engine::TypeBuilder& b) {
    b.Message<&StickerSet::SetActive>("SetActive");
}

} // namespace game
