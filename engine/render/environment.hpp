#pragma once
// The world's surroundings: the sky gradient, ambient light and distance fog. The
// renderer holds one set (RenderSettings); each world scene brings its own through an
// Environment component, or code swaps the sky at run time (Renderer::SetSky).
//
// A sky file is a data asset of type "Sky":
//
//   {"type": "Sky", "fields": {"topColor": "#2a5fb0", "horizonColor": "#bcd4ee",
//                              "bottomColor": "#44505c", "exponent": 1.5}}

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/config_asset.hpp"
#include "engine/scene/material.hpp"

#include <cstdint>

namespace engine {

/// A sky gradient: `horizonColor` at the horizon, blending to `topColor` straight up and
/// to `bottomColor` straight down; `exponent` above 1 keeps the horizon colour lower.
class Sky final : public Asset {
public:
    Color topColor{0.16f, 0.37f, 0.69f, 1.0f};
    Color horizonColor{0.74f, 0.83f, 0.93f, 1.0f};
    Color bottomColor{0.27f, 0.31f, 0.36f, 1.0f};
    float exponent = 1.0f;

    static void Describe(TypeBuilder& b);
    /// The colour the sky shows in the unit direction `direction`.
    Color Sample(const Vector3& direction) const;

    /// The gradient a one-colour sky material stands for (a world's "Skybox" material): its
    /// colour straight up, lifted 45% towards white at the horizon, 35% of it below the
    /// horizon; the float "_Exponent" (default 1.5) shapes the blend.
    static Sky FromMaterial(const Material& material);
};

/// Where the ambient light comes from.
enum class AmbientSource : std::uint8_t {
    Sky,   ///< the sky's colours, refreshed when the sky changes
    Color, ///< the render settings' ambientColor as given
};

template <>
struct EnumNames<AmbientSource> {
    static constexpr EnumName<AmbientSource> kNames[] = {{"Sky", AmbientSource::Sky},
                                                         {"Color", AmbientSource::Color}};
};

/// The renderer's environment: sky, ambient light, fog.
struct RenderSettings {
    Sky sky;
    AmbientSource ambientSource = AmbientSource::Sky;
    /// With AmbientSource::Color: the ambient light. With Sky: written by RefreshAmbient.
    Color ambientColor{0.45f, 0.5f, 0.55f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Color fogColor{0.74f, 0.83f, 0.93f, 1.0f};
    /// Linear fog: none before fogStart metres from the camera, full at fogEnd.
    float fogStart = 60.0f;
    float fogEnd = 400.0f;

    /// Recomputes ambientColor from the sky when the ambient source is the sky: the sky's
    /// colours weighted as a hemisphere above the ground sees them.
    void RefreshAmbient();
};

/// Puts its sky, ambient and fog into the renderer's settings when enabled (a world
/// scene carries one, so loading the world swaps the sky).
class Environment final : public Component {
public:
    /// The sky to use; null uses the colours below.
    AssetRef<Sky> sky;
    Color topColor{0.16f, 0.37f, 0.69f, 1.0f};
    Color horizonColor{0.74f, 0.83f, 0.93f, 1.0f};
    Color bottomColor{0.27f, 0.31f, 0.36f, 1.0f};
    float exponent = 1.0f;
    AmbientSource ambientSource = AmbientSource::Sky;
    Color ambientColor{0.45f, 0.5f, 0.55f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Color fogColor{0.74f, 0.83f, 0.93f, 1.0f};
    float fogStart = 60.0f;
    float fogEnd = 400.0f;

    static void Describe(TypeBuilder& b);
    /// Writes these values into `settings` and refreshes the ambient light.
    void ApplyTo(RenderSettings& settings) const;

protected:
    void OnEnable() override;
};

} // namespace engine
