#pragma once
// Sprites: a rectangle of a texture with a pivot and a nine-slice border, for images in
// the user interface.
//
// Sprite NAME is the whole image NAME.png, or region R of an atlas: sprite "ui/icons/coin"
// is region "coin" of "ui/icons.png" when no "ui/icons/coin.png" exists. Settings come
// from an optional sidecar beside the image, NAME.sprite.json:
//
//   {
//     "pixelsPerUnit": 100,            // pixels per world unit (all sprites of the image)
//     "pivot": [0.5, 0.5],             // of the whole-image sprite; fractions of its rect
//     "border": [0, 0, 0, 0],          // of the whole-image sprite; left, bottom, right, top
//     "sprites": {                     // the atlas regions, by name
//       "coin": {"rect": [0, 0, 32, 32], "pivot": [0.5, 0], "border": [4, 4, 4, 4]}
//     }
//   }
//
// Every key is optional but a region's "rect". Rects are whole pixels [x, y, width,
// height] counted from the image's top-left corner, as image editors show them; pivots
// are fractions of the rect with (0, 0) its bottom-left and (1, 1) its top-right corner,
// y up like the world (default: the middle); borders are whole pixels and may not cross.
// When an image lists regions, LoadAll gives its regions instead of the whole image.

#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/math/vector4.hpp"
#include "engine/scene/resources_kind.hpp"
#include "engine/scene/texture.hpp"

namespace engine {

/// A rectangle of a texture, with its pivot and nine-slice border.
class Sprite final : public Asset {
public:
    /// The resource loader: NAME.png, or a region of an atlas (see the file comment).
    static const AssetKind& Kind();

    Sprite(AssetRef<Texture> texture, const Rect& rect, const Vector2& pivot, const Vector4& border,
           float pixelsPerUnit);

    /// The image the sprite is cut from (never null for a loaded sprite).
    const AssetRef<Texture>& GetTexture() const { return texture_; }
    /// The sprite's pixels in the texture: x right and y down from its top-left corner.
    const Rect& PixelRect() const { return rect_; }
    /// Fractions of the rect: (0, 0) bottom-left, (1, 1) top-right.
    const Vector2& Pivot() const { return pivot_; }
    /// Nine-slice border in pixels: x left, y bottom, z right, w top; all 0 for none.
    const Vector4& Border() const { return border_; }
    float PixelsPerUnit() const { return pixelsPerUnit_; }

private:
    AssetRef<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    Vector4 border_;
    float pixelsPerUnit_;
};

} // namespace engine
