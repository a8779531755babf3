#include "engine/scene/data_reader.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/data_state.hpp"
#include "engine/scene/json_file.hpp"
#include "engine/scene/template_library.hpp"

#include <fstream>
#include <sstream>

namespace engine {
namespace detail {

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        FileError(file.string(), "", "expected a data file, but it is missing (or not a file)",
                  error);
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        FileError(file.string(), "", "expected a readable data file, but it cannot be read", error);
        return std::nullopt;
    }
    return std::move(text).str();
}

bool ParseJson(std::string_view text, std::string_view name, JsonDocument& out,
               std::string* error) {
    std::string why;
    if (out.Parse(text, why))
        return true;
    FileError(name, "", fmt::format("expected valid JSON: {}", why), error);
    return false;
}

void FileError(std::string_view name, std::string_view pointer, std::string_view message,
               std::string* error) {
    std::string line = fmt::format("{} at \"{}\": {}", name, pointer, message);
    if (error)
        *error = std::move(line);
    else
        log::Error(line);
}

const JsonNode* JsonAt(const JsonNode& root, std::string_view pointer, std::string_view name,
                       bool log) {
    bool malformed = false;
    const JsonNode* at = root.At(pointer, &malformed);
    if (!at && log)
        FileError(name, pointer,
                  malformed ? "expected a JSON pointer such as \"/a/0/b\""
                            : "expected a value here, found none");
    return at;
}

} // namespace detail

using detail::JsonDocument;
using detail::JsonNode;

struct DataFile::Impl {
    std::string name;
    JsonDocument document;
};

namespace {

bool ReadObjectFrom(const JsonNode& root, std::string_view name, const DataType& type, void* object,
                    std::string_view pointer, AssetResolver* assets) {
    const JsonNode* at = detail::JsonAt(root, pointer, name, true);
    if (!at)
        return false;
    Engine* engine = Engine::Current();
    detail::ReadState state{std::string(name), engine, assets};
    if (engine)
        state.SetTemplates(engine->GetService<TemplateLibrary>());
    const DataIn in = state.Root(*at, pointer);
    if (!at->IsObject()) {
        in.Expected(fmt::format("an object of {} fields", type.Name()));
        return false;
    }
    detail::ReadFields(type, object, in, true);
    state.ResolveRefs(nullptr);
    return true;
}

} // namespace

bool ReadObjectFromText(const DataType& type, void* object, std::string_view text,
                        std::string_view name, std::string_view pointer, AssetResolver* assets) {
    JsonDocument document;
    if (!detail::ParseJson(text, name, document))
        return false;
    return ReadObjectFrom(document.Root(), name, type, object, pointer, assets);
}

bool ReadObjectFromFile(const DataType& type, void* object, const std::filesystem::path& file,
                        std::string_view pointer, AssetResolver* assets) {
    const auto text = detail::ReadTextFile(file);
    if (!text)
        return false;
    return ReadObjectFromText(type, object, *text, file.string(), pointer, assets);
}

std::string WriteObjectToText(const DataType& type, const void* object) {
    detail::WriteState state(Engine::Current());
    if (Engine* engine = Engine::Current())
        if (auto* library = engine->GetService<TemplateLibrary>())
            state.templateName = [library](HandleId id) { return library->NameOf(id); };
    DataOut out = state.Out();
    detail::WriteFields(type, object, out);
    return state.Result().dump(2);
}

std::optional<std::string> ReadTypeName(const std::filesystem::path& file) {
    const auto data = DataFile::Open(file);
    return data ? data->TypeName() : std::nullopt;
}

DataFile::DataFile(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)) {}
DataFile::~DataFile() = default;

std::unique_ptr<DataFile> DataFile::Open(const std::filesystem::path& file) {
    const auto text = detail::ReadTextFile(file);
    if (!text)
        return nullptr;
    return FromText(*text, file.string());
}

std::unique_ptr<DataFile> DataFile::FromText(std::string_view text, std::string_view name) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::string(name);
    if (!detail::ParseJson(text, name, impl->document))
        return nullptr;
    return std::unique_ptr<DataFile>(new DataFile(std::move(impl)));
}

const std::string& DataFile::Name() const {
    return impl_->name;
}

std::optional<std::string> DataFile::StringAt(std::string_view pointer) const {
    const JsonNode* at = detail::JsonAt(impl_->document.Root(), pointer, impl_->name, false);
    if (!at || !at->IsString())
        return std::nullopt;
    return std::string(at->String());
}

bool DataFile::ReadObject(const DataType& type, void* object, std::string_view pointer,
                          AssetResolver* assets) const {
    return ReadObjectFrom(impl_->document.Root(), impl_->name, type, object, pointer, assets);
}

void DataFile::Error(std::string_view pointer, std::string_view message) const {
    detail::FileError(impl_->name, pointer, message);
}

} // namespace engine
