#pragma once
// Materials: how a surface is drawn, as data. A material file is a data asset
// (config_asset.hpp) of type "Material":
//
//   {"type": "Material",
//    "fields": {"shader": "Unlit", "color": [1, 0.5, 0, 1], "mainTexture": "textures/road",
//               "textureScale": [4, 1], "textureOffset": [0, 0.5],
//               "floats": [{"name": "_Glossiness", "value": 0.2}]}}

#include "engine/core/component_type.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector2.hpp"
#include "engine/scene/texture.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A shader name with the values it draws with. The renderer reads the fields.
class Material final : public Asset {
public:
    /// One named number a shader reads ("_Glossiness").
    struct FloatProperty {
        std::string name;
        float value = 0.0f;
        static void Describe(TypeBuilder& b);
    };

    std::string shader = "Standard";
    Color color = Color::White();
    /// Null draws with plain colour.
    AssetRef<Texture> mainTexture;
    /// Texture coordinates are multiplied by the scale, then the offset is added.
    Vector2 textureScale{1.0f, 1.0f};
    Vector2 textureOffset{0.0f, 0.0f};
    std::vector<FloatProperty> floats;

    /// The named number, or `fallback` when the material has none of that name.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    bool HasFloat(std::string_view name) const;
    /// Sets the named number, adding it when missing.
    void SetFloat(std::string_view name, float value);

    static void Describe(TypeBuilder& b);
};

} // namespace engine
