#include "engine/ui/text_layout.hpp"

#include "engine/render/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0u) == 0x80u;
}

float LineHeight(GlyphAtlas& atlas, const TextSettings& s) {
    const float px = s.pixelSize;
    const float spacing = std::isfinite(s.lineSpacing) ? s.lineSpacing : 1.0f;
    return (atlas.Ascent(px) - atlas.Descent(px) + atlas.LineGap(px)) * s.unitsPerPixel * spacing;
}

// Characters the layout treats as blank space of a space's width, and ones it drops.
std::uint32_t Normalise(std::uint32_t c) {
    if (c == '\t')
        return ' ';
    return c;
}

} // namespace

std::uint32_t DecodeUtf8(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80u) {
        ++index;
        return lead;
    }
    std::size_t length = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and
    // values above U+10FFFF before any bit is assembled.
    unsigned char low = 0x80u;
    unsigned char high = 0xBFu;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        length = 2;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        length = 3;
        if (lead == 0xE0u)
            low = 0xA0u;
        else if (lead == 0xEDu)
            high = 0x9Fu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        length = 4;
        if (lead == 0xF0u)
            low = 0x90u;
        else if (lead == 0xF4u)
            high = 0x8Fu;
    } else {
        ++index; // a stray continuation byte or a byte no encoding uses
        return kReplacementCharacter;
    }
    if (index + 1 >= text.size()) {
        ++index;
        return kReplacementCharacter;
    }
    const auto second = static_cast<unsigned char>(text[index + 1]);
    if (second < low || second > high) {
        ++index;
        return kReplacementCharacter;
    }
    std::uint32_t value = lead & (0xFFu >> (length + 1));
    value = (value << 6) | (second & 0x3Fu);
    for (std::size_t k = 2; k < length; ++k) {
        if (index + k >= text.size() ||
            !IsContinuation(static_cast<unsigned char>(text[index + k]))) {
            index += k; // the valid start of a sequence cut short
            return kReplacementCharacter;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[index + k]) & 0x3Fu);
    }
    index += length;
    return value;
}

void TextLayout::BreakLines(GlyphAtlas& atlas, std::string_view text, const TextSettings& s,
                            float maxWidth, std::vector<Line>& lines) {
    lines.clear();
    const bool wrap = maxWidth >= 0.0f;
    const float px = s.pixelSize;
    const float upp = s.unitsPerPixel;
    std::size_t pos = 0;
    for (;;) {
        std::size_t paraEnd = text.find('\n', pos);
        if (paraEnd == std::string_view::npos)
            paraEnd = text.size();
        std::size_t lineStart = pos;
        std::size_t i = pos;
        float width = 0.0f;
        int previous = -1;
        std::size_t lastSpace = std::string_view::npos;
        float widthAtSpace = 0.0f;
        while (i < paraEnd) {
            std::size_t next = i;
            const std::uint32_t c = Normalise(DecodeUtf8(text, next));
            if (c == '\r') {
                i = next;
                continue;
            }
            const int glyph = atlas.GlyphIndex(c);
            const float advance = (atlas.Advance(glyph, px) +
                                   (previous >= 0 ? atlas.Kerning(previous, glyph, px) : 0.0f)) *
                                  upp;
            // A word that would run past the edge moves to a new line; a word longer than
            // a whole line breaks where it reaches the edge.
            if (wrap && c != ' ' && i > lineStart && width + advance > maxWidth + 1e-3f) {
                if (lastSpace != std::string_view::npos) {
                    lines.push_back({lineStart, lastSpace, widthAtSpace});
                    i = lastSpace + 1;
                } else {
                    lines.push_back({lineStart, i, width});
                }
                lineStart = i;
                width = 0.0f;
                previous = -1;
                lastSpace = std::string_view::npos;
                continue;
            }
            if (c == ' ') {
                lastSpace = i;
                widthAtSpace = width;
            }
            width += advance;
            previous = glyph;
            i = next;
        }
        lines.push_back({lineStart, paraEnd, width});
        if (paraEnd >= text.size())
            return;
        pos = paraEnd + 1;
    }
}

bool TextLayout::Build(GlyphAtlas* atlas, std::string_view text, const TextSettings& s,
                       const Rect& rect) {
    glyphs_.clear();
    lineCount_ = 0;
    fits_ = true;
    extent_ = {};
    if (!atlas || !atlas->Ok() || !(s.pixelSize > 0.0f) || !(s.unitsPerPixel > 0.0f))
        return false;
    if (text.empty())
        return true;
    const float maxWidth = s.horizontal == HorizontalWrapMode::Wrap ? rect.width : -1.0f;
    BreakLines(*atlas, text, s, maxWidth, lines_);
    const float lineHeight = LineHeight(*atlas, s);
    std::size_t count = lines_.size();
    if (lineHeight > 0.0f && static_cast<float>(count) * lineHeight > rect.height + 1e-3f) {
        fits_ = false;
        if (s.vertical == VerticalWrapMode::Truncate)
            count = static_cast<std::size_t>(std::floor((rect.height + 1e-3f) / lineHeight));
    }
    float widest = 0.0f;
    for (const Line& line : lines_)
        widest = std::max(widest, line.width);
    if (widest > rect.width + 1e-3f)
        fits_ = false;
    lineCount_ = static_cast<int>(count);
    const float blockHeight = static_cast<float>(count) * lineHeight;
    extent_ = {widest, static_cast<float>(lines_.size()) * lineHeight};

    const int column = static_cast<int>(s.alignment) % 3; // left, centre, right
    const int row = static_cast<int>(s.alignment) / 3;    // upper, middle, lower
    float top = rect.y + rect.height;
    if (row == 1)
        top = rect.y + rect.height * 0.5f + blockHeight * 0.5f;
    else if (row == 2)
        top = rect.y + blockHeight;
    const float ascent = atlas->Ascent(s.pixelSize) * s.unitsPerPixel;
    const float px = s.pixelSize;
    for (std::size_t l = 0; l < count; ++l) {
        const Line& line = lines_[l];
        float x = rect.x;
        if (column == 1)
            x = rect.x + (rect.width - line.width) * 0.5f;
        else if (column == 2)
            x = rect.x + rect.width - line.width;
        const float baseline = top - static_cast<float>(l) * lineHeight - ascent;
        int previous = -1;
        for (std::size_t i = line.begin; i < line.end;) {
            const std::uint32_t c = Normalise(DecodeUtf8(text, i));
            if (c == '\r')
                continue;
            const int glyph = atlas->GlyphIndex(c);
            if (previous >= 0)
                x += atlas->Kerning(previous, glyph, px) * s.unitsPerPixel;
            if (c != ' ')
                glyphs_.push_back({glyph, {x, baseline}});
            x += atlas->Advance(glyph, px) * s.unitsPerPixel;
            previous = glyph;
        }
    }
    return true;
}

Vector2 TextLayout::Measure(GlyphAtlas* atlas, std::string_view text, const TextSettings& s,
                            float width) {
    if (!atlas || !atlas->Ok() || text.empty() || !(s.pixelSize > 0.0f))
        return {};
    thread_local std::vector<Line> lines;
    const bool wrap = s.horizontal == HorizontalWrapMode::Wrap && width > 0.0f;
    BreakLines(*atlas, text, s, wrap ? width : -1.0f, lines);
    float widest = 0.0f;
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    return {widest, static_cast<float>(lines.size()) * LineHeight(*atlas, s)};
}

} // namespace engine
