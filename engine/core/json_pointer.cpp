#include "engine/core/json_pointer.hpp"

namespace engine {

void AppendPointerToken(std::string& pointer, std::string_view key) {
    for (const char c : key) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

std::string PointerToken(std::string_view key) {
    std::string token;
    token.reserve(key.size());
    AppendPointerToken(token, key);
    return token;
}

} // namespace engine
