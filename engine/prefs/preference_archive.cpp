#include "engine/prefs/preference_archive.hpp"

#include "engine/prefs/prefs_checks.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr const char* kFormat = "lanefire-prefs";
constexpr int kVersion = 1;

// A JSON pointer token: "~" and "/" are escaped.
std::string PointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

Json FloatJson(float value) {
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest digits that read back as this float; reading them as a double and
    // rounding that to float can, rarely, land on the neighbour, so check and fall back
    // to the exact double.
    const std::string shortest = fmt::format("{}", value);
    const double d = std::strtod(shortest.c_str(), nullptr);
    return static_cast<float>(d) == value ? d : static_cast<double>(value);
}

bool Fail(std::string& error, std::string_view pointer, std::string_view what) {
    error = fmt::format("at \"{}\": {}", pointer, what);
    return false;
}

bool ParseEntry(const std::string& key, const Json& entry, const std::string& pointer,
                std::vector<PreferenceEntry>& out, std::string& error) {
    std::string why;
    if (!detail::CheckKey(key, why))
        return Fail(error, pointer, fmt::format("refused {}", why));
    if (!entry.is_object() || entry.size() != 1)
        return Fail(error, pointer,
                    "expected an object with one member: \"int\", \"float\" or \"string\"");
    const auto member = entry.begin();
    const std::string& kind = member.key();
    const Json& value = member.value();
    const std::string at = pointer + "/" + PointerToken(kind);
    if (kind == "int") {
        constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
        constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
        const bool fits =
            (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(kMax)) ||
            (value.is_number_integer() && !value.is_number_unsigned() &&
             value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax);
        if (!fits)
            return Fail(error, at,
                        fmt::format("expected a whole number from {} to {}", kMin, kMax));
        out.emplace_back(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
    } else if (kind == "float") {
        double d = 0;
        if (value.is_number())
            d = value.get<double>();
        else if (value == "inf")
            d = std::numeric_limits<double>::infinity();
        else if (value == "-inf")
            d = -std::numeric_limits<double>::infinity();
        else
            return Fail(error, at, "expected a number, \"inf\" or \"-inf\"");
        if (!detail::FitsFloat(d))
            return Fail(error, at, "the number is beyond the range of a 32-bit float");
        out.emplace_back(key, static_cast<float>(d));
    } else if (kind == "string") {
        if (!value.is_string())
            return Fail(error, at, "expected a string");
        const auto& s = value.get_ref<const std::string&>();
        if (!detail::CheckString(s, why))
            return Fail(error, at, fmt::format("refused {}", why));
        out.emplace_back(key, s);
    } else {
        return Fail(error, at, "unknown kind (expected \"int\", \"float\" or \"string\")");
    }
    return true;
}

} // namespace

std::string ExportPreferences(const PreferenceStore& store) {
    // Ordered, so the file reads format, version, then the values in key order.
    using Ordered = nlohmann::ordered_json;
    Ordered values = Ordered::object();
    for (const std::string& key : store.Keys()) {
        const std::optional<PreferenceValue> value = store.Get(key);
        if (!value)
            continue;
        if (const auto* i = std::get_if<std::int32_t>(&*value))
            values[key] = {{"int", *i}};
        else if (const auto* f = std::get_if<float>(&*value))
            values[key] = {{"float", Ordered(FloatJson(*f))}};
        else
            values[key] = {{"string", std::get<std::string>(*value)}};
    }
    Ordered root = Ordered::object();
    root["format"] = kFormat;
    root["version"] = kVersion;
    root["values"] = std::move(values);
    // The store holds UTF-8 only, so dumping cannot meet a byte it has to refuse.
    return root.dump(2) + "\n";
}

std::optional<std::vector<PreferenceEntry>> ParsePreferenceArchive(std::string_view text,
                                                                   std::string& error) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = fmt::format("not JSON: {}", e.what());
        return std::nullopt;
    }
    if (!root.is_object()) {
        Fail(error, "", "expected an object with \"format\", \"version\" and \"values\"");
        return std::nullopt;
    }
    for (const auto& [name, value] : root.items())
        if (name != "format" && name != "version" && name != "values") {
            Fail(error, std::string("/").append(PointerToken(name)), "unknown member");
            return std::nullopt;
        }
    const auto format = root.find("format");
    if (format == root.end() || *format != kFormat) {
        Fail(error, "/format", fmt::format("expected \"{}\"", kFormat));
        return std::nullopt;
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || *version != kVersion) {
        Fail(error, "/version",
             fmt::format("expected {} (the only version this build reads)", kVersion));
        return std::nullopt;
    }
    const auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        Fail(error, "/values", "expected an object of keys");
        return std::nullopt;
    }
    std::vector<PreferenceEntry> entries;
    entries.reserve(values->size());
    for (const auto& [key, entry] : values->items())
        if (!ParseEntry(key, entry, "/values/" + PointerToken(key), entries, error))
            return std::nullopt;
    return entries;
}

bool ImportPreferences(PreferenceStore& store, std::string_view text, std::string& error) {
    std::optional<std::vector<PreferenceEntry>> entries = ParsePreferenceArchive(text, error);
    if (!entries)
        return false;
    store.DeleteAll();
    for (const auto& [key, value] : *entries)
        store.Set(key, value); // checked already: cannot be refused
    if (!store.Save()) {
        error = fmt::format("could not save: {}", store.LastError());
        return false;
    }
    return true;
}

} // namespace engine
