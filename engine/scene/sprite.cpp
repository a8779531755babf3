#include "engine/scene/sprite.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/resources_json.hpp"

#include <cmath>
#include <optional>

namespace engine {

namespace {

using detail::Json;
using detail::ParseJsonBytes;

constexpr const char* kExpected = "a PNG sprite or a region of an atlas";

/// The sidecar of one image, parsed. Values are checked when a sprite is made from them,
/// so one bad region costs that region only.
struct Sidecar {
    std::filesystem::path file;
    Json json;
};

std::optional<Sidecar> ReadSidecar(const std::filesystem::path& file, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(file, bytes, error))
        return std::nullopt;
    Sidecar sidecar{file, {}};
    if (!ParseJsonBytes(bytes, sidecar.json, error))
        return std::nullopt;
    if (!sidecar.json.is_object()) {
        error = "the top level is not an object";
        return std::nullopt;
    }
    return sidecar;
}

bool IsWholeNumber(const Json& v) {
    if (v.is_number_integer())
        return true;
    if (!v.is_number_float())
        return false;
    const double d = v.get<double>();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9;
}

/// Reads `count` numbers from the array `v`; whole numbers only when `whole`.
bool ReadNumbers(const Json& v, std::size_t count, bool whole, float* out) {
    if (!v.is_array() || v.size() != count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const Json& e = v[i];
        if (!e.is_number() || (whole && !IsWholeNumber(e)))
            return false;
        const double d = e.get<double>();
        if (!std::isfinite(d))
            return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

void LogValue(const Sidecar& s, const std::string& pointer, std::string_view expected) {
    log::Error("{} at \"{}\": expected {}; the default is used", s.file.string(), pointer,
               expected);
}

/// Pivot and border of one sprite from `settings` (an object of the sidecar); bad values
/// get an error line and the defaults.
void ReadSettings(const Sidecar& s, const Json& settings, const std::string& at, const Rect& rect,
                  Vector2& pivot, Vector4& border) {
    if (const auto it = settings.find("pivot"); it != settings.end()) {
        float p[2];
        if (ReadNumbers(*it, 2, false, p))
            pivot = {p[0], p[1]};
        else
            LogValue(s, at + "/pivot", "[x, y] fractions of the sprite's rect");
    }
    if (const auto it = settings.find("border"); it != settings.end()) {
        float b[4];
        if (ReadNumbers(*it, 4, true, b) && b[0] >= 0 && b[1] >= 0 && b[2] >= 0 && b[3] >= 0 &&
            b[0] + b[2] <= rect.width && b[1] + b[3] <= rect.height)
            border = {b[0], b[1], b[2], b[3]};
        else
            LogValue(s, at + "/border",
                     "[left, bottom, right, top] whole pixels that fit inside the rect");
    }
}

float ReadPixelsPerUnit(const Sidecar& s) {
    const auto it = s.json.find("pixelsPerUnit");
    if (it == s.json.end())
        return 100.0f;
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() > 0)
        return it->get<float>();
    LogValue(s, "/pixelsPerUnit", "a number above 0");
    return 100.0f;
}

bool IsRegionName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && IsResourceName(name);
}

std::shared_ptr<Asset> LoadWholeImage(Resources& resources, std::string_view name) {
    AssetRef<Texture> texture = resources.Load<Texture>(name); // logs its own failure
    if (!texture)
        return nullptr;
    const Rect rect{0, 0, static_cast<float>(texture->Width()),
                    static_cast<float>(texture->Height())};
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border{};
    float pixelsPerUnit = 100.0f;
    const std::filesystem::path sidecarFile = resources.FileOf(name, ".sprite.json");
    std::error_code ec;
    if (std::filesystem::exists(sidecarFile, ec)) {
        std::string error;
        if (std::optional<Sidecar> s = ReadSidecar(sidecarFile, error)) {
            pixelsPerUnit = ReadPixelsPerUnit(*s);
            ReadSettings(*s, s->json, "", rect, pivot, border);
        } else {
            log::Error("{}: {}; the sprite \"{}\" uses default settings", sidecarFile.string(),
                       error, name);
        }
    }
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, border, pixelsPerUnit);
}

std::shared_ptr<Asset> LoadRegion(Resources& resources, std::string_view name,
                                  std::string_view atlas, std::string_view region) {
    const std::filesystem::path sidecarFile = resources.FileOf(atlas, ".sprite.json");
    std::string error;
    std::optional<Sidecar> s = ReadSidecar(sidecarFile, error);
    if (!s) {
        Resources::LogFailure(name, sidecarFile, error,
                              "the atlas regions of " + std::string(atlas) + ".png");
        return nullptr;
    }
    const auto sprites = s->json.find("sprites");
    const std::string at = "/sprites/" + std::string(region);
    if (sprites == s->json.end() || !sprites->is_object() ||
        !sprites->contains(std::string(region))) {
        Resources::LogFailure(name, resources.FileOf(name, ".png"),
                              "file missing, and " + sidecarFile.string() + " has no region \"" +
                                  std::string(region) + "\"",
                              kExpected);
        return nullptr;
    }
    const Json& settings = (*sprites)[std::string(region)];
    AssetRef<Texture> texture = resources.Load<Texture>(atlas);
    if (!texture)
        return nullptr;
    float r[4];
    const auto rectIt = settings.is_object() ? settings.find("rect") : settings.end();
    if (rectIt == settings.end() || !ReadNumbers(*rectIt, 4, true, r) || r[0] < 0 || r[1] < 0 ||
        r[2] < 1 || r[3] < 1 || r[0] + r[2] > static_cast<float>(texture->Width()) ||
        r[1] + r[3] > static_cast<float>(texture->Height())) {
        Resources::LogFailure(name, sidecarFile, at + "/rect is missing or out of the image",
                              "[x, y, width, height] whole pixels inside the " +
                                  std::to_string(texture->Width()) + " x " +
                                  std::to_string(texture->Height()) + " image");
        return nullptr;
    }
    const Rect rect{r[0], r[1], r[2], r[3]};
    Vector2 pivot{0.5f, 0.5f};
    Vector4 border{};
    ReadSettings(*s, settings, at, rect, pivot, border);
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, border, ReadPixelsPerUnit(*s));
}

std::shared_ptr<Asset> LoadSprite(Resources& resources, std::string_view name) {
    std::error_code ec;
    if (std::filesystem::exists(resources.FileOf(name, ".png"), ec))
        return LoadWholeImage(resources, name);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) {
        const std::string_view atlas = name.substr(0, slash);
        if (std::filesystem::exists(resources.FileOf(atlas, ".png"), ec) &&
            std::filesystem::exists(resources.FileOf(atlas, ".sprite.json"), ec))
            return LoadRegion(resources, name, atlas, name.substr(slash + 1));
    }
    Resources::LogFailure(name, resources.FileOf(name, ".png"), resources.MissingFile(name),
                          kExpected);
    return nullptr;
}

void ListSprites(const Resources& resources, std::string_view folder,
                 std::vector<std::string>& names) {
    std::vector<std::string> images;
    resources.ListFiles(folder, ".png", images);
    for (std::string& image : images) {
        std::string error;
        std::optional<Sidecar> s;
        std::error_code ec;
        const std::filesystem::path sidecarFile = resources.FileOf(image, ".sprite.json");
        if (std::filesystem::exists(sidecarFile, ec))
            s = ReadSidecar(sidecarFile, error);
        bool regions = false;
        if (s)
            if (const auto it = s->json.find("sprites"); it != s->json.end() && it->is_object())
                for (const auto& [region, value] : it->items())
                    if (IsRegionName(region)) {
                        names.push_back(image + "/" + region);
                        regions = true;
                    }
        if (!regions)
            names.push_back(std::move(image));
    }
}

} // namespace

const AssetKind& Sprite::Kind() {
    static const AssetKind kind{TypeKeyOf<Sprite>(), "sprite", &LoadSprite, &ListSprites};
    return kind;
}

Sprite::Sprite(AssetRef<Texture> texture, const Rect& rect, const Vector2& pivot,
               const Vector4& border, float pixelsPerUnit)
    : texture_(std::move(texture))
    , rect_(rect)
    , pivot_(pivot)
    , border_(border)
    , pixelsPerUnit_(pixelsPerUnit) {}

} // namespace engine
