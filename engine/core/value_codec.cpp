#include "engine/core/value_codec.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace engine::detail {

bool ReadFields(const DataType& type, void* object, const DataIn& in, bool skipTypeKey) {
    if (!in.IsObject()) {
        in.Expected(fmt::format("an object of {} fields", type.Name()));
        return false;
    }
    in.ForEachMember([&](std::string_view key, const DataIn& value) {
        if (skipTypeKey && key == "type")
            return;
        const FieldInfo* field = type.FindField(key);
        if (!field) {
            std::string names;
            for (const FieldInfo& f : type.Fields())
                if (f.read)
                    names += (names.empty() ? "" : ", ") + f.name;
            value.Fail(fmt::format("unknown field \"{}\"; expected a field of {} ({})", key,
                                   type.Name(), names.empty() ? "it has none" : names));
            return;
        }
        if (!field->read) {
            value.Fail(
                fmt::format("expected no value: field \"{}\" of {} cannot be set from a file", key,
                            type.Name()));
            return;
        }
        field->read(object, value);
    });
    return true;
}

void WriteFields(const DataType& type, const void* object, DataOut& out) {
    out.BeginObject();
    for (const FieldInfo& f : type.Fields())
        if (f.write) {
            out.Key(f.name);
            f.write(object, out);
        }
    out.EndObject();
}

bool ReadFloats(const DataIn& in, float* out, std::size_t count, std::string_view what) {
    if (!in.IsArray() || in.Size() != count) {
        in.Expected(what);
        return false;
    }
    float values[4];
    for (std::size_t i = 0; i < count; ++i) {
        const DataIn e = in.Element(i);
        double d = 0;
        if (!e.GetNumber(d) || std::abs(d) > std::numeric_limits<float>::max()) {
            e.Expected("a number in the range of a float");
            return false;
        }
        values[i] = static_cast<float>(d);
    }
    std::copy(values, values + count, out);
    return true;
}

void WriteFloats(DataOut& out, const float* values, std::size_t count) {
    out.BeginArray();
    for (std::size_t i = 0; i < count; ++i)
        out.Float(values[i]);
    out.EndArray();
}

bool ReadInteger(const DataIn& in, std::int64_t min, std::uint64_t max, std::uint64_t& bits,
                 bool isSigned) {
    const std::string range = fmt::format("an integer from {} to {}", min, max);
    if (isSigned) {
        std::int64_t v = 0;
        if (!in.GetInteger(v) || v < min || (v > 0 && static_cast<std::uint64_t>(v) > max)) {
            in.Expected(range);
            return false;
        }
        bits = static_cast<std::uint64_t>(v);
        return true;
    }
    std::uint64_t v = 0;
    if (!in.GetUnsigned(v) || v > max) {
        in.Expected(range);
        return false;
    }
    bits = v;
    return true;
}

bool ReadEnum(const DataIn& in, const std::string_view* names, const std::int64_t* values,
              std::size_t count, std::int64_t& out, bool flags) {
    auto byName = [&](const DataIn& e, std::int64_t& value) {
        if (e.IsString())
            for (std::size_t i = 0; i < count; ++i)
                if (names[i] == e.AsString()) {
                    value = values[i];
                    return true;
                }
        return false;
    };
    std::int64_t allBits = 0;
    for (std::size_t i = 0; i < count; ++i)
        allBits |= values[i];
    if (in.IsString()) {
        if (byName(in, out))
            return true;
    } else if (flags && in.IsArray()) {
        std::int64_t joined = 0;
        bool ok = true;
        for (std::size_t i = 0; i < in.Size() && ok; ++i) {
            std::int64_t one = 0;
            ok = byName(in.Element(i), one);
            joined |= one;
        }
        if (ok) {
            out = joined;
            return true;
        }
    } else {
        std::int64_t v = 0;
        if (in.GetInteger(v)) {
            if (flags && v >= 0 && (v & ~allBits) == 0) {
                out = v;
                return true;
            }
            for (std::size_t i = 0; i < count; ++i)
                if (values[i] == v) {
                    out = v;
                    return true;
                }
        }
    }
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? ", " : "") + std::string(names[i]);
    in.Expected(flags ? fmt::format("one of {}, a list of them, or their bits as a number", list)
                      : fmt::format("one of {} (or its number)", list));
    return false;
}

bool ReadQuaternion(const DataIn& in, Quaternion& out) {
    const char* what = "a rotation: [x, y, z] Euler angles in degrees or a quaternion [x, y, z, w]";
    float f[4] = {0, 0, 0, 1};
    if (!in.IsArray() || (in.Size() != 3 && in.Size() != 4)) {
        in.Expected(what);
        return false;
    }
    if (!ReadFloats(in, f, in.Size(), what))
        return false;
    if (in.Size() == 3) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
        return true;
    }
    Quaternion q{f[0], f[1], f[2], f[3]};
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared > 1e-12f) || !std::isfinite(lengthSquared)) {
        in.Expected("a quaternion [x, y, z, w] of non-zero length");
        return false;
    }
    // Saved rotations are unit already and read back bit for bit; others are normalised.
    out = std::abs(lengthSquared - 1.0f) > 1e-5f ? q.Normalized() : q;
    return true;
}

bool ReadColor(const DataIn& in, Color& out) {
    const char* what = "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\"";
    if (in.IsString()) {
        Color c;
        if (!Color::FromHex(in.AsString(), c)) {
            in.Expected(what);
            return false;
        }
        out = c;
        return true;
    }
    float f[4] = {0, 0, 0, 1};
    if (!in.IsArray() || (in.Size() != 3 && in.Size() != 4)) {
        in.Expected(what);
        return false;
    }
    if (!ReadFloats(in, f, in.Size(), what))
        return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool ReadBounds(const DataIn& in, Bounds& out) {
    const char* what = "bounds: {\"center\": [x, y, z], \"extents\": [x, y, z]} (or \"size\")";
    if (!in.IsObject()) {
        in.Expected(what);
        return false;
    }
    Bounds b = out;
    bool ok = true;
    bool haveCenter = false;
    bool haveSize = false;
    in.ForEachMember([&](std::string_view key, const DataIn& value) {
        if (key == "center") {
            ok = DataCodec<Vector3>::Read(b.center, value) && ok;
            haveCenter = true;
        } else if (key == "extents" && !haveSize) {
            ok = DataCodec<Vector3>::Read(b.extents, value) && ok;
            haveSize = true;
        } else if (key == "size" && !haveSize) {
            Vector3 size;
            if (DataCodec<Vector3>::Read(size, value))
                b.extents = size * 0.5f;
            else
                ok = false;
            haveSize = true;
        } else {
            value.Expected(what);
            ok = false;
        }
    });
    if (!ok)
        return false;
    if (!haveCenter || !haveSize) {
        in.Expected(what);
        return false;
    }
    out = b;
    return true;
}

bool ReadLayerMask(const DataIn& in, LayerMask& out) {
    if (in.IsNumber()) {
        std::uint64_t bits = 0;
        if (!ReadInteger(in, 0, 0xffffffffu, bits, false))
            return false;
        out.bits = static_cast<std::uint32_t>(bits);
        return true;
    }
    if (!in.IsArray()) {
        in.Expected("a list of layer names (or numbers), or a mask as a number");
        return false;
    }
    LayerMask mask;
    for (std::size_t i = 0; i < in.Size(); ++i) {
        const int layer = in.Element(i).ReadLayer();
        if (layer < 0)
            return false;
        mask = mask | LayerMask::Of(layer);
    }
    out = mask;
    return true;
}

void WriteLayerMask(const LayerMask& mask, DataOut& out) {
    for (int i = 0; i < LayerTable::kCount; ++i)
        if (mask.Contains(i) && out.LayerName(i).empty()) {
            out.Unsigned(mask.bits);
            return;
        }
    out.BeginArray();
    for (int i = 0; i < LayerTable::kCount; ++i)
        if (mask.Contains(i))
            out.String(out.LayerName(i));
    out.EndArray();
}

} // namespace engine::detail
