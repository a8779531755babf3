#pragma once
// Resources by name: assets loaded from the assets folder and cached by (class, name).
//
//   Resources resources(FindAssetsFolder(argv[0]));
//   engine.SetService<Resources>(&resources);
//   AssetRef<Configurations> config = resources.Load<Configurations>("config/GameConfigs");
//   std::vector<AssetRef<Sprite>> avatars;
//   resources.LoadAll<Sprite>("sprites/dummyAvatar", avatars);
//
// A name is the path below the assets folder without extension. Each asset class knows
// its own file: textures are NAME.png, sprites NAME.png (or a region of an atlas, see
// sprite.hpp), fonts NAME.ttf, audio clips NAME.wav or NAME.ogg, and data classes
// (configuration objects, materials) NAME.json holding {"type": ..., "fields": {...}}.
// A missing or wrongly typed resource loads as null with one error line naming the
// resource, the file and what was expected; the caller decides what to do without it.

#include "engine/core/asset.hpp"
#include "engine/core/routine.hpp"
#include "engine/scene/config_asset.hpp"
#include "engine/scene/resources_kind.hpp"

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Where the game's assets are: `chosen` when it names a folder (the --assets flag; a
/// missing one gets an error line and the search goes on), else the folder installed
/// beside the executable (<exe dir>/../share/lanefire/assets, then <exe dir>/assets),
/// else the source tree's assets/ (the LANEFIRE_SOURCE_DIR variable, then the source
/// folder this engine was compiled from). Empty, with an error line, when none exists.
std::filesystem::path FindAssetsFolder(const char* argv0, const std::filesystem::path& chosen = {});

/// The loader of asset class `T`, registered by key on first use: its own for a
/// FileAssetClass, the data-file loader for a data class (see config_asset.hpp).
template <class T>
const AssetKind& AssetKindOf() {
    static const AssetKind& kind = []() -> const AssetKind& {
        static_assert(FileAssetClass<T> || DataAssetClass<T>,
                      "an asset class needs static Kind() or static Describe(TypeBuilder&)");
        const AssetKind* k = nullptr;
        if constexpr (FileAssetClass<T>)
            k = &T::Kind();
        else
            k = &DataAssetKind<T>();
        detail::RegisterAssetKind(*k);
        return *k;
    }();
    return kind;
}

/// The resource cache: loads assets by class and name, and keeps each one while anything
/// holds it (until UnloadUnused). Also the resolver the scene loader names assets through.
class Resources final : public AssetResolver {
public:
    /// Assets are looked up below `folder`.
    explicit Resources(std::filesystem::path folder);
    ~Resources() override;
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    /// The asset of class `T` named `name`: the cached one if it is still held, else
    /// loaded now. Null (with one error line) when missing, of another class, or corrupt.
    template <class T>
    AssetRef<T> Load(std::string_view name) {
        return std::static_pointer_cast<T>(LoadKind(AssetKindOf<T>(), name));
    }

    /// Replaces `out` with every asset of class `T` in `folder` and the folders below it
    /// ("" is the whole assets folder), sorted by name. Files that fail to load are left
    /// out (each with its own error line); a missing folder gives one error line.
    template <class T>
    void LoadAll(std::string_view folder, std::vector<AssetRef<T>>& out) {
        out.clear();
        std::vector<std::string> names;
        ListKind(AssetKindOf<T>(), folder, names);
        for (const std::string& name : names)
            if (AssetRef<T> asset = Load<T>(name))
                out.push_back(std::move(asset));
    }

    /// Makes a data class known to Resolve before any code has loaded one with Load<T>
    /// (scene files name assets by class key only).
    template <class T>
    static void RegisterType() {
        AssetKindOf<T>();
    }

    /// Drops every cached asset that nothing outside the cache holds (also those held
    /// only by other unused assets, such as a sprite's texture). Done at once; routines
    /// may `co_await` the result, which reports how many assets went.
    class UnloadOperation final : public AsyncOperation {
    public:
        bool IsDone() const override { return true; }
        std::size_t Released() const { return released_; }

    private:
        friend class Resources;
        std::size_t released_ = 0;
    };
    const UnloadOperation& UnloadUnused();

    /// Assets in the cache now (held or not).
    std::size_t CachedCount() const { return cache_.size(); }

    /// The asset of the class with key `type`: what the scene loader calls. Null, with an
    /// error line, when the class was never registered or the asset does not load.
    std::shared_ptr<Asset> Resolve(TypeKey type, std::string_view name) override;

    // --- for the loaders of asset classes ---
    /// The file of resource `name` with `extension` (".png").
    std::filesystem::path FileOf(std::string_view name, std::string_view extension) const;
    /// Appends the names of the files ending in `extension` below `folder` (one file
    /// extension only: sidecars such as "x.sprite.json" are not resources of their own).
    void ListFiles(std::string_view folder, std::string_view extension,
                   std::vector<std::string>& names) const;
    /// "file missing", naming the files of that name with other extensions if any (what
    /// a wrongly typed request usually finds).
    std::string MissingFile(std::string_view name) const;
    /// Writes the one error line of a resource that does not load.
    static void LogFailure(std::string_view name, const std::filesystem::path& file,
                           std::string_view problem, std::string_view expected);

private:
    struct Key {
        TypeKey type;
        std::string name;
    };
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.type != b.type)
                return std::less<TypeKey>()(a.type, b.type);
            return std::string_view(a.name) < std::string_view(b.name);
        }
    };
    struct KeyView {
        TypeKey type;
        std::string_view name;
    };

    std::shared_ptr<Asset> LoadKind(const AssetKind& kind, std::string_view name);
    void ListKind(const AssetKind& kind, std::string_view folder, std::vector<std::string>& names);

    std::filesystem::path folder_;
    std::map<Key, std::shared_ptr<Asset>, KeyLess> cache_;
    // Assets being loaded now: a data file naming itself through its fields is refused
    // instead of loading forever.
    std::vector<Key> loading_;
    UnloadOperation unload_;
};

/// True when `name` is a resource name: relative, '/'-separated, no "." or ".." parts,
/// no backslashes; so no scene file can reach outside the assets folder.
bool IsResourceName(std::string_view name);

/// Reads a whole file (at most `maxBytes`); false with `error` set otherwise.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<unsigned char>& out,
                   std::string& error, std::size_t maxBytes = std::size_t(512) << 20);

} // namespace engine
