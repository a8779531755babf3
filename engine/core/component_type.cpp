#include "engine/core/component_type.hpp"

#include "engine/core/log.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

namespace engine {
namespace {

std::map<std::string, const ComponentType*, std::less<>>& Registry() {
    static std::map<std::string, const ComponentType*, std::less<>> registry;
    return registry;
}

} // namespace

const FieldInfo* ComponentType::FindField(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    const auto& registry = Registry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

namespace detail {

std::string ShortTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // "game::GamePlay" -> "GamePlay"; template arguments keep their namespaces.
    const std::size_t angle = name.find('<');
    const std::size_t colon = name.rfind("::", angle);
    if (colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

void RegisterTypeName(const ComponentType& type) {
    auto [it, inserted] = Registry().emplace(std::string(type.Name()), &type);
    if (!inserted && it->second != &type)
        log::Error("component name \"{}\" is registered twice; scene files get the first",
                   type.Name());
}

} // namespace detail
} // namespace engine
