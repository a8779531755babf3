#include "engine/scene/material.hpp"

#include "engine/core/value_codec.hpp"

#include <algorithm>

namespace engine {

void Material::FloatProperty::Describe(TypeBuilder& b) {
    b.Field<&FloatProperty::name>("name");
    b.Field<&FloatProperty::value>("value");
}

void Material::Describe(TypeBuilder& b) {
    b.Field<&Material::shader>("shader");
    b.Field<&Material::color>("color");
    b.Field<&Material::mainTexture>("mainTexture");
    b.Field<&Material::textureScale>("textureScale");
    b.Field<&Material::textureOffset>("textureOffset");
    b.Field<&Material::floats>("floats");
}

float Material::GetFloat(std::string_view name, float fallback) const {
    for (const FloatProperty& f : floats)
        if (f.name == name)
            return f.value;
    return fallback;
}

bool Material::HasFloat(std::string_view name) const {
    return std::any_of(floats.begin(), floats.end(),
                       [&](const FloatProperty& f) { return f.name == name; });
}

void Material::SetFloat(std::string_view name, float value) {
    for (FloatProperty& f : floats)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats.push_back({std::string(name), value});
}

} // namespace engine
