#include "engine/scene/font.hpp"

#include "engine/scene/resources.hpp"

#include <stb_truetype.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace engine {

namespace {

// --- reading the file: every read is bounds-checked by the caller first ---------------

struct Bytes {
    const unsigned char* data;
    std::size_t size;

    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size && length <= size - offset;
    }
    std::uint16_t U16(std::size_t at) const {
        return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
    }
    std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const {
        return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
               (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
    }
};

struct Table {
    std::size_t record = 0; // where its entry in the table directory is
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct Tables {
    std::optional<Table> cmap, head, hhea, hmtx, maxp, loca, glyf, kern, os2, name;
    std::vector<std::size_t> hidden; // directory entries to hide from the rasteriser
};

using Error = std::string;

bool TagIs(const Bytes& f, std::size_t at, const char* tag) {
    return std::memcmp(f.data + at, tag, 4) == 0;
}

std::optional<Error> ReadDirectory(const Bytes& f, Tables& t) {
    if (!f.Has(0, 12))
        return "too short for a font";
    const std::uint32_t version = f.U32(0);
    if (TagIs(f, 0, "ttcf"))
        return "a font collection; expected a single font";
    if (TagIs(f, 0, "OTTO"))
        return "CFF outlines; expected TrueType outlines";
    if (version != 0x00010000u && !TagIs(f, 0, "true"))
        return "not a TrueType font (unknown version tag)";
    const std::size_t count = f.U16(4);
    if (count == 0 || !f.Has(12, 16 * count))
        return "table directory out of the file";
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 12 + 16 * i;
        Table table{at, f.U32(at + 8), f.U32(at + 12)};
        if (!f.Has(table.offset, table.length))
            return "a table lies outside the file";
        const struct {
            const char* tag;
            std::optional<Table>* slot;
        } known[] = {{"cmap", &t.cmap}, {"head", &t.head}, {"hhea", &t.hhea}, {"hmtx", &t.hmtx},
                     {"maxp", &t.maxp}, {"loca", &t.loca}, {"glyf", &t.glyf}, {"kern", &t.kern},
                     {"OS/2", &t.os2},  {"name", &t.name}};
        bool found = false;
        for (const auto& k : known)
            if (TagIs(f, at, k.tag)) {
                // The rasteriser takes the first entry of a tag, and so do we.
                if (!*k.slot)
                    *k.slot = table;
                found = true;
            }
        if (!found && (TagIs(f, at, "GPOS") || TagIs(f, at, "SVG ")))
            t.hidden.push_back(at);
    }
    struct Need {
        const std::optional<Table>& table;
        const char* tag;
        std::size_t minimum;
    };
    const Need needs[] = {{t.cmap, "cmap", 4}, {t.head, "head", 54}, {t.hhea, "hhea", 36},
                          {t.hmtx, "hmtx", 0}, {t.maxp, "maxp", 6},  {t.loca, "loca", 0},
                          {t.glyf, "glyf", 0}};
    for (const Need& need : needs) {
        if (!need.table)
            return std::string("no \"") + need.tag + "\" table";
        if (need.table->length < need.minimum)
            return std::string("the \"") + need.tag + "\" table is too short";
    }
    return std::nullopt;
}

/// The end (exclusive) of every glyph's outline inside glyf, from loca.
std::optional<Error> ReadLoca(const Bytes& f, const Tables& t, int glyphs, bool longFormat,
                              std::vector<std::uint32_t>& offsets) {
    const std::size_t entry = longFormat ? 4 : 2;
    if (t.loca->length < entry * (static_cast<std::size_t>(glyphs) + 1))
        return "the \"loca\" table is too short for the glyph count";
    offsets.resize(static_cast<std::size_t>(glyphs) + 1);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t at = t.loca->offset + entry * i;
        offsets[i] = longFormat ? f.U32(at) : std::uint32_t(f.U16(at)) * 2;
        if (offsets[i] > t.glyf->length || (i > 0 && offsets[i] < offsets[i - 1]))
            return "glyph " + std::to_string(i) + " lies outside the \"glyf\" table";
    }
    return std::nullopt;
}

std::optional<Error> CheckSimpleGlyph(const Bytes& f, std::size_t at, std::size_t end, int contours,
                                      std::uint32_t& pointCount) {
    std::size_t p = at + 10;
    if (p + 2 * static_cast<std::size_t>(contours) + 2 > end)
        return "contour list";
    std::uint32_t points = 0;
    for (int c = 0; c < contours; ++c) {
        const std::uint32_t last = f.U16(p + 2 * static_cast<std::size_t>(c));
        if (c > 0 && last + 1 < points)
            return "contour ends out of order";
        points = last + 1;
    }
    p += 2 * static_cast<std::size_t>(contours);
    p += 2 + f.U16(p); // instructions
    std::size_t xBytes = 0;
    std::size_t yBytes = 0;
    for (std::uint32_t i = 0; i < points;) {
        if (p >= end)
            return "point flags";
        const unsigned char flags = f.data[p++];
        std::uint32_t repeat = 1;
        if (flags & 8) {
            if (p >= end)
                return "point flags";
            repeat += f.data[p++];
        }
        if (repeat > points - i)
            return "point flags";
        xBytes += repeat * ((flags & 2) ? 1 : ((flags & 16) ? 0 : 2));
        yBytes += repeat * ((flags & 4) ? 1 : ((flags & 32) ? 0 : 2));
        i += repeat;
    }
    if (p + xBytes + yBytes > end)
        return "point coordinates";
    pointCount = points;
    return std::nullopt;
}

std::optional<Error> CheckCompositeGlyph(const Bytes& f, std::size_t at, std::size_t end,
                                         int glyphs, std::vector<std::uint16_t>& parts) {
    std::size_t p = at + 10;
    for (;;) {
        if (p + 4 > end)
            return "component header";
        const std::uint16_t flags = f.U16(p);
        const std::uint16_t glyph = f.U16(p + 2);
        if (glyph >= glyphs)
            return "component glyph index";
        // Components placed by matching points (no x/y offsets) stop the rasteriser.
        if (!(flags & 2))
            return "point-matched component";
        parts.push_back(glyph);
        p += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8)
            p += 2;
        else if (flags & 0x40)
            p += 4;
        else if (flags & 0x80)
            p += 8;
        if (p > end)
            return "component transform";
        if (!(flags & 0x20))
            return std::nullopt;
    }
}

/// A glyph, components included, may have at most this many points: components may
/// repeat glyphs that repeat glyphs, and the rasteriser expands all of them.
constexpr std::uint64_t kMaxGlyphPoints = 1u << 16;

/// Every outline lies inside its loca extent, and composite glyphs refer to no cycle (the
/// rasteriser follows components recursively, so a cycle would never end) and expand to
/// a sane number of points.
std::optional<Error> CheckGlyphs(const Bytes& f, const Tables& t,
                                 const std::vector<std::uint32_t>& offsets) {
    const int glyphs = static_cast<int>(offsets.size()) - 1;
    std::vector<std::vector<std::uint16_t>> parts(static_cast<std::size_t>(glyphs));
    std::vector<std::uint64_t> points(static_cast<std::size_t>(glyphs), 0);
    for (int g = 0; g < glyphs; ++g) {
        const std::size_t at = t.glyf->offset + offsets[static_cast<std::size_t>(g)];
        const std::size_t end = t.glyf->offset + offsets[static_cast<std::size_t>(g) + 1];
        if (at == end)
            continue; // an empty glyph, such as the space
        if (end - at < 10)
            return "glyph " + std::to_string(g) + ": outline too short";
        const int contours = f.S16(at);
        // The rasteriser sizes its bitmap from this box.
        if (f.S16(at + 2) > f.S16(at + 6) || f.S16(at + 4) > f.S16(at + 8))
            return "glyph " + std::to_string(g) + ": inverted bounding box";
        std::uint32_t own = 0;
        std::optional<Error> bad =
            contours >= 0
                ? CheckSimpleGlyph(f, at, end, contours, own)
                : CheckCompositeGlyph(f, at, end, glyphs, parts[static_cast<std::size_t>(g)]);
        points[static_cast<std::size_t>(g)] = own;
        if (bad)
            return "glyph " + std::to_string(g) + ": " + *bad + " out of its outline";
    }
    // Cycle search without recursion: a hostile font must not overflow our stack either.
    enum : std::uint8_t { kNew, kOpen, kDone };
    std::vector<std::uint8_t> state(static_cast<std::size_t>(glyphs), kNew);
    std::vector<std::pair<std::uint16_t, std::size_t>> stack;
    for (int root = 0; root < glyphs; ++root) {
        if (state[static_cast<std::size_t>(root)] != kNew)
            continue;
        stack.push_back({static_cast<std::uint16_t>(root), 0});
        state[static_cast<std::size_t>(root)] = kOpen;
        while (!stack.empty()) {
            auto& [glyph, next] = stack.back();
            const auto& children = parts[glyph];
            if (next == children.size()) {
                // Children are done, so their totals are final.
                for (std::uint16_t child : children)
                    points[glyph] += points[child];
                if (points[glyph] > kMaxGlyphPoints)
                    return "glyph " + std::to_string(glyph) + " expands to too many points";
                state[glyph] = kDone;
                stack.pop_back();
                continue;
            }
            const std::uint16_t child = children[next++];
            if (state[child] == kOpen)
                return "glyph " + std::to_string(child) + " contains itself";
            if (state[child] == kNew) {
                if (stack.size() >= 32)
                    return "composite glyphs nested too deep";
                state[child] = kOpen;
                stack.push_back({child, 0});
            }
        }
    }
    return std::nullopt;
}

/// The character map the rasteriser picks (the last Unicode one), checked so that every
/// lookup stays inside the table and yields a glyph that exists.
std::optional<Error> CheckCharacterMap(const Bytes& f, const Tables& t, int glyphs) {
    const Table& cmap = *t.cmap;
    const std::size_t count = f.U16(cmap.offset + 2);
    if (4 + 8 * count > cmap.length)
        return "character map records out of the table";
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = cmap.offset + 4 + 8 * i;
        const std::uint16_t platform = f.U16(record);
        const std::uint16_t encoding = f.U16(record + 2);
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
            chosen = f.U32(record + 4);
    }
    if (!chosen)
        return "no Unicode character map";
    if (*chosen + 8 > cmap.length)
        return "character map out of the table";
    const std::size_t at = cmap.offset + *chosen;
    const std::size_t room = cmap.length - *chosen; // bytes from the subtable to the table end
    const std::uint16_t format = f.U16(at);
    const auto glyphOk = [&](std::uint32_t g) { return g < static_cast<std::uint32_t>(glyphs); };
    switch (format) {
    case 0: {
        const std::size_t length = f.U16(at + 2);
        if (length < 6 || length > room || length > 6 + 256)
            return "character map (format 0) out of the table";
        for (std::size_t i = 6; i < length; ++i)
            if (!glyphOk(f.data[at + i]))
                return "character map names a missing glyph";
        return std::nullopt;
    }
    case 6: {
        if (room < 10)
            return "character map (format 6) out of the table";
        const std::size_t entries = f.U16(at + 8);
        if (10 + 2 * entries > room)
            return "character map (format 6) out of the table";
        for (std::size_t i = 0; i < entries; ++i)
            if (!glyphOk(f.U16(at + 10 + 2 * i)))
                return "character map names a missing glyph";
        return std::nullopt;
    }
    case 4: {
        if (room < 14)
            return "character map (format 4) out of the table";
        const std::size_t segments = f.U16(at + 6) / 2;
        if (segments == 0 || 16 + 8 * segments > room)
            return "character map (format 4) out of the table";
        // The rasteriser's binary search trusts these three; they follow from the count.
        std::size_t power = 1;
        int log2 = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log2;
        }
        if (f.U16(at + 8) != 2 * power || f.U16(at + 10) != log2 ||
            f.U16(at + 12) != 2 * segments - 2 * power)
            return "character map (format 4) search fields do not match its size";
        const std::size_t ends = at + 14;
        const std::size_t starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments;
        const std::size_t rangeOffsets = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            const std::uint32_t last = f.U16(ends + 2 * s);
            const std::uint32_t first = f.U16(starts + 2 * s);
            if (first > last)
                continue; // never matches a character
            const std::uint16_t rangeOffset = f.U16(rangeOffsets + 2 * s);
            if (rangeOffset == 0) {
                const std::uint32_t low = (first + f.U16(deltas + 2 * s)) & 0xffffu;
                const std::uint32_t high = low + (last - first);
                if (high > 0xffffu || !glyphOk(high))
                    return "character map names a missing glyph";
                continue;
            }
            const std::size_t array = rangeOffsets + 2 * s + rangeOffset;
            if (array + 2 * (std::size_t(last - first) + 1) > at + room)
                return "character map (format 4) glyph array out of the table";
            for (std::uint32_t c = 0; c <= last - first; ++c)
                if (!glyphOk(f.U16(array + 2 * c)))
                    return "character map names a missing glyph";
        }
        return std::nullopt;
    }
    case 12:
    case 13: {
        if (room < 16)
            return "character map out of the table";
        const std::uint64_t groups = f.U32(at + 12);
        if (16 + 12 * groups > room)
            return "character map groups out of the table";
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t group = at + 16 + 12 * g;
            const std::uint32_t first = f.U32(group);
            const std::uint32_t last = f.U32(group + 4);
            const std::uint64_t glyph = f.U32(group + 8);
            if (first > last)
                continue;
            const std::uint64_t high = format == 12 ? glyph + (last - first) : glyph;
            if (high >= static_cast<std::uint64_t>(glyphs))
                return "character map names a missing glyph";
        }
        return std::nullopt;
    }
    default:
        return "character map format " + std::to_string(format) + " is not supported";
    }
}

bool KernReadable(const Bytes& f, const Table& kern) {
    if (kern.length < 4 || f.U16(kern.offset + 2) < 1)
        return true; // the rasteriser stops before reading further
    if (kern.length < 18)
        return false;
    if (f.U16(kern.offset + 8) != 1)
        return true; // not a horizontal table: ignored
    return 18 + 6 * std::size_t(f.U16(kern.offset + 10)) <= kern.length;
}

bool NameReadable(const Bytes& f, const Table& name) {
    if (name.length < 6)
        return false;
    const std::size_t count = f.U16(name.offset + 2);
    const std::size_t strings = f.U16(name.offset + 4);
    if (6 + 12 * count > name.length)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = name.offset + 6 + 12 * i;
        if (strings + f.U16(record + 10) + f.U16(record + 8) > name.length)
            return false;
    }
    return true;
}

std::shared_ptr<Asset> LoadFont(Resources& resources, std::string_view name) {
    const std::filesystem::path file = resources.FileOf(name, ".ttf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Resources::LogFailure(name, file, resources.MissingFile(name), "a TrueType font");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, error)) {
        Resources::LogFailure(name, file, error, "a TrueType font");
        return nullptr;
    }
    std::shared_ptr<Font> font = Font::FromTtf(std::move(bytes), error);
    if (!font) {
        Resources::LogFailure(name, file, error, "a TrueType font");
        return nullptr;
    }
    return font;
}

void ListFonts(const Resources& resources, std::string_view folder,
               std::vector<std::string>& names) {
    resources.ListFiles(folder, ".ttf", names);
}

} // namespace

const AssetKind& Font::Kind() {
    static const AssetKind kind{TypeKeyOf<Font>(), "TrueType font", &LoadFont, &ListFonts};
    return kind;
}

std::shared_ptr<Font> Font::FromTtf(std::vector<unsigned char> bytes, std::string& error) {
    const Bytes f{bytes.data(), bytes.size()};
    Tables t;
    std::optional<Error> bad = ReadDirectory(f, t);
    const auto fail = [&](const Error& why) {
        error = "damaged font: " + why;
        return nullptr;
    };
    if (bad)
        return fail(*bad);
    const std::size_t head = t.head->offset;
    if (f.U32(head + 12) != 0x5F0F3CF5u)
        return fail("the \"head\" table has no magic number");
    const int unitsPerEm = f.U16(head + 18);
    const int locFormat = f.S16(head + 50);
    if (unitsPerEm < 16 || unitsPerEm > 16384)
        return fail("units per em out of range");
    if (locFormat != 0 && locFormat != 1)
        return fail("unknown glyph index format");
    const int glyphs = f.U16(t.maxp->offset + 4);
    if (glyphs == 0)
        return fail("no glyphs");
    // Text is scaled by 1 / (ascent - descent): it must be positive.
    if (f.S16(t.hhea->offset + 4) <= f.S16(t.hhea->offset + 6))
        return fail("ascent not above descent");
    const int metrics = f.U16(t.hhea->offset + 34);
    if (metrics == 0 || metrics > glyphs ||
        t.hmtx->length < 4 * std::size_t(metrics) + 2 * std::size_t(glyphs - metrics))
        return fail("the \"hmtx\" table is too short for the glyph count");
    std::vector<std::uint32_t> offsets;
    if ((bad = ReadLoca(f, t, glyphs, locFormat == 1, offsets)) ||
        (bad = CheckGlyphs(f, t, offsets)) || (bad = CheckCharacterMap(f, t, glyphs)))
        return fail(*bad);

    if (t.kern && !KernReadable(f, *t.kern))
        t.hidden.push_back(t.kern->record);
    if (t.os2 && t.os2->length < 78)
        t.hidden.push_back(t.os2->record);
    if (t.name && !NameReadable(f, *t.name))
        t.hidden.push_back(t.name->record);
    // Hiding renames the directory entry to a tag the rasteriser never looks for.
    for (std::size_t record : t.hidden)
        std::memcpy(bytes.data() + record, "xxxx", 4);

    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes.data(), 0))
        return fail("the font library refuses it");
    std::shared_ptr<Font> font(new Font());
    stbtt_GetFontVMetrics(&info, &font->ascent_, &font->descent_, &font->lineGap_);
    font->glyphCount_ = glyphs;
    font->unitsPerEm_ = unitsPerEm;
    font->data_ = std::move(bytes);
    return font;
}

} // namespace engine
