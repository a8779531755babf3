#pragma once
// Images: a sprite (or a plain colour) drawn in a widget's rectangle.

#include "engine/scene/sprite.hpp"
#include "engine/ui/graphic.hpp"

#include <cstdint>

namespace engine {

/// How an image covers its rectangle.
enum class ImageType : std::uint8_t {
    /// The whole sprite stretched over the rectangle.
    Simple,
    /// Nine-slice: the sprite's border keeps its size, the middle stretches.
    Sliced,
    /// Part of the sprite, `fillAmount` of it by `fillMethod` (bars, timers).
    Filled,
};

template <>
struct EnumNames<ImageType> {
    static constexpr EnumName<ImageType> kNames[] = {{"Simple", ImageType::Simple},
                                                     {"Sliced", ImageType::Sliced},
                                                     {"Filled", ImageType::Filled}};
};

/// Which way a filled image grows.
///
/// `fillOrigin` picks where it starts: Horizontal 0 left, 1 right; Vertical 0 bottom,
/// 1 top; Radial90 the corner 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
/// Radial180 the edge 0 bottom, 1 left, 2 top, 3 right (the fan turns about that edge's
/// middle); Radial360 the direction from the centre 0 down, 1 right, 2 up, 3 left.
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumNames<FillMethod> {
    static constexpr EnumName<FillMethod> kNames[] = {{"Horizontal", FillMethod::Horizontal},
                                                      {"Vertical", FillMethod::Vertical},
                                                      {"Radial90", FillMethod::Radial90},
                                                      {"Radial180", FillMethod::Radial180},
                                                      {"Radial360", FillMethod::Radial360}};
};

/// A sprite, or a plain colour without one.
class Image final : public Graphic {
public:
    AssetRef<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    /// 0..1; values outside are limited.
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    /// Simple and filled images: keep the sprite's aspect, centred in the rectangle.
    bool preserveAspect = false;
    /// Sliced images: false leaves the middle out (frames).
    bool fillCenter = true;

    static void Describe(TypeBuilder& b);

    /// Sets the sprite and asks for new geometry.
    void SetSprite(AssetRef<Sprite> value);
    /// Sets the fill, limited to 0..1.
    void SetFillAmount(float value);
    /// Sizes the rectangle to the sprite's pixels (one canvas unit per pixel); nothing
    /// without a sprite.
    void SetNativeSize();

    /// Quads for the image type: the whole sprite, nine slices, or the filled part.
    void BuildGeometry(UiGeometry& out) override;
    /// The sprite's texture; null (white) without a sprite.
    const AssetRef<Texture>& MainTexture() const override;
};

} // namespace engine
