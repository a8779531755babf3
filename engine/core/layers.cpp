#include "engine/core/layers.hpp"

namespace engine {

TagTable::TagTable() {
    names_.emplace_back("Untagged");
}

std::uint16_t TagTable::Add(std::string_view tag) {
    if (auto found = Find(tag))
        return *found;
    names_.emplace_back(tag);
    return static_cast<std::uint16_t>(names_.size() - 1);
}

std::optional<std::uint16_t> TagTable::Find(std::string_view tag) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == tag)
            return static_cast<std::uint16_t>(i);
    return std::nullopt;
}

std::string_view TagTable::Name(std::uint16_t index) const {
    return index < names_.size() ? std::string_view(names_[index]) : std::string_view();
}

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[2] = "Ignore Raycast";
    names_[5] = "UI";
}

bool LayerTable::SetName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount)
        return false;
    names_[layer] = std::string(name);
    return true;
}

std::string_view LayerTable::Name(int layer) const {
    return layer >= 0 && layer < kCount ? std::string_view(names_[layer]) : std::string_view();
}

int LayerTable::Find(std::string_view name) const {
    if (name.empty())
        return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name)
            return i;
    return -1;
}

LayerMask LayerTable::Mask(std::initializer_list<std::string_view> names) const {
    LayerMask mask;
    for (std::string_view n : names)
        mask = mask | LayerMask::Of(Find(n));
    return mask;
}

} // namespace engine
