#pragma once
// Textures: PNG images decoded to RGBA8 in memory. Nothing here touches the GPU; the
// renderer uploads a texture's pixels when it first draws with it.

#include "engine/math/color.hpp"
#include "engine/scene/resources_kind.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A decoded image: width × height RGBA8 pixels, rows from the top of the image down.
class Texture final : public Asset {
public:
    /// Either side may be at most this many pixels; larger images are refused rather than
    /// decoded into gigabytes.
    static constexpr int kMaxSide = 8192;

    /// The resource loader: NAME.png.
    static const AssetKind& Kind();
    /// Decodes a PNG held in memory; null, with `error` saying why, when it is not a
    /// readable PNG within kMaxSide.
    static std::shared_ptr<Texture> FromPng(std::span<const unsigned char> bytes,
                                            std::string& error);
    /// A texture from pixels already decoded (4 bytes per pixel, width × height of them).
    Texture(int width, int height, std::vector<std::uint8_t> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Width × height × 4 bytes: R, G, B, A per pixel, the top row first.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// The pixel at column `x`, row `y` from the top; transparent black outside.
    Rgba8 PixelAt(int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

} // namespace engine
