#pragma once
// A sprite as a flat quad in the world (road signs, tree cut-outs, glows).

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {

/// Draws its sprite in the object's x-y plane, facing -z, sized by the sprite's pixels
/// per unit and placed by its pivot; blended over what is behind it.
class SpriteRenderer final : public Component {
public:
    AssetRef<Sprite> sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    /// Higher orders draw later (on top); ties go back to front.
    int sortingOrder = 0;

    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
