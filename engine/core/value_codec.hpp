#pragma once
// How data files hold each kind of field, chosen from the field's C++ type when a class
// registers it (TypeBuilder::Field). Supported, with the JSON they read and write:
//
//   bool                       true / false
//   integers (8 to 64 bits)    a number with no fraction (2.0 is accepted), in range
//   float, double              a number
//   std::string                a string
//   enums                      a name from EnumNames<E>, or the integer value
//   Vector2/3/4                [x, y] / [x, y, z] / [x, y, z, w]
//   Quaternion                 [x, y, z] Euler angles in degrees, or [x, y, z, w];
//                              written as [x, y, z, w] so a save reads back exactly
//   Color                      [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa";
//                              written as [r, g, b, a]
//   Rect                       [x, y, width, height]
//   Bounds                     {"center": [x, y, z], "extents": [x, y, z]} (or "size"
//                              instead of "extents"); written with "extents"
//   LayerMask                  a list of layer names or numbers, or the mask as a number
//   std::vector<T>,            an array of T (an array must have exactly N elements)
//   std::array<T, N>
//   records                    an object of the record's registered fields
//   Ref<SceneObject>, Ref<C>   {"ref": "#localId"} or {"ref": "Path/From/File/Root"};
//                              {"template": "templates/Car"} for a template's root;
//                              a component reference names the object, and the field's
//                              class picks its first component of that class; null clears
//   AssetRef<T>                the asset's name ("sprites/dummyAvatar/avatar_03")
//
// A bad value logs one error line (file, JSON pointer, what was expected) and leaves the
// field as it was; in an array or record, each bad element or field is reported and left
// alone, the rest is read.

#include "engine/core/asset.hpp"
#include "engine/core/component_type.hpp"
#include "engine/core/data_value.hpp"
#include "engine/core/layers.hpp"
#include "engine/math/bounds.hpp"
#include "engine/math/color.hpp"
#include "engine/math/quaternion.hpp"
#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector3.hpp"
#include "engine/math/vector4.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;

/// One name of an enum value.
template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

/// Specialise for an enum so files can name its values (numbers are accepted as well):
///
///   template <>
///   struct engine::EnumNames<game::GameMode> {
///       static constexpr engine::EnumName<game::GameMode> kNames[] = {
///           {"Single", game::GameMode::Single}, {"TimeTrial", game::GameMode::TimeTrial}};
///   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::kNames;
};

/// An enum whose names are bits that combine (its EnumNames says `kFlags = true`): files
/// may then give a list of names, ["FreezePositionY", "FreezeRotation"], or any number
/// made of the named bits.
template <class E>
constexpr bool EnumIsFlags = [] {
    if constexpr (requires { EnumNames<E>::kFlags; })
        return EnumNames<E>::kFlags;
    else
        return false;
}();

/// Not a type files can hold: such a field is copied but never read or written.
template <class V, class Enable>
struct DataCodec {
    static constexpr bool kSupported = false;
};

namespace detail {
// Reads the registered fields of `object` from an object value ("type" is skipped when
// `skipTypeKey`); each bad field is reported and left alone. False when `in` is not an object.
bool ReadFields(const DataType& type, void* object, const DataIn& in, bool skipTypeKey);
void WriteFields(const DataType& type, const void* object, DataOut& out);
// Reads `count` numbers of an array into `out`; false (logged) on any other shape.
bool ReadFloats(const DataIn& in, float* out, std::size_t count, std::string_view what);
void WriteFloats(DataOut& out, const float* values, std::size_t count);
bool ReadInteger(const DataIn& in, std::int64_t min, std::uint64_t max, std::uint64_t& bits,
                 bool isSigned);
// A name or the number of one value; for a set of flags (`flags`) also a list of names,
// joined, or a number made of the values' bits.
bool ReadEnum(const DataIn& in, const std::string_view* names, const std::int64_t* values,
              std::size_t count, std::int64_t& out, bool flags = false);
bool ReadQuaternion(const DataIn& in, Quaternion& out);
bool ReadColor(const DataIn& in, Color& out);
bool ReadBounds(const DataIn& in, Bounds& out);
bool ReadLayerMask(const DataIn& in, LayerMask& out);
void WriteLayerMask(const LayerMask& mask, DataOut& out);

template <class T>
bool IsComponentOf(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
}
} // namespace detail

template <>
struct DataCodec<bool> {
    static constexpr bool kSupported = true;
    static bool Read(bool& v, const DataIn& in) {
        if (in.GetKind() != DataIn::Kind::Bool) {
            in.Expected("true or false");
            return false;
        }
        v = in.AsBool();
        return true;
    }
    static void Write(const bool& v, DataOut& out) { out.Bool(v); }
};

template <class V>
requires(std::is_integral_v<V> && !std::is_same_v<V, bool>) struct DataCodec<V, void> {
    static constexpr bool kSupported = true;
    static bool Read(V& v, const DataIn& in) {
        std::uint64_t bits = 0;
        if (!detail::ReadInteger(in, static_cast<std::int64_t>(std::numeric_limits<V>::min()),
                                 static_cast<std::uint64_t>(std::numeric_limits<V>::max()), bits,
                                 std::is_signed_v<V>))
            return false;
        v = static_cast<V>(bits);
        return true;
    }
    static void Write(const V& v, DataOut& out) {
        if constexpr (std::is_signed_v<V>)
            out.Integer(static_cast<std::int64_t>(v));
        else
            out.Unsigned(static_cast<std::uint64_t>(v));
    }
};

template <class V>
requires std::is_floating_point_v<V>
struct DataCodec<V, void> {
    static constexpr bool kSupported = true;
    static bool Read(V& v, const DataIn& in) {
        double d = 0;
        if (!in.GetNumber(d)) {
            in.Expected("a number");
            return false;
        }
        if (d > static_cast<double>(std::numeric_limits<V>::max()) ||
            d < -static_cast<double>(std::numeric_limits<V>::max())) {
            in.Expected("a number in the range of a float");
            return false;
        }
        v = static_cast<V>(d);
        return true;
    }
    static void Write(const V& v, DataOut& out) {
        if constexpr (std::is_same_v<V, float>)
            out.Float(v);
        else
            out.Number(static_cast<double>(v));
    }
};

template <>
struct DataCodec<std::string> {
    static constexpr bool kSupported = true;
    static bool Read(std::string& v, const DataIn& in) {
        if (!in.IsString()) {
            in.Expected("a string");
            return false;
        }
        v = std::string(in.AsString());
        return true;
    }
    static void Write(const std::string& v, DataOut& out) { out.String(v); }
};

template <class E>
requires std::is_enum_v<E>
struct DataCodec<E, void> {
    static constexpr bool kSupported = true;
    using U = std::underlying_type_t<E>;
    static bool Read(E& v, const DataIn& in) {
        if constexpr (NamedEnum<E>) {
            constexpr std::size_t n = std::size(EnumNames<E>::kNames);
            std::string_view names[n];
            std::int64_t values[n];
            for (std::size_t i = 0; i < n; ++i) {
                names[i] = EnumNames<E>::kNames[i].name;
                values[i] = static_cast<std::int64_t>(EnumNames<E>::kNames[i].value);
            }
            std::int64_t value = 0;
            if (!detail::ReadEnum(in, names, values, n, value, EnumIsFlags<E>))
                return false;
            v = static_cast<E>(value);
            return true;
        } else {
            U raw{};
            if (!DataCodec<U>::Read(raw, in))
                return false;
            v = static_cast<E>(raw);
            return true;
        }
    }
    static void Write(const E& v, DataOut& out) {
        if constexpr (NamedEnum<E>)
            for (const auto& entry : EnumNames<E>::kNames)
                if (entry.value == v) {
                    out.String(entry.name);
                    return;
                }
        DataCodec<U>::Write(static_cast<U>(v), out);
    }
};

template <>
struct DataCodec<Vector2> {
    static constexpr bool kSupported = true;
    static bool Read(Vector2& v, const DataIn& in) {
        float f[2];
        if (!detail::ReadFloats(in, f, 2, "[x, y]"))
            return false;
        v = {f[0], f[1]};
        return true;
    }
    static void Write(const Vector2& v, DataOut& out) {
        const float f[2] = {v.x, v.y};
        detail::WriteFloats(out, f, 2);
    }
};

template <>
struct DataCodec<Vector3> {
    static constexpr bool kSupported = true;
    static bool Read(Vector3& v, const DataIn& in) {
        float f[3];
        if (!detail::ReadFloats(in, f, 3, "[x, y, z]"))
            return false;
        v = {f[0], f[1], f[2]};
        return true;
    }
    static void Write(const Vector3& v, DataOut& out) {
        const float f[3] = {v.x, v.y, v.z};
        detail::WriteFloats(out, f, 3);
    }
};

template <>
struct DataCodec<Vector4> {
    static constexpr bool kSupported = true;
    static bool Read(Vector4& v, const DataIn& in) {
        float f[4];
        if (!detail::ReadFloats(in, f, 4, "[x, y, z, w]"))
            return false;
        v = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static void Write(const Vector4& v, DataOut& out) {
        const float f[4] = {v.x, v.y, v.z, v.w};
        detail::WriteFloats(out, f, 4);
    }
};

template <>
struct DataCodec<Quaternion> {
    static constexpr bool kSupported = true;
    static bool Read(Quaternion& v, const DataIn& in) { return detail::ReadQuaternion(in, v); }
    static void Write(const Quaternion& v, DataOut& out) {
        const float f[4] = {v.x, v.y, v.z, v.w};
        detail::WriteFloats(out, f, 4);
    }
};

template <>
struct DataCodec<Color> {
    static constexpr bool kSupported = true;
    static bool Read(Color& v, const DataIn& in) { return detail::ReadColor(in, v); }
    static void Write(const Color& v, DataOut& out) {
        const float f[4] = {v.r, v.g, v.b, v.a};
        detail::WriteFloats(out, f, 4);
    }
};

template <>
struct DataCodec<Rect> {
    static constexpr bool kSupported = true;
    static bool Read(Rect& v, const DataIn& in) {
        float f[4];
        if (!detail::ReadFloats(in, f, 4, "[x, y, width, height]"))
            return false;
        v = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static void Write(const Rect& v, DataOut& out) {
        const float f[4] = {v.x, v.y, v.width, v.height};
        detail::WriteFloats(out, f, 4);
    }
};

template <>
struct DataCodec<Bounds> {
    static constexpr bool kSupported = true;
    static bool Read(Bounds& v, const DataIn& in) { return detail::ReadBounds(in, v); }
    static void Write(const Bounds& v, DataOut& out) {
        out.BeginObject();
        out.Key("center");
        DataCodec<Vector3>::Write(v.center, out);
        out.Key("extents");
        DataCodec<Vector3>::Write(v.extents, out);
        out.EndObject();
    }
};

template <>
struct DataCodec<LayerMask> {
    static constexpr bool kSupported = true;
    static bool Read(LayerMask& v, const DataIn& in) { return detail::ReadLayerMask(in, v); }
    static void Write(const LayerMask& v, DataOut& out) { detail::WriteLayerMask(v, out); }
};

template <class E, class A>
requires DataCodec<E>::kSupported struct DataCodec<std::vector<E, A>, void> {
    static constexpr bool kSupported = true;
    static bool Read(std::vector<E, A>& v, const DataIn& in) {
        if (!in.IsArray()) {
            in.Expected("an array");
            return false;
        }
        // Sized first and read in place, so references queued for elements stay put.
        v.clear();
        v.resize(in.Size());
        for (std::size_t i = 0; i < v.size(); ++i)
            DataCodec<E>::Read(v[i], in.Element(i));
        return true;
    }
    static void Write(const std::vector<E, A>& v, DataOut& out) {
        out.BeginArray();
        for (const E& e : v)
            DataCodec<E>::Write(e, out);
        out.EndArray();
    }
};

// std::vector<bool> holds no addressable elements: read through a temporary.
template <class A>
struct DataCodec<std::vector<bool, A>, void> {
    static constexpr bool kSupported = true;
    static bool Read(std::vector<bool, A>& v, const DataIn& in) {
        if (!in.IsArray()) {
            in.Expected("an array");
            return false;
        }
        v.assign(in.Size(), false);
        for (std::size_t i = 0; i < v.size(); ++i) {
            bool b = false;
            if (DataCodec<bool>::Read(b, in.Element(i)))
                v[i] = b;
        }
        return true;
    }
    static void Write(const std::vector<bool, A>& v, DataOut& out) {
        out.BeginArray();
        for (bool b : v)
            out.Bool(b);
        out.EndArray();
    }
};

template <class E, std::size_t N>
requires DataCodec<E>::kSupported struct DataCodec<std::array<E, N>, void> {
    static constexpr bool kSupported = true;
    static bool Read(std::array<E, N>& v, const DataIn& in) {
        if (!in.IsArray() || in.Size() != N) {
            in.Expected("an array of " + std::to_string(N) + " elements");
            return false;
        }
        for (std::size_t i = 0; i < N; ++i)
            DataCodec<E>::Read(v[i], in.Element(i));
        return true;
    }
    static void Write(const std::array<E, N>& v, DataOut& out) {
        out.BeginArray();
        for (const E& e : v)
            DataCodec<E>::Write(e, out);
        out.EndArray();
    }
};

template <class T>
struct DataCodec<Ref<T>, void> {
    static constexpr bool kSupported = true;
    static bool Read(Ref<T>& v, const DataIn& in) {
        if constexpr (std::is_same_v<T, SceneObject>)
            return in.ReadReference(v.MutableId(), nullptr, "");
        else
            return in.ReadReference(v.MutableId(), &detail::IsComponentOf<T>,
                                    ComponentTypeOf<T>().Name());
    }
    static void Write(const Ref<T>& v, DataOut& out) { out.Reference(v.Id()); }
};

template <class T>
requires std::is_base_of_v<Asset, T>
struct DataCodec<std::shared_ptr<T>, void> {
    static constexpr bool kSupported = true;
    static bool Read(std::shared_ptr<T>& v, const DataIn& in) {
        if (in.IsNull()) {
            v.reset();
            return true;
        }
        std::shared_ptr<Asset> asset = in.ResolveAsset(TypeKeyOf<T>(), DataTypeNameOf());
        if (!asset) {
            v.reset();
            return true; // missing assets load as none; the resolver said why
        }
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) {
            in.Fail("the asset \"" + asset->Name() + "\" is not a " +
                    std::string(DataTypeNameOf()));
            return false;
        }
        v = std::move(typed);
        return true;
    }
    static void Write(const std::shared_ptr<T>& v, DataOut& out) {
        if (v)
            out.String(v->Name());
        else
            out.Null();
    }

private:
    static std::string_view DataTypeNameOf() {
        static const std::string name = detail::ShortTypeName(typeid(T).name());
        return name;
    }
};

template <class R>
requires(DescribedData<R> && !std::is_base_of_v<Component, R>) struct DataCodec<R, void> {
    static constexpr bool kSupported = true;
    static bool Read(R& v, const DataIn& in) {
        return detail::ReadFields(DataTypeOf<R>(), &v, in, false);
    }
    static void Write(const R& v, DataOut& out) { detail::WriteFields(DataTypeOf<R>(), &v, out); }
};

} // namespace engine
