#pragma once
// Inside engine/scene only: a read-only JSON tree built straight from the parser's events
// into one arena, so a big scene file costs a few large allocations to hold and almost
// nothing to free. Members keep their file order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct JsonMember;

/// One value. Strings, elements and members live in the document's arena.
struct JsonNode {
    enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

    Kind kind = Kind::Null;
    std::uint32_t size = 0; // string length, array elements or object members
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double number;
        const char* text;
        const JsonNode* elements;
        const JsonMember* members;
    };

    JsonNode()
        : integer(0) {}

    bool IsNull() const { return kind == Kind::Null; }
    bool IsBool() const { return kind == Kind::Bool; }
    bool IsNumber() const {
        return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float;
    }
    bool IsString() const { return kind == Kind::String; }
    bool IsArray() const { return kind == Kind::Array; }
    bool IsObject() const { return kind == Kind::Object; }
    std::string_view String() const {
        return kind == Kind::String ? std::string_view(text, size) : std::string_view();
    }
    /// Elements of an array, members of an object, else 0.
    std::size_t Size() const { return kind == Kind::Array || kind == Kind::Object ? size : 0; }
    const JsonNode& operator[](std::size_t index) const { return elements[index]; }
    /// The first member named `key`, or null.
    const JsonNode* Find(std::string_view key) const;
    /// The value at a JSON pointer ("" is this value), or null.
    const JsonNode* At(std::string_view pointer, bool* malformed = nullptr) const;
    const JsonMember* begin() const { return kind == Kind::Object ? members : nullptr; }
    const JsonMember* end() const;
};

struct JsonMember {
    std::string_view key;
    JsonNode value;
};

inline const JsonMember* JsonNode::end() const {
    return kind == Kind::Object ? members + size : nullptr;
}

/// A parsed document: the root and the arena holding everything below it.
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    /// Parses `text`; false with `error` set ("parse error at line 3, column 5: ...").
    bool Parse(std::string_view text, std::string& error);
    const JsonNode& Root() const { return root_; }

    struct Arena;

private:
    std::unique_ptr<Arena> arena_;
    JsonNode root_;
};

/// A scalar's text for error lines ("fast" with quotes, 3.5, true), cut short.
std::string Describe(const JsonNode& value);

/// A JSON library error message without the library's own tag:
/// "[json.exception.parse_error.101] parse error at line 3, column 5: ..." becomes
/// "parse error at line 3, column 5: ...".
inline std::string_view WithoutLibraryTag(std::string_view what) {
    if (const std::size_t close = what.find("] "); close != std::string_view::npos)
        what.remove_prefix(close + 2);
    return what;
}

} // namespace engine::detail
