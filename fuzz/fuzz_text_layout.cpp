// Fuzz entry point for text layout: the first four bytes pick the pixel size, the wrapping
// width, the rectangle's height and the alignment and wrap modes; the rest is the text, any
// bytes at all. Nothing may crash or hang; UTF-8 decoding must always move forward and
// give a character in range; every placed glyph must exist in the font; and truncated
// text must keep to its rectangle's line count.
//
// Built two ways (fuzz/CMakeLists.txt): with libFuzzer under clang, and with corpus_main.cpp
// in every build, where ctest runs it over fuzz/corpus/text_layout.

#include "engine/render/glyph_atlas.hpp"
#include "engine/scene/font.hpp"
#include "engine/ui/text_layout.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_text_layout: %s\n", what);
        std::abort();
    }
}

std::shared_ptr<engine::GlyphAtlas> LoadAtlas() {
    // The shipped interface font: below LANEFIRE_SOURCE_DIR when the corpus run sets it
    // (a cached build may name this file by a path relative to another folder), else found
    // from this file's place in the source tree.
    const char* source = std::getenv("LANEFIRE_SOURCE_DIR");
    const std::filesystem::path root = source && *source
                                           ? std::filesystem::path(source)
                                           : std::filesystem::path(__FILE__).parent_path() / "..";
    const auto file = root / "assets/fonts/Play-Regular.ttf";
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<engine::Font> font = engine::Font::FromTtf(std::move(bytes), error);
    Check(font != nullptr, "the shipped font loads");
    return std::make_shared<engine::GlyphAtlas>(font);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<engine::GlyphAtlas> atlas = LoadAtlas();
    if (size < 4)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    for (std::size_t i = 0; i < text.size();) {
        const std::size_t before = i;
        const std::uint32_t c = engine::DecodeUtf8(text, i);
        Check(i > before && i <= text.size(), "decoding moves forward and stays inside");
        Check(c <= 0x10FFFFu && (c < 0xD800u || c > 0xDFFFu), "a character in range");
    }

    engine::TextSettings s;
    s.pixelSize = static_cast<float>(1 + data[0]); // 1..256 px
    s.alignment = static_cast<engine::TextAnchor>(data[3] % 9);
    s.horizontal =
        (data[3] & 0x10) ? engine::HorizontalWrapMode::Overflow : engine::HorizontalWrapMode::Wrap;
    s.vertical =
        (data[3] & 0x20) ? engine::VerticalWrapMode::Overflow : engine::VerticalWrapMode::Truncate;
    const engine::Rect rect{0, 0, static_cast<float>(data[1]) * 4.0f,
                            static_cast<float>(data[2]) * 4.0f};
    engine::TextLayout layout;
    Check(layout.Build(atlas.get(), text, s, rect), "layout with a usable font succeeds");
    for (const engine::PlacedGlyph& g : layout.Glyphs()) {
        Check(g.glyph >= 0 && g.glyph < atlas->GetFont()->GlyphCount(), "placed glyphs exist");
        Check(std::isfinite(g.pen.x) && std::isfinite(g.pen.y), "pens are finite");
    }
    const float line =
        (atlas->Ascent(s.pixelSize) - atlas->Descent(s.pixelSize) + atlas->LineGap(s.pixelSize));
    if (s.vertical == engine::VerticalWrapMode::Truncate)
        Check(static_cast<float>(layout.LineCount()) * line <= rect.height + 1e-2f,
              "truncated text keeps to its rectangle");
    const engine::Vector2 measured = engine::TextLayout::Measure(atlas.get(), text, s, rect.width);
    Check(std::isfinite(measured.x) && std::isfinite(measured.y) && measured.x >= 0 &&
              measured.y >= 0,
          "measurements are finite");
    // Rasterising what was placed must not fail either (a few, to keep runs quick).
    std::size_t drawn = 0;
    for (const engine::PlacedGlyph& g : layout.Glyphs()) {
        if (++drawn > 16)
            break;
        const auto& glyph = atlas->GetGlyph(g.glyph, static_cast<int>(s.pixelSize));
        Check(glyph.width >= 0 && glyph.height >= 0, "glyph boxes are not negative");
    }
    atlas->Flush();
    return 0;
}
