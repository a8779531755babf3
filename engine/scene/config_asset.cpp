#include "engine/scene/config_asset.hpp"

#include "engine/scene/data_reader.hpp"
#include "engine/scene/resources.hpp"

#include "engine/scene/resources_json.hpp"

#include <fmt/format.h>

namespace engine::detail {

namespace {

bool ParseDataFile(const std::vector<unsigned char>& bytes, Json& json, std::string& problem) {
    if (!ParseJsonBytes(bytes, json, problem))
        return false;
    if (!json.is_object()) {
        problem = "the top level is not an object";
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<Asset> LoadDataAsset(Resources& resources, std::string_view name,
                                     const DataAssetClassInfo& info) {
    const DataType& type = info.type();
    const std::string expected = "a data file of type \"" + std::string(type.Name()) + "\"";
    const std::filesystem::path file = resources.FileOf(name, ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Resources::LogFailure(name, file, resources.MissingFile(name), expected);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string problem;
    Json json;
    if (!ReadWholeFile(file, bytes, problem, std::size_t(64) << 20) ||
        !ParseDataFile(bytes, json, problem)) {
        Resources::LogFailure(name, file, problem, expected);
        return nullptr;
    }
    const auto typeIt = json.find("type");
    if (typeIt == json.end() || !typeIt->is_string()) {
        Resources::LogFailure(name, file, "no \"type\" string", expected);
        return nullptr;
    }
    if (typeIt->get_ref<const std::string&>() != type.Name()) {
        Resources::LogFailure(
            name, file, "holds a \"" + typeIt->get_ref<const std::string&>() + "\"", expected);
        return nullptr;
    }
    const auto fields = json.find("fields");
    if (fields != json.end() && !fields->is_object()) {
        Resources::LogFailure(name, file, "\"fields\" is not an object", expected);
        return nullptr;
    }
    std::shared_ptr<Asset> asset = info.make();
    // Bad field values each log their own line and keep the class's defaults; the asset
    // still loads, as a scene does with a bad field.
    if (fields != json.end()) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ReadObjectFromText(type, info.object(*asset), text, file.string(), "/fields", &resources);
    }
    return asset;
}

std::string DataFileDescription(std::string_view typeName) {
    return fmt::format("\"{}\" data file", typeName);
}

void ListDataAssets(const Resources& resources, std::string_view folder,
                    const DataAssetClassInfo& info, std::vector<std::string>& names) {
    std::vector<std::string> files;
    resources.ListFiles(folder, ".json", files);
    const std::string_view wanted = info.type().Name();
    for (std::string& name : files) {
        std::vector<unsigned char> bytes;
        std::string problem;
        Json json;
        // Files of other classes belong to the folder too; they are simply not listed.
        if (!ReadWholeFile(resources.FileOf(name, ".json"), bytes, problem,
                           std::size_t(64) << 20) ||
            !ParseDataFile(bytes, json, problem))
            continue;
        const auto typeIt = json.find("type");
        if (typeIt != json.end() && typeIt->is_string() &&
            typeIt->get_ref<const std::string&>() == wanted)
            names.push_back(std::move(name));
    }
}

} // namespace engine::detail
