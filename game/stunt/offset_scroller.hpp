#pragma once
// A texture that slides: water, belts, signs.

#include "engine/core/behaviour.hpp"
#include "engine/math/vector2.hpp"
#include "engine/scene/material.hpp"

#include <string>

namespace game {

/// Slides the texture of its renderer's material up its surface: every frame the texture
/// offset becomes (the offset it had at start across, the fractional part of game time ×
/// `scrollSpeed` along). The material is shared, so every object drawn with it slides
/// together. Disabling puts the offset it had at start back.
class OffsetScroller : public engine::Behaviour {
public:
    /// Texture lengths per second.
    float scrollSpeed = 0.0f;
    /// The material's texture slot that slides; the main texture is the one there is.
    std::string MainTex = "_MainTex";
    engine::Vector2 savedOffset{};

    static void Describe(engine::TypeBuilder& b);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    engine::Material* Target() const;
    bool saved_ = false;
};

} // namespace game
