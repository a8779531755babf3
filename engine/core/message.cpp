#include "engine/core/message.hpp"

#include <deque>
#include <string>
#include <unordered_map>

namespace engine {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct NameTable {
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ids;
    // A deque never moves its strings, so Name() views stay valid.
    std::deque<std::string> names{std::string()};
};

NameTable& Names() {
    static NameTable table;
    return table;
}

} // namespace

MessageId::MessageId(std::string_view name) {
    if (name.empty())
        return;
    NameTable& t = Names();
    if (auto it = t.ids.find(name); it != t.ids.end()) {
        value_ = it->second;
        return;
    }
    value_ = static_cast<std::uint32_t>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(t.names.back(), value_);
}

std::string_view MessageId::Name() const {
    const NameTable& t = Names();
    return value_ < t.names.size() ? std::string_view(t.names[value_]) : std::string_view();
}

} // namespace engine
