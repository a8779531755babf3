// lanefire-avatar-portraits: the avatars of the online mode's invented opponents.
//
//   lanefire-avatar-portraits --out assets                          # rewrite the avatars
//   lanefire-avatar-portraits --check assets --out <scratch>        # exit 1 if not current
//
// Each avatar is a racing driver in a full-face helmet, visor down, drawn flat in the
// game's palette on a round badge: no faces, nobody real. Sixteen of them, told apart by
// the helmet's colour and pattern, the visor's tint, the suit and the badge's colour.
// Written as 128 x 128 PNGs under sprites/dummyAvatar, the folder the lobby loads.

#include "engine/math/color.hpp"
#include "tools/model_kit/generated_files.hpp"
#include "tools/model_kit/mesh_builder.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Color;
using modelkit::Hex;

namespace {

constexpr int kSize = 128;
/// Samples per pixel along each axis: smooth edges without a rasteriser.
constexpr int kSamples = 4;

enum class Pattern { Stripe, TwinStripes, Chevron, Halves, Dots, Band, Flame, Plain };

struct Avatar {
    const char* badge;
    const char* helmet;
    const char* pattern;
    Pattern kind;
    const char* visor;
    const char* suit;
};

// Badges from the interface's panels and accents; helmets saturated, as the cars are.
const Avatar kAvatars[] = {
    {"#2c3a5c", "#ff3b30", "#eef2fa", Pattern::Stripe, "#141b2d", "#1f2a44"},
    {"#1f2a44", "#f5a524", "#141b2d", Pattern::TwinStripes, "#3b2a10", "#9aa7c2"},
    {"#3a2c5c", "#eef2fa", "#0a84ff", Pattern::Chevron, "#16324f", "#0a84ff"},
    {"#23413a", "#30d158", "#141b2d", Pattern::Halves, "#0f2a1c", "#2c3a5c"},
    {"#4a2436", "#ff2d92", "#ffd23f", Pattern::Dots, "#2a0f1f", "#eef2fa"},
    {"#2c3a5c", "#64d2ff", "#eef2fa", Pattern::Band, "#0b2233", "#ff3b30"},
    {"#1f2a44", "#bf5af2", "#f5a524", Pattern::Flame, "#1b1030", "#141b2d"},
    {"#3d3320", "#ffd23f", "#ff3b30", Pattern::Stripe, "#2a1d05", "#3ecf72"},
    {"#203040", "#141b2d", "#64d2ff", Pattern::TwinStripes, "#0d3b4f", "#f5a524"},
    {"#402626", "#ff9f0a", "#eef2fa", Pattern::Chevron, "#3a1a00", "#1f2a44"},
    {"#263a40", "#3ecf72", "#eef2fa", Pattern::Band, "#103020", "#bf5af2"},
    {"#2c3a5c", "#ff5566", "#141b2d", Pattern::Halves, "#2a0a10", "#64d2ff"},
    {"#33264a", "#9aa7c2", "#ff2d92", Pattern::Flame, "#141b2d", "#ff9f0a"},
    {"#1f2a44", "#0a84ff", "#ffd23f", Pattern::Dots, "#0a1a33", "#ff5566"},
    {"#3a3a24", "#e0245e", "#eef2fa", Pattern::Plain, "#24080f", "#30d158"},
    {"#24363f", "#eef2fa", "#ff3b30", Pattern::Stripe, "#141b2d", "#2c3a5c"},
};

struct P {
    float x, y; // 0..1 across the image, y down
};

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

/// Inside an ellipse centred at (cx, cy) with radii (rx, ry).
bool InEllipse(P p, float cx, float cy, float rx, float ry) {
    const float dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

/// Inside a rectangle with rounded corners of radius r.
bool InRoundRect(P p, float x0, float y0, float x1, float y1, float r) {
    const float cx = std::clamp(p.x, x0 + r, x1 - r);
    const float cy = std::clamp(p.y, y0 + r, y1 - r);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 && Length(p.x - cx, p.y - cy) <= r;
}

// The helmet's shape: a dome over a rounded jaw, a little turned to the viewer's left.
constexpr float kHelmetX = 0.5f, kHelmetY = 0.45f, kHelmetR = 0.29f;

bool InHelmet(P p) {
    return InEllipse(p, kHelmetX, kHelmetY, kHelmetR, kHelmetR * 1.02f) ||
           InRoundRect(p, kHelmetX - kHelmetR * 0.92f, kHelmetY, kHelmetX + kHelmetR * 0.96f,
                       kHelmetY + kHelmetR * 1.05f, 0.09f);
}

bool InVisor(P p) {
    return InRoundRect(p, kHelmetX - kHelmetR * 0.78f, kHelmetY - 0.035f,
                       kHelmetX + kHelmetR * 0.86f, kHelmetY + 0.11f, 0.05f);
}

bool InPattern(P p, Pattern kind) {
    const float x = p.x - kHelmetX, y = p.y - kHelmetY;
    switch (kind) {
    case Pattern::Stripe:
        return std::fabs(x + 0.02f) < 0.035f && y < 0.0f;
    case Pattern::TwinStripes:
        return std::fabs(std::fabs(x) - 0.07f) < 0.022f && y < 0.0f;
    case Pattern::Chevron:
        return y < 0.0f && std::fabs((-y) - std::fabs(x) * 1.1f - 0.09f) < 0.03f;
    case Pattern::Halves:
        return x > 0.02f && y < -0.04f;
    case Pattern::Dots: {
        const float gx = std::fmod(p.x + 10.0f, 0.09f) - 0.045f;
        const float gy = std::fmod(p.y + 10.0f, 0.09f) - 0.045f;
        return y < -0.05f && Length(gx, gy) < 0.018f;
    }
    case Pattern::Band:
        return std::fabs(y + 0.1f) < 0.03f;
    case Pattern::Flame: {
        // Three tongues licking up from the visor's top.
        const float wave = 0.06f * std::fabs(std::sin((x + 0.3f) * 15.0f));
        return y < -0.04f && y > -0.1f - wave * 2.2f;
    }
    case Pattern::Plain:
        return false;
    }
    return false;
}

Color Shade(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

/// The colour of one sample: badge, suit, helmet with its pattern, visor and highlights.
Color Sample(const Avatar& a, P p) {
    const Color clear{0.0f, 0.0f, 0.0f, 0.0f};
    const float r = Length(p.x - 0.5f, p.y - 0.5f);
    if (r > 0.5f)
        return clear;
    // A rim of accent round the badge.
    if (r > 0.47f)
        return Hex("#f5a524");
    Color c = Hex(a.badge);
    // A soft light from the top left over the badge.
    c = Shade(c, 1.0f + 0.25f * (0.5f - p.y) - 0.1f * (p.x - 0.5f));
    // Shoulders of the suit, cut off by the badge.
    if (InEllipse(p, 0.5f, 1.02f, 0.42f, 0.3f)) {
        c = Hex(a.suit);
        if (std::fabs(p.x - 0.5f) < 0.05f) // the suit's zip
            c = Shade(c, 0.7f);
    }
    if (InHelmet(p)) {
        c = Hex(a.helmet);
        if (InPattern(p, a.kind))
            c = Hex(a.pattern);
        // Lit from the top left: the far side and the jaw in shade.
        const float light = 1.1f - 0.45f * std::max(0.0f, (p.x - kHelmetX) / kHelmetR) -
                            0.25f * std::max(0.0f, (p.y - kHelmetY) / kHelmetR);
        c = Shade(c, std::clamp(light, 0.55f, 1.15f));
        if (InVisor(p)) {
            c = Hex(a.visor);
            // A pale glint across the visor.
            const float t = (p.x - kHelmetX) + (p.y - kHelmetY) * 1.6f;
            if (t > -0.16f && t < -0.11f)
                c = Color::Lerp(c, Hex("#eef2fa"), 0.55f);
        }
        // A shine on the dome.
        if (InEllipse(p, kHelmetX - 0.12f, kHelmetY - 0.16f, 0.06f, 0.035f))
            c = Color::Lerp(c, Hex("#ffffff"), 0.45f);
    }
    c.a = 1.0f;
    return c;
}

std::vector<unsigned char> Draw(const Avatar& a) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const P p{(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                                  kSize,
                              (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                  kSize};
                    const Color c = Sample(a, p);
                    // Premultiplied while averaging, so edges do not darken.
                    sum[0] += c.r * c.a;
                    sum[1] += c.g * c.a;
                    sum[2] += c.b * c.a;
                    sum[3] += c.a;
                }
            const float n = static_cast<float>(kSamples * kSamples);
            const float alpha = sum[3] / n;
            unsigned char* out = &rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
            for (int k = 0; k < 3; ++k) {
                const float v = alpha > 0.0f ? sum[k] / sum[3] : 0.0f;
                out[k] =
                    static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            out[3] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
        }
    return rgba;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<unsigned char> Png(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> png;
    stbi_write_png_to_func(AppendBytes, &png, kSize, kSize, 4, rgba.data(), kSize * 4);
    return png;
}

} // namespace

int main(int argc, char** argv) {
    modelkit::GeneratorOptions options;
    if (!modelkit::ParseGeneratorOptions(argc, argv, "avatar_portraits", {}, options))
        return 2;
    modelkit::GeneratedFiles files(options.out, "avatar_portraits", {"sprites/dummyAvatar"});
    files.ClearFolders();
    int index = 0;
    for (const Avatar& a : kAvatars) {
        char name[32];
        std::snprintf(name, sizeof name, "avatar_%02d.png", index++);
        const std::vector<unsigned char> png = Png(Draw(a));
        if (png.empty()) {
            std::fprintf(stderr, "avatar_portraits: %s: the PNG was not written\n", name);
            return 1;
        }
        files.Write(fs::path("sprites") / "dummyAvatar" / name, png);
    }
    if (!files.Ok())
        return 1;
    if (!options.check.empty())
        return files.CheckAgainst(options.check, "avatar_portraits") ? 0 : 1;
    std::printf("avatar_portraits: wrote %zu files under %s\n", files.Written().size(),
                options.out.string().c_str());
    return 0;
}
