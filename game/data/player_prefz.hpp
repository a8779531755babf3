#pragma once
// Typed values and arrays kept in the engine's preference store: booleans, 64-bit
// integers, vectors, quaternions, colours and arrays of eight element kinds. The byte
// layouts below are the saved format of the player's profile, so they never change:
//
//   bool            the store's integer, 1 or 0
//   64-bit integer  two integers, key + "_lowBits" (low 32 bits) and key + "_highBits"
//   numeric array   Base64 of: type byte, then each component as 4 bytes little-endian
//                   (Int32 two's complement, everything else IEEE single precision)
//   bool array      Base64 of: 2, the count as 4 bytes little-endian, then the elements
//                   packed eight to a byte, element i in bit (i mod 8)
//   string array    Base64 of (3, one length byte per string in UTF-16 code units),
//                   then "|", then the strings joined with nothing between them
//   vector, quaternion, colour: a float array of 2, 3, 4 or 4 elements
//
// Damaged stored values read as the empty result with one error line naming the key;
// play goes on. Main thread only: encodes and decodes share one cursor.

#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace game {

/// The first byte of every encoded array: what its elements are.
enum class ArrayType : std::uint8_t {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7,
};

/// "Float", "Int32", "Bool", "String", "Vector2", "Vector3", "Quaternion", "Color"; an
/// unknown value gives its number.
std::string ArrayTypeName(ArrayType type);

/// Standard Base64 (alphabet with "+" and "/", "=" padding, no line breaks).
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
/// Decodes strict Base64: length a multiple of 4, only alphabet characters, at most two
/// "=" at the very end, unused bits zero. Anything else is nullopt.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

/// Static operations over the preference store; no instances.
///
/// The store is the one given to SetStore, or else the PreferenceStore service of the
/// current engine (engine::Engine::Current()). With neither, reads behave as for a
/// missing key and writes return false, each with one error line.
///
/// Setters return true when the store took the value, false when it refused it (the
/// store keeps what it held) or, for string arrays, when an entry is refused. Getters
/// without a default give the empty or zero value for a missing key; getters with a
/// default give the default only when the key is missing, never for a damaged value.
class PlayerPrefz {
public:
    PlayerPrefz() = delete;

    /// Longest boolean array: a write refuses a longer one, a read takes a larger stored
    /// count as damage.
    static constexpr std::int32_t kMaxBoolArrayCount = 4096;

    /// Uses `store` for every operation (null goes back to the current engine's service).
    static void SetStore(engine::PreferenceStore* store);
    /// The store in use, or null.
    static engine::PreferenceStore* Store();

    static bool SetBool(std::string_view name, bool value);
    /// True only when the stored integer is exactly 1.
    static bool GetBool(std::string_view name);
    static bool GetBool(std::string_view name, bool defaultValue);

    static void SetLong(std::string_view key, std::int64_t value);
    static std::int64_t GetLong(std::string_view key);
    /// Each missing half falls back to the matching half of `defaultValue`.
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
    /// The low 32 bits (as the signed integer with that bit pattern) and the value
    /// shifted right by 32.
    static void SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits);

    static bool SetVector2(std::string_view key, engine::Vector2 vector);
    static bool SetVector3(std::string_view key, engine::Vector3 vector);
    static bool SetQuaternion(std::string_view key, engine::Quaternion quaternion);
    static bool SetColor(std::string_view key, engine::Color color);
    /// (0, 0) when fewer than 2 floats are stored.
    static engine::Vector2 GetVector2(std::string_view key);
    static engine::Vector2 GetVector2(std::string_view key, engine::Vector2 defaultValue);
    /// (0, 0, 0) when fewer than 3 floats are stored.
    static engine::Vector3 GetVector3(std::string_view key);
    static engine::Vector3 GetVector3(std::string_view key, engine::Vector3 defaultValue);
    /// Identity (0, 0, 0, 1) when fewer than 4 floats are stored.
    static engine::Quaternion GetQuaternion(std::string_view key);
    static engine::Quaternion GetQuaternion(std::string_view key, engine::Quaternion defaultValue);
    /// (0, 0, 0, 0) when fewer than 4 floats are stored.
    static engine::Color GetColor(std::string_view key);
    static engine::Color GetColor(std::string_view key, engine::Color defaultValue);

    /// Refuses (false, one error line, nothing written) more than kMaxBoolArrayCount
    /// elements.
    static bool SetBoolArray(std::string_view key, const std::vector<bool>& array);
    /// Refuses (false, one error line, nothing written) a null entry or one of 256 or more
    /// UTF-16 code units.
    static bool SetStringArray(std::string_view key,
                               std::span<const std::optional<std::string>> array);
    static bool SetStringArray(std::string_view key, std::span<const std::string> array);
    static bool SetIntArray(std::string_view key, std::span<const std::int32_t> array);
    static bool SetFloatArray(std::string_view key, std::span<const float> array);
    static bool SetVector2Array(std::string_view key, std::span<const engine::Vector2> array);
    static bool SetVector3Array(std::string_view key, std::span<const engine::Vector3> array);
    static bool SetQuaternionArray(std::string_view key, std::span<const engine::Quaternion> array);
    static bool SetColorArray(std::string_view key, std::span<const engine::Color> array);

    static std::vector<bool> GetBoolArray(std::string_view key);
    static std::vector<std::string> GetStringArray(std::string_view key);
    static std::vector<std::int32_t> GetIntArray(std::string_view key);
    static std::vector<float> GetFloatArray(std::string_view key);
    static std::vector<engine::Vector2> GetVector2Array(std::string_view key);
    static std::vector<engine::Vector3> GetVector3Array(std::string_view key);
    static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key);
    static std::vector<engine::Color> GetColorArray(std::string_view key);

    // With a default: the stored array when the key exists (empty if damaged), else
    // `defaultSize` copies of `defaultValue` (a negative size gives none).
    static std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue,
                                          std::int32_t defaultSize);
    static std::vector<std::string>
    GetStringArray(std::string_view key, const std::string& defaultValue, std::int32_t defaultSize);
    static std::vector<std::int32_t> GetIntArray(std::string_view key, std::int32_t defaultValue,
                                                 std::int32_t defaultSize);
    static std::vector<float> GetFloatArray(std::string_view key, float defaultValue,
                                            std::int32_t defaultSize);
    static std::vector<engine::Vector2>
    GetVector2Array(std::string_view key, engine::Vector2 defaultValue, std::int32_t defaultSize);
    static std::vector<engine::Vector3>
    GetVector3Array(std::string_view key, engine::Vector3 defaultValue, std::int32_t defaultSize);
    static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key,
                                                              engine::Quaternion defaultValue,
                                                              std::int32_t defaultSize);
    static std::vector<engine::Color>
    GetColorArray(std::string_view key, engine::Color defaultValue, std::int32_t defaultSize);

    /// Writes key + " is a " + the type name of byte 0 + " array" to the information log
    /// when the stored value decodes to a non-empty buffer (not for string arrays).
    static void ShowArrayType(std::string_view key);

    // Decoders of stored text, without the store: what the getters do with the text found
    // under `key` (which names the key in error lines). Used by the getters and the fuzz
    // targets.
    static std::vector<bool> DecodeBoolArray(std::string_view key, std::string_view text);
    static std::vector<std::string> DecodeStringArray(std::string_view key, std::string_view text);
    static std::vector<std::int32_t> DecodeIntArray(std::string_view key, std::string_view text);
    static std::vector<float> DecodeFloatArray(std::string_view key, std::string_view text);
    static std::vector<engine::Vector2> DecodeVector2Array(std::string_view key,
                                                           std::string_view text);
    static std::vector<engine::Vector3> DecodeVector3Array(std::string_view key,
                                                           std::string_view text);
    static std::vector<engine::Quaternion> DecodeQuaternionArray(std::string_view key,
                                                                 std::string_view text);
    static std::vector<engine::Color> DecodeColorArray(std::string_view key, std::string_view text);
};

} // namespace game
