#include "engine/render/environment.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

#include <cmath>

namespace engine {

void Sky::Describe(TypeBuilder& b) {
    b.Field<&Sky::topColor>("topColor");
    b.Field<&Sky::horizonColor>("horizonColor");
    b.Field<&Sky::bottomColor>("bottomColor");
    b.Field<&Sky::exponent>("exponent");
}

Color Sky::Sample(const Vector3& direction) const {
    const float y = scalar::Clamp(direction.y, -1.0f, 1.0f);
    const float e = exponent > 0.0f ? 1.0f / exponent : 1.0f;
    if (y >= 0.0f)
        return Color::Lerp(horizonColor, topColor, std::pow(y, e));
    return Color::Lerp(horizonColor, bottomColor, std::pow(-y, e));
}

Sky Sky::FromMaterial(const Material& material) {
    Sky sky;
    const Color c{material.color.r, material.color.g, material.color.b, 1.0f};
    sky.topColor = c;
    sky.horizonColor = Color::Lerp(c, Color::White(), 0.45f);
    sky.bottomColor = Color{c.r * 0.35f, c.g * 0.35f, c.b * 0.35f, 1.0f};
    sky.exponent = material.GetFloat("_Exponent", 1.5f);
    sky.SetName(material.Name());
    return sky;
}

void RenderSettings::RefreshAmbient() {
    if (ambientSource != AmbientSource::Sky)
        return;
    // What an upward-facing surface sees: mostly the upper sky, some horizon, a little
    // ground bounce.
    Color c = sky.topColor * 0.5f + sky.horizonColor * 0.35f + sky.bottomColor * 0.15f;
    c.a = 1.0f;
    ambientColor = c;
}

void Environment::Describe(TypeBuilder& b) {
    b.Field<&Environment::sky>("sky");
    b.Field<&Environment::topColor>("topColor");
    b.Field<&Environment::horizonColor>("horizonColor");
    b.Field<&Environment::bottomColor>("bottomColor");
    b.Field<&Environment::exponent>("exponent");
    b.Field<&Environment::ambientSource>("ambientSource");
    b.Field<&Environment::ambientColor>("ambientColor");
    b.Field<&Environment::ambientIntensity>("ambientIntensity");
    b.Field<&Environment::fog>("fog");
    b.Field<&Environment::fogColor>("fogColor");
    b.Field<&Environment::fogStart>("fogStart");
    b.Field<&Environment::fogEnd>("fogEnd");
}

void Environment::ApplyTo(RenderSettings& settings) const {
    if (sky) {
        settings.sky.topColor = sky->topColor;
        settings.sky.horizonColor = sky->horizonColor;
        settings.sky.bottomColor = sky->bottomColor;
        settings.sky.exponent = sky->exponent;
        settings.sky.SetName(sky->Name());
    } else {
        settings.sky.topColor = topColor;
        settings.sky.horizonColor = horizonColor;
        settings.sky.bottomColor = bottomColor;
        settings.sky.exponent = exponent;
        settings.sky.SetName(Object().Name());
    }
    settings.ambientSource = ambientSource;
    settings.ambientColor = ambientColor;
    settings.ambientIntensity = ambientIntensity;
    settings.fog = fog;
    settings.fogColor = fogColor;
    settings.fogStart = fogStart;
    settings.fogEnd = fogEnd;
    settings.RefreshAmbient();
}

void Environment::OnEnable() {
    if (Renderer* r = GetEngine().GetService<Renderer>())
        ApplyTo(r->Settings());
}

} // namespace engine
