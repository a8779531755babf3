#pragma once
// Lights. The world is lit by one directional light (the sun or moon) and the ambient
// light of the render settings.

#include "engine/core/component.hpp"
#include "engine/math/color.hpp"

#include <cstdint>

namespace engine {

/// The kinds of light the renderer knows.
enum class LightType : std::uint8_t { Directional };

template <>
struct EnumNames<LightType> {
    static constexpr EnumName<LightType> kNames[] = {{"Directional", LightType::Directional}};
};

/// A light on its object, shining along the object's forward axis. Of several enabled
/// directional lights the brightest (colour × intensity) lights the world.
class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;

    static void Describe(TypeBuilder& b);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int slot_ = -1;
};

} // namespace engine
