#pragma once

#include "engine/math/scalar.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace engine {

/// An 8-bit-per-channel colour, as stored in textures and vertex data.
struct Rgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

/// Exact equality of all four channels.
constexpr bool operator==(const Rgba8& a, const Rgba8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
/// Exact inequality.
constexpr bool operator!=(const Rgba8& a, const Rgba8& b) {
    return !(a == b);
}

/// A linear-float RGBA colour, nominally in [0, 1] per channel; arithmetic may leave that
/// range (HDR, intermediate sums) and ToRgba8 clamps back. Alpha 1 is opaque.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    /// Opaque white.
    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    /// Opaque black.
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    /// Opaque pure red.
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    /// Opaque pure green.
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    /// Opaque pure blue.
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    /// Opaque red + green.
    static constexpr Color Yellow() { return {1.0f, 1.0f, 0.0f, 1.0f}; }
    /// Opaque green + blue.
    static constexpr Color Cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    /// Opaque red + blue.
    static constexpr Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    /// Opaque mid grey, 0.5 per channel.
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    /// Fully transparent black.
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    /// Blend of every channel, alpha included, from a to b; t not limited.
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {scalar::LerpUnclamped(a.r, b.r, t), scalar::LerpUnclamped(a.g, b.g, t),
                scalar::LerpUnclamped(a.b, b.b, t), scalar::LerpUnclamped(a.a, b.a, t)};
    }
    /// Blend of every channel, alpha included, from a to b with t limited to [0, 1].
    static constexpr Color Lerp(const Color& a, const Color& b, float t) {
        return LerpUnclamped(a, b, scalar::Clamp01(t));
    }
    /// Colour from 8-bit channels, 255 mapping to 1.
    static constexpr Color FromRgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                     std::uint8_t a = 255) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    }
    /// Colour from an 8-bit colour value.
    static constexpr Color FromRgba8(const Rgba8& c) { return FromRgba8(c.r, c.g, c.b, c.a); }
    /// Parses "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case. On success
    /// writes `out` and returns true; anything else returns false and leaves `out` alone.
    static constexpr bool FromHex(std::string_view text, Color& out);

    /// The colour as 8-bit channels, each clamped to [0, 1] and rounded to nearest;
    /// NaN channels become 0.
    constexpr Rgba8 ToRgba8() const;
};

/// Channel-wise sum.
constexpr Color operator+(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
/// Channel-wise difference.
constexpr Color operator-(const Color& a, const Color& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
/// Channel-wise product (modulation, as when tinting).
constexpr Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
/// Every channel, alpha included, scaled.
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
/// Every channel, alpha included, scaled.
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}
/// Every channel, alpha included, divided.
constexpr Color operator/(const Color& c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}
/// Exact equality of all four channels.
constexpr bool operator==(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
/// Exact inequality.
constexpr bool operator!=(const Color& a, const Color& b) {
    return !(a == b);
}

/// True when every channel of a and b differs by at most `eps`.
constexpr bool ApproxEqual(const Color& a, const Color& b, float eps = 1e-5f) {
    return scalar::Abs(a.r - b.r) <= eps && scalar::Abs(a.g - b.g) <= eps &&
           scalar::Abs(a.b - b.b) <= eps && scalar::Abs(a.a - b.a) <= eps;
}

/// Writes "rgba(r, g, b, a)", for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Color& c);
/// Writes "rgba8(r, g, b, a)" with decimal channels, for logs and test failure messages.
std::ostream& operator<<(std::ostream& os, const Rgba8& c);

namespace detail {

// Value of one hex digit, or -1 for any other character.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Float channel to byte. The comparisons are written so NaN fails both and lands on 0.
constexpr std::uint8_t ChannelToByte(float v) {
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
}

} // namespace detail

constexpr bool Color::FromHex(std::string_view text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = detail::HexDigit(text[i * 2 + 1]);
        const int lo = detail::HexDigit(text[i * 2 + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    out = FromRgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

constexpr Rgba8 Color::ToRgba8() const {
    return {detail::ChannelToByte(r), detail::ChannelToByte(g), detail::ChannelToByte(b),
            detail::ChannelToByte(a)};
}

} // namespace engine
