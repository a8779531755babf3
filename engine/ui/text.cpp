#include "engine/ui/text.hpp"

#include "engine/render/glyph_atlas.hpp"
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Text::Describe(TypeBuilder& b) {
    Graphic::Describe(b);
    b.Field<&Text::text>("text");
    b.Field<&Text::font>("font");
    b.Field<&Text::fontSize>("fontSize");
    b.Field<&Text::alignment>("alignment");
    b.Field<&Text::horizontalOverflow>("horizontalOverflow");
    b.Field<&Text::verticalOverflow>("verticalOverflow");
    b.Field<&Text::resizeTextForBestFit>("resizeTextForBestFit");
    b.Field<&Text::resizeTextMinSize>("resizeTextMinSize");
    b.Field<&Text::resizeTextMaxSize>("resizeTextMaxSize");
    b.Field<&Text::lineSpacing>("lineSpacing");
}

void Text::SetText(std::string_view value) {
    if (value == text)
        return;
    text.assign(value);
    SetDirty();
}

GlyphAtlas* Text::Atlas() const {
    if (!font) {
        atlas_.reset();
        return nullptr;
    }
    if (!atlas_ || atlas_->GetFont() != font)
        atlas_ = GlyphAtlas::For(font);
    return atlas_.get();
}

TextSettings Text::SettingsFor(int size, float scale) const {
    TextSettings s;
    const float safeScale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    // Glyph bitmaps come in whole pixel sizes; the layout uses the same size so the
    // measured and the drawn text agree.
    s.pixelSize = std::max(1.0f, std::round(static_cast<float>(std::max(size, 0)) * safeScale));
    s.unitsPerPixel = 1.0f / safeScale;
    s.alignment = alignment;
    s.horizontal = horizontalOverflow;
    s.vertical = verticalOverflow;
    s.lineSpacing = lineSpacing;
    return s;
}

Vector2 Text::PreferredSize(float width) const {
    GlyphAtlas* atlas = Atlas();
    if (!atlas)
        return {};
    return TextLayout::Measure(atlas, text, SettingsFor(fontSize, CurrentScale()), width);
}

void Text::Relayout(GlyphAtlas& atlas, const Rect& rect, float scale) {
    if (!resizeTextForBestFit) {
        resolvedSize_ = fontSize;
        layout_.Build(&atlas, text, SettingsFor(fontSize, scale), rect);
        return;
    }
    // The largest size that fits; fitting only gets easier as the size shrinks, so a
    // binary search finds it. The smallest size is used when nothing fits.
    int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
    int hi = std::max(lo, std::max(resizeTextMinSize, resizeTextMaxSize));
    int best = lo;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        layout_.Build(&atlas, text, SettingsFor(mid, scale), rect);
        if (layout_.Fits()) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    resolvedSize_ = best;
    layout_.Build(&atlas, text, SettingsFor(best, scale), rect);
}

void Text::BuildGeometry(UiGeometry& out) {
    GlyphAtlas* atlas = Atlas();
    if (!atlas) {
        texture_.reset();
        return;
    }
    const Rect rect = CurrentRect();
    const float scale = CurrentScale();
    const LayoutKey key{font.get(),
                        rect,
                        scale,
                        fontSize,
                        alignment,
                        horizontalOverflow,
                        verticalOverflow,
                        resizeTextForBestFit,
                        resizeTextMinSize,
                        resizeTextMaxSize,
                        lineSpacing};
    if (!laidOut_ || !(key == laidKey_) || laidText_ != text) {
        Relayout(*atlas, rect, scale);
        laidKey_ = key;
        laidText_ = text;
        laidOut_ = true;
    }
    const TextSettings s = SettingsFor(resolvedSize_, scale);
    const int pixelSize = static_cast<int>(s.pixelSize);
    const int rasterSize = std::min(pixelSize, GlyphAtlas::kMaxPixelSize);
    // Sizes above the largest bitmap draw that bitmap enlarged.
    const float k =
        s.unitsPerPixel * static_cast<float>(pixelSize) / static_cast<float>(rasterSize);
    const Rgba8 c = color.ToRgba8();
    // Rasterise what is new first: a page that grows mid-way moves every glyph's
    // texture coordinates, and the quads must all match the page they draw from.
    for (const PlacedGlyph& p : layout_.Glyphs())
        atlas->GetGlyph(p.glyph, rasterSize);
    for (const PlacedGlyph& p : layout_.Glyphs()) {
        const GlyphAtlas::Glyph& g = atlas->GetGlyph(p.glyph, rasterSize);
        if (g.width <= 0.0f || g.height <= 0.0f)
            continue;
        const Rect box{p.pen.x + g.left * k, p.pen.y + g.bottom * k, g.width * k, g.height * k};
        out.AddRect(box, g.uvMin, g.uvMax, c);
    }
    atlas->Flush();
    texture_ = atlas->GetTexture();
    textureVersion_ = atlas->Version();
}

const AssetRef<Texture>& Text::MainTexture() const {
    return texture_;
}

std::uint64_t Text::TextureVersion() const {
    return textureVersion_;
}

} // namespace engine
