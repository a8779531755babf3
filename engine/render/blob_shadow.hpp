#pragma once
// Blob shadows: a soft dark patch on the ground under an object, the engine's only
// shadows (cheap on phones and in software rendering).

#include "engine/core/component.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>

namespace engine {

/// How a blob shadow finds the ground.
enum class ShadowProjection : std::uint8_t {
    Raycast,     ///< a ray straight down from the object (physics); no hit, no shadow
    FixedHeight, ///< the plane y = groundHeight
};

template <>
struct EnumNames<ShadowProjection> {
    static constexpr EnumName<ShadowProjection> kNames[] = {
        {"Raycast", ShadowProjection::Raycast}, {"FixedHeight", ShadowProjection::FixedHeight}};
};

/// A soft dark quad lying flat under the object, turned with the object's heading. It
/// fades as the object rises above the ground (gone at maxDistance). Drawn from quality
/// level 1 up. Without a physics system a Raycast shadow falls back to groundHeight.
class BlobShadow final : public Component {
public:
    /// Width (object's x) and length (object's z) on the ground, metres.
    Vector2 size{2.0f, 4.0f};
    /// Darkness right under the object, 0..1.
    float opacity = 0.55f;
    ShadowProjection projection = ShadowProjection::Raycast;
    float groundHeight = 0.0f;
    /// How far below the object the ground may be, metres.
    float maxDistance = 20.0f;
    /// The layers the ray looks for ground on: leave the object's own colliders' layer
    /// out, or the shadow lands on the object itself.
    LayerMask groundLayers = LayerMask::Everything();

    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
