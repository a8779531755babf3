#include "engine/core/component_type.hpp"

#include "engine/core/log.hpp"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <map>

namespace engine {
namespace {

std::map<std::string, const ComponentType*, std::less<>>& Registry() {
    static std::map<std::string, const ComponentType*, std::less<>> registry;
    return registry;
}

} // namespace

const FieldInfo* DataType::FindField(std::string_view name) const {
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

std::uint32_t NextComponentTypeSerial() {
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string FullTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string ShortTypeName(const char* mangled) {
    std::string name = FullTypeName(mangled);
    // "game::GamePlay" -> "GamePlay"; template arguments keep their namespaces.
    const std::size_t angle = name.find('<');
    const std::size_t colon = name.rfind("::", angle);
    if (colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

void RegisterTypeName(const ComponentType& type) {
    auto [it, inserted] = Registry().emplace(std::string(type.Name()), &type);
    // The first class keeps the name: files written for it go on loading the same way.
    if (!inserted && it->second != &type)
        log::Error("component name \"{}\" is taken by {}; {} is not found by that name "
                   "(rename one with TypeBuilder::Name)",
                   type.Name(), it->second->ClassName(), type.ClassName());
}

} // namespace detail
} // namespace engine
