#pragma once
// Reading the registered fields of one object (a configuration object, a material, any
// described class) from a JSON data file. Scene and template files use the same field
// codecs through the scene loader.
//
// Every bad value gives one error line of the form
//     <file> at "<JSON pointer>": expected <what>, got <what was there>
// and leaves its field at the value it had (the class's default).

#include "engine/core/asset.hpp"
#include "engine/core/component_type.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Fills the registered fields of `object` (of data type `type`) from the JSON object at
/// `pointer` ("" = the root) of `file`. Logs one error line per bad value (file path, JSON
/// pointer, what was expected) and leaves that field at its default. False when the
/// file cannot be read or parsed at all, or the value at `pointer` is not an object.
///
/// `object` points at the described class itself (for a component class: at its
/// Component base). The object's key "type" is not a field: it names the file's class
/// (see ReadTypeName) and is skipped. References to objects are refused (only scene and
/// template files hold objects); {"template": ...} references load through the current
/// engine's TemplateLibrary when there is one.
bool ReadObjectFromFile(const DataType& type, void* object, const std::filesystem::path& file,
                        std::string_view pointer, AssetResolver* assets);

/// Like ReadObjectFromFile, from text in memory; `name` stands for the file in error lines.
bool ReadObjectFromText(const DataType& type, void* object, std::string_view text,
                        std::string_view name, std::string_view pointer, AssetResolver* assets);

/// The registered fields of `object` as a JSON object (pretty-printed), the form the
/// readers take: reading it back into a default object gives the same values.
/// References to objects are written as null (no scene frames them here).
std::string WriteObjectToText(const DataType& type, const void* object);

/// The string under the root key "type" of `file` (the class a configuration file holds,
/// "GameConfigs"); nullopt when the file cannot be read or parsed (logged) or has no such
/// string (not logged: the caller knows what it wanted).
std::optional<std::string> ReadTypeName(const std::filesystem::path& file);

/// A JSON data file parsed once, for callers that look at it more than once (its type
/// name, then its fields).
class DataFile {
public:
    /// The parsed file; null, with one error line, when it cannot be read or parsed.
    static std::unique_ptr<DataFile> Open(const std::filesystem::path& file);
    /// Parses `text`; `name` stands for the file in error lines.
    static std::unique_ptr<DataFile> FromText(std::string_view text, std::string_view name);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    /// The path or name given when it was opened.
    const std::string& Name() const;
    /// The string at `pointer`, or nullopt when there is none.
    std::optional<std::string> StringAt(std::string_view pointer) const;
    /// The string at "/type", or nullopt.
    std::optional<std::string> TypeName() const { return StringAt("/type"); }
    /// Like ReadObjectFromFile, on this file.
    bool ReadObject(const DataType& type, void* object, std::string_view pointer,
                    AssetResolver* assets) const;
    /// Logs one error line about this file in the loader's form.
    void Error(std::string_view pointer, std::string_view message) const;

private:
    struct Impl;
    explicit DataFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
