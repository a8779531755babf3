#pragma once
// The shield bubble's surface: its texture scrolls sideways for ever.

#include "engine/core/behaviour.hpp"

namespace game {

/// On an object with a MeshRenderer: every frame the horizontal offset of its material's
/// main texture is the time since the game started × scrollSpeed, so the pattern slides
/// round the bubble. The material is this renderer's own copy: other objects drawn with the
/// same material stay still.
class ShieldMovem : public engine::Behaviour {
public:
    static constexpr float scrollSpeed = 0.8f;

    /// The present offset.
    float offset = 0.0f;

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnFrame() override;
};

} // namespace game
