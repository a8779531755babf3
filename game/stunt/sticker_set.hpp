#pragma once
// A sticker or decal that buttons and events show and hide.

#include "engine/core/behaviour.hpp"

namespace game {

/// `SetActive(Active)` shows (true) or hides (false) its own object.
class StickerSet : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder& b);

    void SetActive(bool Active);
};

} // namespace game
