#pragma once
// A cheap run-time identity for C++ types, used to check message arguments and field
// types without RTTI lookups on the hot path.

#include <type_traits>

namespace engine {

/// Identifies one C++ type; equal keys mean the same type.
using TypeKey = const void*;

namespace detail {
template <class T>
struct TypeKeyTag {
    static constexpr char tag = 0;
};
} // namespace detail

/// The key of `T` (cv-qualifiers and references ignored).
template <class T>
constexpr TypeKey TypeKeyOf() {
    return &detail::TypeKeyTag<std::remove_cvref_t<T>>::tag;
}

} // namespace engine
