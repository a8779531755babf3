#pragma once
// Named messages: interned names and type-checked arguments.

#include "engine/core/type_key.hpp"

#include <cstdint>
#include <string_view>

namespace engine {

/// An interned message (or method) name. Interning happens once per distinct name;
/// after that, sending by id costs no string work and no allocation.
class MessageId {
public:
    constexpr MessageId() = default;
    /// Interns `name` (looks it up without allocating when already known).
    MessageId(std::string_view name);
    MessageId(const char* name)
        : MessageId(std::string_view(name)) {}

    std::uint32_t Value() const { return value_; }
    bool IsNull() const { return value_ == 0; }
    /// The name as it was interned.
    std::string_view Name() const;

    friend bool operator==(MessageId, MessageId) = default;
    friend auto operator<=>(MessageId, MessageId) = default;

private:
    std::uint32_t value_ = 0;
};

/// Whether a send that finds no handler is an error.
enum class Receiver { Required, Optional };

/// One message argument by reference, with the type it was sent as. `data` is null
/// for a message without an argument.
struct MessageArg {
    const void* data = nullptr;
    TypeKey type = nullptr;
    const char* typeName = "none";

    bool Empty() const { return data == nullptr; }

    template <class A>
    static MessageArg Of(const A& value);
};

/// A readable name for an argument type in error lines.
template <class A>
constexpr const char* MessageTypeName() {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_enum_v<T>)
        return "enum";
    else
        return "value";
}

template <class A>
MessageArg MessageArg::Of(const A& value) {
    return MessageArg{&value, TypeKeyOf<A>(), MessageTypeName<A>()};
}

} // namespace engine
