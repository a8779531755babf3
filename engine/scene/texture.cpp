#include "engine/scene/texture.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/resources.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace engine {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::shared_ptr<Asset> LoadTexture(Resources& resources, std::string_view name) {
    const std::filesystem::path file = resources.FileOf(name, ".png");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Resources::LogFailure(name, file, resources.MissingFile(name), "a PNG texture");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) {
        Resources::LogFailure(name, file, error, "a PNG texture");
        return nullptr;
    }
    std::shared_ptr<Texture> texture = Texture::FromPng(bytes, error);
    if (!texture) {
        Resources::LogFailure(name, file, error, "a PNG texture");
        return nullptr;
    }
    return texture;
}

void ListTextures(const Resources& resources, std::string_view folder,
                  std::vector<std::string>& names) {
    resources.ListFiles(folder, ".png", names);
}

} // namespace

const AssetKind& Texture::Kind() {
    static const AssetKind kind{TypeKeyOf<Texture>(), "PNG texture", &LoadTexture, &ListTextures};
    return kind;
}

std::shared_ptr<Texture> Texture::FromPng(std::span<const unsigned char> bytes,
                                          std::string& error) {
    // The image library reads other formats too; a texture file is a PNG, and saying so
    // keeps a renamed JPEG from passing as one on some platforms only.
    if (bytes.size() < sizeof kPngSignature ||
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        error = "not a PNG file (no PNG signature)";
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "too large";
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = std::string("unreadable PNG header (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels; at most " + std::to_string(kMaxSide) + " per side";
        return nullptr;
    }
    unsigned char* data =
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, STBI_rgb_alpha);
    if (!data) {
        error = std::string("corrupt PNG (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> pixels(data, data + size);
    stbi_image_free(data);
    return std::make_shared<Texture>(width, height, std::move(pixels));
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width)
    , height_(height)
    , pixels_(std::move(pixels)) {
    // Only code makes textures this way (FromPng always passes a matching buffer); an
    // empty texture is safer to draw than a short buffer.
    if (width_ < 0 || height_ < 0 ||
        pixels_.size() !=
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) {
        log::Error("Texture: {} bytes of pixels do not make a {} x {} image; the texture is empty",
                   pixels_.size(), width_, height_);
        width_ = 0;
        height_ = 0;
        pixels_.clear();
    }
}

Rgba8 Texture::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

} // namespace engine
