#include "game/track/vector3_g.hpp"

#include "game/track/math_c.hpp"
#include "game/track/quaternion_g.hpp"

#include "engine/core/float_text.hpp"
#include "engine/core/log.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace game {

namespace detail {

std::string FormatFloats(std::string_view open, std::initializer_list<float> values) {
    std::string out(open);
    const char* separator = "";
    for (float v : values) {
        out += separator;
        engine::AppendShortestFloat(out, v);
        separator = ", ";
    }
    out += ")";
    return out;
}

} // namespace detail

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One component: surrounding blanks and a leading '+' are allowed, the decimal point is
// always '.', whatever the locale. Anything else reads as 0 with a log line.
float ParseFloat(std::string_view piece) {
    std::string_view trimmed = piece;
    while (!trimmed.empty() && IsSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsSpace(trimmed.back()))
        trimmed.remove_suffix(1);
    if (trimmed.size() > 1 && trimmed.front() == '+')
        trimmed.remove_prefix(1);
    float value = 0.0f;
    const char* end = trimmed.data() + trimmed.size();
    const auto result = std::from_chars(trimmed.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        engine::log::Error("Vector3G.Parse: '{}' is not a number; using 0", piece);
        return 0.0f;
    }
    return value;
}

} // namespace

float Vector3G::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

float Vector3G::Normalize() {
    const float sqrLength = sqrMagnitude();
    if (sqrLength < MathC::SqrEpsilon)
        return 0.0f;
    const float length = std::sqrt(sqrLength);
    ScaleBy(1.0f / length);
    return length;
}

Vector3G Vector3G::normalized() const {
    Vector3G copy = *this;
    copy.Normalize();
    return copy;
}

float Vector3G::Angle(const Vector3G& a, const Vector3G& b) {
    // Rounding can push the dot of parallel unit vectors just past 1, where acos is NaN.
    const float dot = std::clamp(Dot(a.normalized(), b.normalized()), -1.0f, 1.0f);
    return std::acos(dot) * MathC::ToDegrees;
}

float Vector3G::Distance(const Vector3G& a, const Vector3G& b) {
    return std::sqrt(SqrDistance(a, b));
}

Vector3G Vector3G::Lerp(const Vector3G& from, const Vector3G& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return from + (to - from) * t;
}

Vector3G Vector3G::Rotate(const Vector3G& from, const Vector3G& to, float t) {
    const Vector3G axis = Cross(from, to);
    if (axis.sqrMagnitude() <= 0.001f)
        return to;
    return QuaternionG::AngleAxis(Angle(from, to) * t, axis) * from;
}

Vector3G Vector3G::Parse(std::string_view text) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    while (count < 3 && !text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        if (!piece.empty())
            values[count++] = ParseFloat(piece);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return {values[0], values[1], values[2]};
}

std::string Vector3G::ToString() const {
    return detail::FormatFloats("(", {x, y, z});
}

} // namespace game
