#pragma once
// Glyphs of a TrueType font rasterised on demand at the pixel sizes text is drawn at, and
// packed into one texture, so text stays crisp at any size. Shared by everything that
// draws text from a font.

#include "engine/core/asset.hpp"
#include "engine/math/vector2.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;
class Texture;

/// A font's metrics and its atlas of rasterised glyphs. Sizes are pixels per em.
///
/// Glyphs are looked up by glyph index: a character the font lacks maps to index 0, the
/// font's "missing" glyph (usually a box), so no text can fail to draw. When the texture
/// is full it grows (up to kMaxSide), then starts over empty; Version() changes every time
/// its pixels do, and glyph texture coordinates from before a restart are stale.
class GlyphAtlas {
public:
    static constexpr int kInitialSide = 512;
    static constexpr int kMaxSide = 2048;
    /// Larger sizes are drawn from this one scaled up.
    static constexpr int kMaxPixelSize = 256;

    /// One glyph at one size.
    struct Glyph {
        /// The bitmap's box relative to the pen on the baseline: x right, y up, pixels.
        float left = 0.0f;
        float bottom = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        Vector2 uvMin; ///< v = 0 at the bottom of the texture
        Vector2 uvMax;
        int atlasX = 0; ///< the bitmap's top-left pixel in the atlas (rows from the top)
        int atlasY = 0;
    };

    /// The atlas of `font`, made on first use and kept while anything holds it. Null for
    /// a null font or one the rasteriser refuses (with one error line).
    static std::shared_ptr<GlyphAtlas> For(const std::shared_ptr<Font>& font);

    explicit GlyphAtlas(std::shared_ptr<Font> font);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool Ok() const { return ok_; }
    const std::shared_ptr<Font>& GetFont() const { return font_; }

    /// The glyph index of a character; 0 when the font lacks it.
    int GlyphIndex(std::uint32_t codepoint) const;
    /// Pixels per font unit at `pixelSize` pixels per em.
    float Scale(float pixelSize) const;
    /// The advance of a glyph, pixels at `pixelSize`.
    float Advance(int glyph, float pixelSize) const;
    /// The kerning between two glyphs, pixels at `pixelSize` (usually negative or 0).
    float Kerning(int left, int right, float pixelSize) const;
    /// Above the baseline, below it (negative) and the gap between lines, pixels.
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;
    float LineGap(float pixelSize) const;

    /// The glyph rasterised at `pixelSize` (rounded to whole pixels, at most
    /// kMaxPixelSize), rasterising it now when new. Empty glyphs (space) have zero size.
    const Glyph& GetGlyph(int glyph, int pixelSize);

    /// The atlas image: white, with the glyph coverage in alpha.
    const AssetRef<Texture>& GetTexture() const { return texture_; }
    std::uint64_t Version() const { return version_; }

private:
    struct FontInfo;
    bool Place(int width, int height, int& x, int& y);
    void Restart(int side);
    void Grow();
    void SetUv(Glyph& g) const;

    std::shared_ptr<Font> font_;
    std::unique_ptr<FontInfo> info_;
    bool ok_ = false;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_; // RGBA
    std::vector<unsigned char> coverage_;
    AssetRef<Texture> texture_;
    std::uint64_t version_ = 1;
    bool textureStale_ = true;
    int side_ = kInitialSide;
    // Shelf packing: the current row's top, height and the next free column.
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    int shelfX_ = 0;

public:
    /// Copies new glyphs into the texture; call before drawing with it.
    void Flush();
};

} // namespace engine
