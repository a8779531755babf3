/*
 * Draws the glyphs of a font into a square page of white pixels, with their coverage in the alpha
 * channel, and gives metrics scaled to pixels. GetGlyph looks a glyph up by index and size; on a
 * miss it finds room through Place, growing or restarting the page if needed, and rasterises with
 * stb_truetype. That changes only the pixels in memory: Flush makes a new texture from them, so it
 * has to run after the GetGlyph calls and before those glyphs are drawn. For shares one atlas
 * among the users of a font.
 */
#include "engine/render/glyph_atlas.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/font.hpp"
#include "engine/scene/texture.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// One free pixel between glyphs, so that filtered sampling at an edge does not pick up the
// neighbour.
constexpr int kPadding = 1;

// Both pointers are weak, so the cache keeps nothing alive. The atlas itself holds its font.
struct CacheEntry {
    std::weak_ptr<Font> font;
    std::weak_ptr<GlyphAtlas> atlas;
};

// Compares owners, not addresses: a new font allocated where a freed one lay does not match the
// old entry.
bool SameFont(const std::weak_ptr<Font>& a, const std::shared_ptr<Font>& b) {
    return !a.owner_before(b) && !b.owner_before(a) && !a.expired();
}

} // namespace

struct GlyphAtlas::FontInfo {
    stbtt_fontinfo info{};
};

std::shared_ptr<GlyphAtlas> GlyphAtlas::For(const std::shared_ptr<Font>& font) {
    static std::vector<CacheEntry> cache;
    static std::vector<std::weak_ptr<Font>> refused;
    if (!font)
        return nullptr;
    for (const CacheEntry& e : cache)
        if (SameFont(e.font, font))
            if (std::shared_ptr<GlyphAtlas> atlas = e.atlas.lock())
                return atlas;
    // A refused font is remembered while it lives, so its error is logged once and not on every
    // request.
    for (const std::weak_ptr<Font>& r : refused)
        if (SameFont(r, font))
            return nullptr;
    std::erase_if(cache, [](const CacheEntry& e) { return e.atlas.expired(); });
    std::erase_if(refused, [](const std::weak_ptr<Font>& r) { return r.expired(); });
    auto atlas = std::make_shared<GlyphAtlas>(font);
    if (!atlas->Ok()) {
        log::Error("Font '{}': the rasteriser refuses it; its text is not drawn", font->Name());
        refused.push_back(font);
        return nullptr;
    }
    cache.push_back({font, atlas});
    return atlas;
}

GlyphAtlas::GlyphAtlas(std::shared_ptr<Font> font)
    : font_(std::move(font))
    , info_(std::make_unique<FontInfo>()) {
    // stb_truetype keeps a pointer to the font's bytes instead of copying them, so `font_` must
    // hold the font as long as `info_` is in use.
    ok_ = font_ && !font_->Data().empty() && stbtt_InitFont(&info_->info, font_->Data().data(), 0);
    // Done even for a refused font, so `texture_` is set from the start.
    Restart(kInitialSide);
    Flush();
}

GlyphAtlas::~GlyphAtlas() = default;

int GlyphAtlas::GlyphIndex(std::uint32_t codepoint) const {
    // 0x10FFFF is the last Unicode code point. Glyph 0 is the font's sign for a missing character.
    if (!ok_ || codepoint > 0x10FFFFu)
        return 0;
    const int g = stbtt_FindGlyphIndex(&info_->info, static_cast<int>(codepoint));
    return g >= 0 && g < font_->GlyphCount() ? g : 0;
}

float GlyphAtlas::Scale(float pixelSize) const {
    return ok_ ? stbtt_ScaleForMappingEmToPixels(&info_->info, pixelSize) : 0.0f;
}

float GlyphAtlas::Advance(int glyph, float pixelSize) const {
    if (!ok_ || glyph < 0 || glyph >= font_->GlyphCount())
        return 0.0f;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&info_->info, glyph, &advance, &bearing);
    // Font units become pixels: with 2048 units to the em, size 16 gives a scale of 1/128, and an
    // advance of 1024 is 8 pixels.
    return static_cast<float>(advance) * Scale(pixelSize);
}

float GlyphAtlas::Kerning(int left, int right, float pixelSize) const {
    const int count = ok_ ? font_->GlyphCount() : 0;
    if (left <= 0 || right <= 0 || left >= count || right >= count)
        return 0.0f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->info, left, right)) *
           Scale(pixelSize);
}

float GlyphAtlas::Ascent(float pixelSize) const {
    return ok_ ? static_cast<float>(font_->Ascent()) * Scale(pixelSize) : 0.0f;
}

float GlyphAtlas::Descent(float pixelSize) const {
    return ok_ ? static_cast<float>(font_->Descent()) * Scale(pixelSize) : 0.0f;
}

float GlyphAtlas::LineGap(float pixelSize) const {
    return ok_ ? static_cast<float>(font_->LineGap()) * Scale(pixelSize) : 0.0f;
}

// Rows count down from the top while v counts up from the bottom. On a 256 page, a 10 by 12 glyph
// at (1, 1) gets u from 1/256 to 11/256 and v from 243/256 to 255/256.
void GlyphAtlas::SetUv(Glyph& g) const {
    const float side = static_cast<float>(side_);
    g.uvMin = {static_cast<float>(g.atlasX) / side,
               1.0f - (static_cast<float>(g.atlasY) + g.height) / side};
    g.uvMax = {(static_cast<float>(g.atlasX) + g.width) / side,
               1.0f - static_cast<float>(g.atlasY) / side};
}

// The reference points into `glyphs_`, which a restart in a later call clears, so copy the glyph
// if it is needed beyond that.
const GlyphAtlas::Glyph& GlyphAtlas::GetGlyph(int glyph, int pixelSize) {
    static const Glyph kEmpty{};
    if (!ok_)
        return kEmpty;
    if (glyph < 0 || glyph >= font_->GlyphCount())
        glyph = 0;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // The size fills the low 16 bits and must stay below 65536. Glyph 5 at size 20 gives 5 * 65536
    // + 20 = 327700.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(glyph) << 16) | static_cast<std::uint64_t>(pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end())
        return it->second;
    const float scale = Scale(static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    Glyph g;
    const int w = std::max(0, x1 - x0);
    const int h = std::max(0, y1 - y0);
    g.left = static_cast<float>(x0);
    // stb_truetype's y runs down from the baseline, so a box from -9 to 2 is 11 high and its
    // bottom lies at -2.
    g.bottom = static_cast<float>(-y1);
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    if (w > 0 && h > 0) {
        int ax = 0;
        int ay = 0;
        if (!Place(w, h, ax, ay)) {
            // Full: a bigger page first; at the largest, start over with only what is
            // drawn from now on.
            if (side_ < kMaxSide)
                Grow();
            else
                Restart(side_);
            // A glyph that still finds no room is stored as empty, so later calls return at once.
            if (!Place(w, h, ax, ay))
                return glyphs_.emplace(key, Glyph{}).first->second;
        }
        g.atlasX = ax;
        g.atlasY = ay;
        // Rasterised into the alpha channel straight from the outline at this size.
        coverage_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        stbtt_MakeGlyphBitmap(&info_->info, coverage_.data(), w, h, w, scale, scale, glyph);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                pixels_[(static_cast<std::size_t>(ay + row) * side_ + ax + col) * 4 + 3] =
                    coverage_[static_cast<std::size_t>(row) * w + col];
        SetUv(g);
        textureStale_ = true;
    }
    return glyphs_.emplace(key, g).first->second;
}

// Fills rows from left to right. On a 256 page a first 10 by 12 glyph lands at (1, 1); the next
// row then starts at `shelfY_` 13 and its glyphs at y = 14, leaving pixel row 13 free.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
    // Tested first because the width is not looked at again after a new row is opened.
    if (width + kPadding > side_ || height + kPadding > side_)
        return false;
    if (shelfX_ + width + kPadding > side_) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + kPadding > side_)
        return false;
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

void GlyphAtlas::Restart(int side) {
    side_ = side;
    glyphs_.clear();
    // White everywhere with alpha 0, so samples blended at a glyph's edge fade out without
    // darkening.
    pixels_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 255);
    for (std::size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 0;
    shelfX_ = 0;
    shelfY_ = 0;
    shelfHeight_ = 0;
    textureStale_ = true;
}

void GlyphAtlas::Grow() {
    const int old = side_;
    const int side = std::min(old * 2, kMaxSide);
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(side) * side * 4, 255);
    for (std::size_t i = 3; i < grown.size(); i += 4)
        grown[i] = 0;
    // Copied row by row, because each row is longer in the new page. Glyphs keep their pixel
    // positions.
    for (int row = 0; row < old; ++row)
        std::memcpy(grown.data() + static_cast<std::size_t>(row) * side * 4,
                    pixels_.data() + static_cast<std::size_t>(row) * old * 4,
                    static_cast<std::size_t>(old) * 4);
    pixels_ = std::move(grown);
    side_ = side;
    // The shelves continue below the old page: start a new row under everything.
    shelfY_ += shelfHeight_ + kPadding;
    shelfX_ = 0;
    shelfHeight_ = 0;
    // The same pixels are now a smaller share of the page, so the stored coordinates are worked
    // out again.
    for (auto& [key, g] : glyphs_)
        if (g.width > 0.0f)
            SetUv(g);
    textureStale_ = true;
}

// Does nothing when no pixels changed, so it is cheap to call often. `version_` goes up with each
// new texture.
void GlyphAtlas::Flush() {
    if (!textureStale_)
        return;
    textureStale_ = false;
    // A new texture rather than edited pixels: quads already queued keep the page they
    // were made with, and the renderer uploads the new one on first use.
    texture_ = std::make_shared<Texture>(side_, side_, pixels_);
    ++version_;
}

} // namespace engine
