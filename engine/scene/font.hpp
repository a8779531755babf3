#pragma once
// Fonts: TrueType files kept as bytes for the text widget, which rasterises glyphs later.
// A font is checked on load (every table, outline and character map entry lies inside
// the file, composite glyphs form no cycle), because the rasteriser trusts what it reads.

#include "engine/scene/resources_kind.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A TrueType font (glyph outlines, not CFF), checked and ready for the rasteriser.
class Font final : public Asset {
public:
    /// The resource loader: NAME.ttf.
    static const AssetKind& Kind();
    /// Checks a TrueType file held in memory; null, with `error` saying why, when it is
    /// not one the rasteriser can read safely. Kerning comes from the "kern" table only:
    /// tables the checks do not cover (GPOS, SVG, and a damaged kern, OS/2 or name table)
    /// are hidden from the rasteriser in the kept bytes.
    static std::shared_ptr<Font> FromTtf(std::vector<unsigned char> bytes, std::string& error);

    /// The font file (with unchecked tables hidden); starts with a single font, at offset 0.
    const std::vector<unsigned char>& Data() const { return data_; }
    int GlyphCount() const { return glyphCount_; }
    /// Font units per em square.
    int UnitsPerEm() const { return unitsPerEm_; }
    /// Vertical metrics in font units: above the baseline, below it (negative), between lines.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int LineGap() const { return lineGap_; }

private:
    Font() = default;

    std::vector<unsigned char> data_;
    int glyphCount_ = 0;
    int unitsPerEm_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int lineGap_ = 0;
};

} // namespace engine
