#pragma once
// Data assets: configuration objects and materials, read from JSON files of the form
//
//   {"type": "Configurations", "fields": {"worlds": [...], ...}}
//
// "type" is the registered name of the class (its DataType name); "fields" sets the
// fields the class registers with Describe, the rest keeping their defaults. A file whose
// type is another class loads as null with one error line, like a missing file.
//
// The class lists its fields as a component does (value_codec.hpp says what a file can
// hold; this header includes it, so Describe may be defined inline):
//
//   class Configurations : public engine::Asset {
//   public:
//       std::vector<WorldInfo> worlds;
//       static void Describe(engine::TypeBuilder& b) {
//           b.Field<&Configurations::worlds>("worlds");
//       }
//   };

#include "engine/core/component_type.hpp"
#include "engine/core/value_codec.hpp"
#include "engine/scene/resources_kind.hpp"

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

/// An asset class read from a data file: an Asset with `static void Describe(TypeBuilder&)`.
template <class T>
concept DataAssetClass =
    std::derived_from<T, Asset> && DescribedData<T> && std::is_default_constructible_v<T>;

namespace detail {
/// What the data-file loader needs of one data class.
struct DataAssetClassInfo {
    const DataType& (*type)();
    std::shared_ptr<Asset> (*make)();
    /// The object DataType fields address (the class itself, not its Asset base).
    void* (*object)(Asset&);
};
std::shared_ptr<Asset> LoadDataAsset(Resources& resources, std::string_view name,
                                     const DataAssetClassInfo& info);
void ListDataAssets(const Resources& resources, std::string_view folder,
                    const DataAssetClassInfo& info, std::vector<std::string>& names);
// How messages name a data class's files: "\"Sky\" data file".
std::string DataFileDescription(std::string_view typeName);

template <class T>
const DataAssetClassInfo& DataAssetClassInfoOf() {
    static const DataAssetClassInfo info{
        []() -> const DataType& { return DataTypeOf<T>(); },
        []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); },
        [](Asset& a) -> void* { return static_cast<T*>(&a); }};
    return info;
}
} // namespace detail

/// The loader of data class `T`: NAME.json whose "type" is T's registered name.
template <DataAssetClass T>
const AssetKind& DataAssetKind() {
    static const AssetKind kind{
        TypeKeyOf<T>(), detail::DataFileDescription(DataTypeOf<T>().Name()),
        [](Resources& r, std::string_view name) {
            return detail::LoadDataAsset(r, name, detail::DataAssetClassInfoOf<T>());
        },
        [](const Resources& r, std::string_view folder, std::vector<std::string>& names) {
            detail::ListDataAssets(r, folder, detail::DataAssetClassInfoOf<T>(), names);
        }};
    return kind;
}

} // namespace engine
