#pragma once
// How the resource cache loads one asset class. File kinds (textures, sprites, fonts,
// audio clips) bring their own loader through `static const AssetKind& Kind()`; data
// classes (configuration objects, materials) share the data-file loader of
// config_asset.hpp. Kinds are registered by class key so the scene loader, which knows
// an asset field only by its key, can ask for one.

#include "engine/core/asset.hpp"
#include "engine/core/type_key.hpp"

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

/// The loader of one asset class.
struct AssetKind {
    TypeKey key = nullptr;
    /// What log lines call the class ("PNG texture", "Configurations").
    std::string what;
    /// Loads the asset `name`; on failure writes one error line (see
    /// Resources::LogFailure) and returns null.
    std::shared_ptr<Asset> (*load)(Resources&, std::string_view name) = nullptr;
    /// Appends the names of every asset of the class below `folder`, in any order.
    void (*list)(const Resources&, std::string_view folder,
                 std::vector<std::string>& names) = nullptr;
};

/// An asset class with a file format of its own.
template <class T>
concept FileAssetClass = std::derived_from<T, Asset> && requires {
    { T::Kind() } -> std::same_as<const AssetKind&>;
};

namespace detail {
/// Makes a kind findable by key; a second kind with the same key is ignored.
void RegisterAssetKind(const AssetKind& kind);
/// The kind registered for `key`, or null.
const AssetKind* FindAssetKind(TypeKey key);
} // namespace detail

} // namespace engine
