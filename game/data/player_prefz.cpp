#include "game/data/player_prefz.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"

#include <array>
#include <cstring>
#include <string>

namespace game {

namespace {

engine::PreferenceStore* s_store = nullptr;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

void LogCorrupt(std::string_view key) {
    engine::log::Error("Corrupt preference file for " + std::string(key));
}

engine::PreferenceStore* StoreOrLog(std::string_view key) {
    engine::PreferenceStore* store = PlayerPrefz::Store();
    if (store == nullptr)
        engine::log::Error("No preference store to use for " + std::string(key));
    return store;
}

// Numbers go into the buffer as 4 bytes, least significant first, on every machine, so a
// save moves between devices unchanged.
void PutUint32(std::vector<std::uint8_t>& bytes, std::size_t& cursor, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[cursor + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    cursor += 4;
}

std::uint32_t TakeUint32(std::span<const std::uint8_t> bytes, std::size_t& cursor) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes[cursor + static_cast<std::size_t>(i)]) << (8 * i);
    cursor += 4;
    return v;
}

void PutFloat(std::vector<std::uint8_t>& bytes, std::size_t& cursor, float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    PutUint32(bytes, cursor, v);
}

float TakeFloat(std::span<const std::uint8_t> bytes, std::size_t& cursor) {
    const std::uint32_t v = TakeUint32(bytes, cursor);
    float f = 0;
    std::memcpy(&f, &v, 4);
    return f;
}

bool SaveBytes(std::string_view key, std::span<const std::uint8_t> bytes) {
    engine::PreferenceStore* store = StoreOrLog(key);
    return store != nullptr && store->SetString(key, EncodeBase64(bytes));
}

// The components of one element in stored order.
template <class T>
struct Components;
template <>
struct Components<float> {
    static constexpr std::size_t kCount = 1;
    static constexpr ArrayType kType = ArrayType::Float;
    static std::array<float, 1> Of(float v) { return {v}; }
    static float From(const float* c) { return c[0]; }
};
template <>
struct Components<engine::Vector2> {
    static constexpr std::size_t kCount = 2;
    static constexpr ArrayType kType = ArrayType::Vector2;
    static std::array<float, 2> Of(engine::Vector2 v) { return {v.x, v.y}; }
    static engine::Vector2 From(const float* c) { return {c[0], c[1]}; }
};
template <>
struct Components<engine::Vector3> {
    static constexpr std::size_t kCount = 3;
    static constexpr ArrayType kType = ArrayType::Vector3;
    static std::array<float, 3> Of(engine::Vector3 v) { return {v.x, v.y, v.z}; }
    static engine::Vector3 From(const float* c) { return {c[0], c[1], c[2]}; }
};
template <>
struct Components<engine::Quaternion> {
    static constexpr std::size_t kCount = 4;
    static constexpr ArrayType kType = ArrayType::Quaternion;
    static std::array<float, 4> Of(engine::Quaternion q) { return {q.x, q.y, q.z, q.w}; }
    static engine::Quaternion From(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};
template <>
struct Components<engine::Color> {
    static constexpr std::size_t kCount = 4;
    static constexpr ArrayType kType = ArrayType::Color;
    static std::array<float, 4> Of(engine::Color c) { return {c.r, c.g, c.b, c.a}; }
    static engine::Color From(const float* c) { return {c[0], c[1], c[2], c[3]}; }
};

// Writes a numeric array: the type byte, then every component as 4 bytes.
template <class T>
bool SetValue(std::string_view key, std::span<const T> array) {
    using C = Components<T>;
    std::vector<std::uint8_t> bytes(1 + 4 * C::kCount * array.size());
    bytes[0] = static_cast<std::uint8_t>(C::kType);
    std::size_t cursor = 1;
    for (const T& element : array)
        for (float f : C::Of(element))
            PutFloat(bytes, cursor, f);
    return SaveBytes(key, bytes);
}

bool SetInts(std::string_view key, std::span<const std::int32_t> array) {
    std::vector<std::uint8_t> bytes(1 + 4 * array.size());
    bytes[0] = static_cast<std::uint8_t>(ArrayType::Int32);
    std::size_t cursor = 1;
    for (std::int32_t v : array)
        PutUint32(bytes, cursor, static_cast<std::uint32_t>(v));
    return SaveBytes(key, bytes);
}

// Checks a numeric array's buffer; the element count, or nullopt after the error line.
std::optional<std::size_t> CheckNumeric(std::string_view key,
                                        const std::optional<std::vector<std::uint8_t>>& bytes,
                                        ArrayType type, std::size_t components) {
    const std::size_t elementBytes = 4 * components;
    if (!bytes || bytes->empty() || (bytes->size() - 1) % elementBytes != 0) {
        LogCorrupt(key);
        return std::nullopt;
    }
    if ((*bytes)[0] != static_cast<std::uint8_t>(type)) {
        engine::log::Error(std::string(key) + " is not a " + ArrayTypeName(type) + " array");
        return std::nullopt;
    }
    return (bytes->size() - 1) / elementBytes;
}

template <class T>
std::vector<T> DecodeNumeric(std::string_view key, std::string_view text) {
    using C = Components<T>;
    std::vector<T> out;
    const auto bytes = DecodeBase64(text);
    const auto count = CheckNumeric(key, bytes, C::kType, C::kCount);
    if (!count)
        return out;
    out.reserve(*count);
    std::size_t cursor = 1;
    for (std::size_t i = 0; i < *count; ++i) {
        float c[C::kCount];
        for (float& f : c)
            f = TakeFloat(*bytes, cursor);
        out.push_back(C::From(c));
    }
    return out;
}

// The stored text under `key`, or nullopt when the key is missing (or no store).
std::optional<std::string> StoredText(std::string_view key) {
    engine::PreferenceStore* store = StoreOrLog(key);
    if (store == nullptr || !store->HasKey(key))
        return std::nullopt;
    return store->GetString(key);
}

template <class T, class Decode>
std::vector<T> ReadArray(std::string_view key, Decode decode) {
    const auto text = StoredText(key);
    if (!text)
        return {};
    return decode(key, *text);
}

template <class T, class Decode>
std::vector<T> ReadArrayOr(std::string_view key, const T& defaultValue, std::int32_t defaultSize,
                           Decode decode) {
    const auto text = StoredText(key);
    if (!text)
        return std::vector<T>(static_cast<std::size_t>(defaultSize > 0 ? defaultSize : 0),
                              defaultValue);
    return decode(key, *text);
}

// Length of UTF-8 text in UTF-16 code units (a byte that starts no sequence counts one).
std::size_t Utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80)
            continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// One code point at `pos`: its byte length and UTF-16 length, or 0 bytes when the text is
// not well-formed UTF-8 there.
struct CodePoint {
    std::size_t bytes = 0;
    std::size_t units = 0;
};

CodePoint NextCodePoint(std::string_view s, std::size_t pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80)
        return {1, 1};
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return {};
    }
    if (pos + n > s.size())
        return {};
    for (std::size_t i = 1; i < n; ++i) {
        const auto cc = static_cast<unsigned char>(s[pos + i]);
        if ((cc & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {n, cp >= 0x10000 ? 2u : 1u};
}

} // namespace

std::string ArrayTypeName(ArrayType type) {
    switch (type) {
    case ArrayType::Float:
        return "Float";
    case ArrayType::Int32:
        return "Int32";
    case ArrayType::Bool:
        return "Bool";
    case ArrayType::String:
        return "String";
    case ArrayType::Vector2:
        return "Vector2";
    case ArrayType::Vector3:
        return "Vector3";
    case ArrayType::Quaternion:
        return "Quaternion";
    case ArrayType::Color:
        return "Color";
    }
    return std::to_string(static_cast<int>(type));
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t digits = last ? 4 - padding : 4;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            int d = 0;
            if (j < digits) {
                d = Base64Value(text[i + j]);
                if (d < 0)
                    return std::nullopt;
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (digits >= 3)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (digits == 4)
            out.push_back(static_cast<std::uint8_t>(v));
        // Bits a shorter group does not carry must be zero, so one buffer has one text.
        const std::uint32_t unused = digits == 2 ? (v & 0xFFFF) : digits == 3 ? (v & 0xFF) : 0;
        if (unused != 0)
            return std::nullopt;
    }
    return out;
}

void PlayerPrefz::SetStore(engine::PreferenceStore* store) {
    s_store = store;
}

engine::PreferenceStore* PlayerPrefz::Store() {
    if (s_store != nullptr)
        return s_store;
    engine::Engine* current = engine::Engine::Current();
    return current != nullptr ? current->GetService<engine::PreferenceStore>() : nullptr;
}

bool PlayerPrefz::SetBool(std::string_view name, bool value) {
    engine::PreferenceStore* store = StoreOrLog(name);
    return store != nullptr && store->SetInt(name, value ? 1 : 0);
}

bool PlayerPrefz::GetBool(std::string_view name) {
    engine::PreferenceStore* store = StoreOrLog(name);
    return store != nullptr && store->GetInt(name, 0) == 1;
}

bool PlayerPrefz::GetBool(std::string_view name, bool defaultValue) {
    engine::PreferenceStore* store = StoreOrLog(name);
    if (store == nullptr)
        return defaultValue;
    return store->GetInt(name, defaultValue ? 1 : 0) == 1;
}

void PlayerPrefz::SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits) {
    const auto bits = static_cast<std::uint64_t>(input);
    lowBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    highBits = static_cast<std::int32_t>(input >> 32);
}

void PlayerPrefz::SetLong(std::string_view key, std::int64_t value) {
    engine::PreferenceStore* store = StoreOrLog(key);
    if (store == nullptr)
        return;
    std::int32_t low = 0;
    std::int32_t high = 0;
    SplitLong(value, low, high);
    store->SetInt(std::string(key) + "_lowBits", low);
    store->SetInt(std::string(key) + "_highBits", high);
}

std::int64_t PlayerPrefz::GetLong(std::string_view key) {
    return GetLong(key, 0);
}

std::int64_t PlayerPrefz::GetLong(std::string_view key, std::int64_t defaultValue) {
    std::int32_t lowDefault = 0;
    std::int32_t highDefault = 0;
    SplitLong(defaultValue, lowDefault, highDefault);
    engine::PreferenceStore* store = StoreOrLog(key);
    if (store == nullptr)
        return defaultValue;
    const std::int32_t low = store->GetInt(std::string(key) + "_lowBits", lowDefault);
    const std::int32_t high = store->GetInt(std::string(key) + "_highBits", highDefault);
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
        static_cast<std::uint32_t>(low);
    return static_cast<std::int64_t>(bits);
}

bool PlayerPrefz::SetVector2(std::string_view key, engine::Vector2 v) {
    const float c[] = {v.x, v.y};
    return SetFloatArray(key, c);
}

bool PlayerPrefz::SetVector3(std::string_view key, engine::Vector3 v) {
    const float c[] = {v.x, v.y, v.z};
    return SetFloatArray(key, c);
}

bool PlayerPrefz::SetQuaternion(std::string_view key, engine::Quaternion q) {
    const float c[] = {q.x, q.y, q.z, q.w};
    return SetFloatArray(key, c);
}

bool PlayerPrefz::SetColor(std::string_view key, engine::Color color) {
    const float c[] = {color.r, color.g, color.b, color.a};
    return SetFloatArray(key, c);
}

engine::Vector2 PlayerPrefz::GetVector2(std::string_view key) {
    const auto f = GetFloatArray(key);
    return f.size() < 2 ? engine::Vector2{} : engine::Vector2{f[0], f[1]};
}

engine::Vector3 PlayerPrefz::GetVector3(std::string_view key) {
    const auto f = GetFloatArray(key);
    return f.size() < 3 ? engine::Vector3{} : engine::Vector3{f[0], f[1], f[2]};
}

engine::Quaternion PlayerPrefz::GetQuaternion(std::string_view key) {
    const auto f = GetFloatArray(key);
    return f.size() < 4 ? engine::Quaternion::Identity()
                        : engine::Quaternion{f[0], f[1], f[2], f[3]};
}

engine::Color PlayerPrefz::GetColor(std::string_view key) {
    const auto f = GetFloatArray(key);
    return f.size() < 4 ? engine::Color{0, 0, 0, 0} : engine::Color{f[0], f[1], f[2], f[3]};
}

namespace {
bool HasStoredKey(std::string_view key) {
    engine::PreferenceStore* store = StoreOrLog(key);
    return store != nullptr && store->HasKey(key);
}
} // namespace

engine::Vector2 PlayerPrefz::GetVector2(std::string_view key, engine::Vector2 defaultValue) {
    return HasStoredKey(key) ? GetVector2(key) : defaultValue;
}

engine::Vector3 PlayerPrefz::GetVector3(std::string_view key, engine::Vector3 defaultValue) {
    return HasStoredKey(key) ? GetVector3(key) : defaultValue;
}

engine::Quaternion PlayerPrefz::GetQuaternion(std::string_view key,
                                              engine::Quaternion defaultValue) {
    return HasStoredKey(key) ? GetQuaternion(key) : defaultValue;
}

engine::Color PlayerPrefz::GetColor(std::string_view key, engine::Color defaultValue) {
    return HasStoredKey(key) ? GetColor(key) : defaultValue;
}

bool PlayerPrefz::SetBoolArray(std::string_view key, const std::vector<bool>& array) {
    // A longer array would be stored but read back as damage, so it is refused here.
    if (array.size() > static_cast<std::size_t>(kMaxBoolArrayCount)) {
        engine::log::Error("Boolean arrays cannot be longer than {} elements when setting {}",
                           kMaxBoolArrayCount, key);
        return false;
    }
    std::vector<std::uint8_t> bytes((array.size() + 7) / 8 + 5, 0);
    bytes[0] = static_cast<std::uint8_t>(ArrayType::Bool);
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i])
            bytes[5 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    std::size_t cursor = 1;
    PutUint32(bytes, cursor, static_cast<std::uint32_t>(array.size()));
    return SaveBytes(key, bytes);
}

bool PlayerPrefz::SetStringArray(std::string_view key,
                                 std::span<const std::optional<std::string>> array) {
    std::vector<std::uint8_t> header(array.size() + 1);
    header[0] = static_cast<std::uint8_t>(ArrayType::String);
    std::string joined;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i]) {
            engine::log::Error("Can't save null entries in the string array when setting " +
                               std::string(key));
            return false;
        }
        const std::size_t units = Utf16Length(*array[i]);
        if (units > 255) {
            engine::log::Error("Strings cannot be longer than 255 characters when setting " +
                               std::string(key));
            return false;
        }
        header[i + 1] = static_cast<std::uint8_t>(units);
        joined += *array[i];
    }
    engine::PreferenceStore* store = StoreOrLog(key);
    return store != nullptr && store->SetString(key, EncodeBase64(header) + "|" + joined);
}

bool PlayerPrefz::SetStringArray(std::string_view key, std::span<const std::string> array) {
    std::vector<std::optional<std::string>> entries(array.begin(), array.end());
    return SetStringArray(key, std::span<const std::optional<std::string>>(entries));
}

bool PlayerPrefz::SetIntArray(std::string_view key, std::span<const std::int32_t> array) {
    return SetInts(key, array);
}
bool PlayerPrefz::SetFloatArray(std::string_view key, std::span<const float> array) {
    return SetValue<float>(key, array);
}
bool PlayerPrefz::SetVector2Array(std::string_view key, std::span<const engine::Vector2> array) {
    return SetValue<engine::Vector2>(key, array);
}
bool PlayerPrefz::SetVector3Array(std::string_view key, std::span<const engine::Vector3> array) {
    return SetValue<engine::Vector3>(key, array);
}
bool PlayerPrefz::SetQuaternionArray(std::string_view key,
                                     std::span<const engine::Quaternion> array) {
    return SetValue<engine::Quaternion>(key, array);
}
bool PlayerPrefz::SetColorArray(std::string_view key, std::span<const engine::Color> array) {
    return SetValue<engine::Color>(key, array);
}

std::vector<bool> PlayerPrefz::DecodeBoolArray(std::string_view key, std::string_view text) {
    const auto bytes = DecodeBase64(text);
    if (!bytes || bytes->size() < 5) {
        LogCorrupt(key);
        return {};
    }
    if ((*bytes)[0] != static_cast<std::uint8_t>(ArrayType::Bool)) {
        engine::log::Error(std::string(key) + " is not a boolean array");
        return {};
    }
    std::size_t cursor = 1;
    const auto count = static_cast<std::int32_t>(TakeUint32(*bytes, cursor));
    // A count from a damaged save must not make a huge array.
    if (count < 0 || count > kMaxBoolArrayCount) {
        LogCorrupt(key);
        return {};
    }
    std::vector<bool> out(static_cast<std::size_t>(count), false);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t byte = 5 + i / 8;
        if (byte < bytes->size())
            out[i] = ((*bytes)[byte] >> (i % 8)) & 1u;
    }
    return out;
}

std::vector<std::string> PlayerPrefz::DecodeStringArray(std::string_view key,
                                                        std::string_view text) {
    const std::size_t bar = text.find('|');
    // The shortest header text, that of an empty array, is four characters.
    if (bar == std::string_view::npos || bar < 4) {
        LogCorrupt(key);
        return {};
    }
    const auto header = DecodeBase64(text.substr(0, bar));
    if (!header || header->empty()) {
        LogCorrupt(key);
        return {};
    }
    if ((*header)[0] != static_cast<std::uint8_t>(ArrayType::String)) {
        engine::log::Error(std::string(key) + " is not a string array");
        return {};
    }
    std::vector<std::string> out;
    out.reserve(header->size() - 1);
    std::size_t pos = bar + 1;
    for (std::size_t i = 1; i < header->size(); ++i) {
        const std::size_t length = (*header)[i];
        const std::size_t start = pos;
        std::size_t units = 0;
        while (units < length) {
            const CodePoint cp = pos < text.size() ? NextCodePoint(text, pos) : CodePoint{};
            // Running out of text, text that is not UTF-8, or a length that splits a
            // surrogate pair: the lengths do not fit the text.
            if (cp.bytes == 0 || units + cp.units > length) {
                LogCorrupt(key);
                return {};
            }
            units += cp.units;
            pos += cp.bytes;
        }
        out.emplace_back(text.substr(start, pos - start));
    }
    return out;
}

std::vector<std::int32_t> PlayerPrefz::DecodeIntArray(std::string_view key, std::string_view text) {
    std::vector<std::int32_t> out;
    const auto bytes = DecodeBase64(text);
    const auto count = CheckNumeric(key, bytes, ArrayType::Int32, 1);
    if (!count)
        return out;
    out.reserve(*count);
    std::size_t cursor = 1;
    for (std::size_t i = 0; i < *count; ++i)
        out.push_back(static_cast<std::int32_t>(TakeUint32(*bytes, cursor)));
    return out;
}

std::vector<float> PlayerPrefz::DecodeFloatArray(std::string_view key, std::string_view text) {
    return DecodeNumeric<float>(key, text);
}
std::vector<engine::Vector2> PlayerPrefz::DecodeVector2Array(std::string_view key,
                                                             std::string_view text) {
    return DecodeNumeric<engine::Vector2>(key, text);
}
std::vector<engine::Vector3> PlayerPrefz::DecodeVector3Array(std::string_view key,
                                                             std::string_view text) {
    return DecodeNumeric<engine::Vector3>(key, text);
}
std::vector<engine::Quaternion> PlayerPrefz::DecodeQuaternionArray(std::string_view key,
                                                                   std::string_view text) {
    return DecodeNumeric<engine::Quaternion>(key, text);
}
std::vector<engine::Color> PlayerPrefz::DecodeColorArray(std::string_view key,
                                                         std::string_view text) {
    return DecodeNumeric<engine::Color>(key, text);
}

std::vector<bool> PlayerPrefz::GetBoolArray(std::string_view key) {
    return ReadArray<bool>(key, DecodeBoolArray);
}
std::vector<std::string> PlayerPrefz::GetStringArray(std::string_view key) {
    return ReadArray<std::string>(key, DecodeStringArray);
}
std::vector<std::int32_t> PlayerPrefz::GetIntArray(std::string_view key) {
    return ReadArray<std::int32_t>(key, DecodeIntArray);
}
std::vector<float> PlayerPrefz::GetFloatArray(std::string_view key) {
    return ReadArray<float>(key, DecodeFloatArray);
}
std::vector<engine::Vector2> PlayerPrefz::GetVector2Array(std::string_view key) {
    return ReadArray<engine::Vector2>(key, DecodeVector2Array);
}
std::vector<engine::Vector3> PlayerPrefz::GetVector3Array(std::string_view key) {
    return ReadArray<engine::Vector3>(key, DecodeVector3Array);
}
std::vector<engine::Quaternion> PlayerPrefz::GetQuaternionArray(std::string_view key) {
    return ReadArray<engine::Quaternion>(key, DecodeQuaternionArray);
}
std::vector<engine::Color> PlayerPrefz::GetColorArray(std::string_view key) {
    return ReadArray<engine::Color>(key, DecodeColorArray);
}

std::vector<bool> PlayerPrefz::GetBoolArray(std::string_view key, bool defaultValue,
                                            std::int32_t defaultSize) {
    return ReadArrayOr<bool>(key, defaultValue, defaultSize, DecodeBoolArray);
}
std::vector<std::string> PlayerPrefz::GetStringArray(std::string_view key,
                                                     const std::string& defaultValue,
                                                     std::int32_t defaultSize) {
    return ReadArrayOr<std::string>(key, defaultValue, defaultSize, DecodeStringArray);
}
std::vector<std::int32_t> PlayerPrefz::GetIntArray(std::string_view key, std::int32_t defaultValue,
                                                   std::int32_t defaultSize) {
    return ReadArrayOr<std::int32_t>(key, defaultValue, defaultSize, DecodeIntArray);
}
std::vector<float> PlayerPrefz::GetFloatArray(std::string_view key, float defaultValue,
                                              std::int32_t defaultSize) {
    return ReadArrayOr<float>(key, defaultValue, defaultSize, DecodeFloatArray);
}
std::vector<engine::Vector2> PlayerPrefz::GetVector2Array(std::string_view key,
                                                          engine::Vector2 defaultValue,
                                                          std::int32_t defaultSize) {
    return ReadArrayOr<engine::Vector2>(key, defaultValue, defaultSize, DecodeVector2Array);
}
std::vector<engine::Vector3> PlayerPrefz::GetVector3Array(std::string_view key,
                                                          engine::Vector3 defaultValue,
                                                          std::int32_t defaultSize) {
    return ReadArrayOr<engine::Vector3>(key, defaultValue, defaultSize, DecodeVector3Array);
}
std::vector<engine::Quaternion> PlayerPrefz::GetQuaternionArray(std::string_view key,
                                                                engine::Quaternion defaultValue,
                                                                std::int32_t defaultSize) {
    return ReadArrayOr<engine::Quaternion>(key, defaultValue, defaultSize, DecodeQuaternionArray);
}
std::vector<engine::Color> PlayerPrefz::GetColorArray(std::string_view key,
                                                      engine::Color defaultValue,
                                                      std::int32_t defaultSize) {
    return ReadArrayOr<engine::Color>(key, defaultValue, defaultSize, DecodeColorArray);
}

void PlayerPrefz::ShowArrayType(std::string_view key) {
    const auto text = StoredText(key);
    if (!text)
        return;
    const auto bytes = DecodeBase64(*text);
    if (!bytes) {
        LogCorrupt(key);
        return;
    }
    if (bytes->empty())
        return;
    engine::log::Info(std::string(key) + " is a " +
                      ArrayTypeName(static_cast<ArrayType>((*bytes)[0])) + " array");
}

} // namespace game
