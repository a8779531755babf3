#pragma once
// Tags and the 32 named layers.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The tags objects may carry. Index 0 is "Untagged"; a game adds its own at start-up.
class TagTable {
public:
    static constexpr std::uint16_t kUntagged = 0;
    TagTable();
    /// Adds a tag (no-op if known) and returns its index.
    std::uint16_t Add(std::string_view tag);
    /// The index of a known tag.
    std::optional<std::uint16_t> Find(std::string_view tag) const;
    std::string_view Name(std::uint16_t index) const;
    std::size_t Count() const { return names_.size(); }

private:
    std::vector<std::string> names_;
};

/// A set of layers, one bit per layer.
struct LayerMask {
    std::uint32_t bits = 0;

    static constexpr LayerMask Everything() { return {0xffffffffu}; }
    static constexpr LayerMask Nothing() { return {0}; }
    static constexpr LayerMask Of(int layer) {
        return {layer >= 0 && layer < 32 ? 1u << layer : 0u};
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (bits & (1u << layer)) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    constexpr LayerMask operator&(LayerMask o) const { return {bits & o.bits}; }
    constexpr LayerMask operator~() const { return {~bits}; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

/// Names for the 32 layers. Unnamed layers have an empty name.
class LayerTable {
public:
    static constexpr int kCount = 32;
    /// Layer 0 "Default", 2 "Ignore Raycast" and 5 "UI" are named from the start.
    LayerTable();
    /// Names a layer (0..31); returns false for an index out of range.
    bool SetName(int layer, std::string_view name);
    std::string_view Name(int layer) const;
    /// The layer with this name, or -1.
    int Find(std::string_view name) const;
    /// The mask of the named layers; unknown names add nothing.
    LayerMask Mask(std::initializer_list<std::string_view> names) const;

private:
    std::string names_[kCount];
};

} // namespace engine
