#pragma once
// Text layout: UTF-8 decoding, line breaking and placing glyphs in a rectangle.

#include "engine/math/rect.hpp"
#include "engine/math/vector2.hpp"
#include "engine/render/text_mesh.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class GlyphAtlas;

/// U+FFFD, what a malformed UTF-8 sequence decodes to.
inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

/// Decodes the character starting at `text[index]` and moves `index` past it. Malformed
/// input (a stray continuation byte, a truncated or overlong sequence, a surrogate, a
/// value above U+10FFFF) gives kReplacementCharacter and moves past the bad bytes only,
/// so decoding always ends. Needs index < text.size().
std::uint32_t DecodeUtf8(std::string_view text, std::size_t& index);

/// Whether lines longer than the rectangle break (at spaces, else inside a word).
enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
/// Whether lines below the rectangle are dropped.
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

template <>
struct EnumNames<HorizontalWrapMode> {
    static constexpr EnumName<HorizontalWrapMode> kNames[] = {
        {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
};
template <>
struct EnumNames<VerticalWrapMode> {
    static constexpr EnumName<VerticalWrapMode> kNames[] = {
        {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
};

/// How a block of text is set.
struct TextSettings {
    /// Pixels per em the glyphs are drawn at (the font size times the canvas's scale).
    float pixelSize = 14.0f;
    /// Canvas units per pixel (1 / the canvas's scale).
    float unitsPerPixel = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;
    /// Multiplies the font's line height.
    float lineSpacing = 1.0f;
};

/// One placed glyph: its index and its pen position on the baseline, in the rectangle's
/// space (canvas units).
struct PlacedGlyph {
    int glyph = 0;
    Vector2 pen;
};

/// A block of text broken into lines and placed in a rectangle. Reuses its buffers, so
/// laying out again allocates nothing once they are large enough.
class TextLayout {
public:
    /// Lays `text` out in `rect` (canvas units); '\n' breaks lines, and with wrapping a
    /// rectangle too narrow for any word puts one character per line. False (and nothing
    /// placed) without a usable atlas.
    bool Build(GlyphAtlas* atlas, std::string_view text, const TextSettings& settings,
               const Rect& rect);
    /// The size the text needs: the widest line and the height of all lines, canvas units,
    /// when wrapped at `width` (no wrapping when `width` <= 0 or wrapping is off).
    static Vector2 Measure(GlyphAtlas* atlas, std::string_view text, const TextSettings& settings,
                           float width);

    const std::vector<PlacedGlyph>& Glyphs() const { return glyphs_; }
    /// Lines laid out (after truncation).
    int LineCount() const { return lineCount_; }
    /// True when every line fits the rectangle's height and none is wider than it.
    bool Fits() const { return fits_; }
    /// The widest line and the total height, canvas units.
    Vector2 Extent() const { return extent_; }

private:
    struct Line {
        std::size_t begin; // byte range in the text, without the break
        std::size_t end;
        float width; // canvas units
    };
    static void BreakLines(GlyphAtlas& atlas, std::string_view text, const TextSettings& settings,
                           float maxWidth, std::vector<Line>& lines);

    std::vector<PlacedGlyph> glyphs_;
    std::vector<Line> lines_;
    int lineCount_ = 0;
    bool fits_ = true;
    Vector2 extent_{};
};

} // namespace engine
