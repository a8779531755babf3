#pragma once
// Assets: things loaded by name from the assets folder (configuration objects, textures,
// sprites, fonts, audio clips, materials). Scene files name them; fields hold them as
// AssetRef<T>, which keeps an asset alive while anything still uses it.

#include "engine/core/type_key.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Base of every loadable asset. Its name is the path below the assets folder without
/// extension ("config/GameConfigs", "sprites/dummyAvatar/avatar_03").
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_ = std::string(name); }

private:
    std::string name_;
};

/// A shared reference to an asset; empty when the asset is missing.
template <class T>
using AssetRef = std::shared_ptr<T>;

/// Finds assets by type and name while a file loads. The resource cache implements it;
/// a loader given none leaves every asset reference empty.
class AssetResolver {
public:
    virtual ~AssetResolver() = default;
    /// The asset of the class with key `type` named `name`, or null (the resolver logs why).
    virtual std::shared_ptr<Asset> Resolve(TypeKey type, std::string_view name) = 0;
};

} // namespace engine
