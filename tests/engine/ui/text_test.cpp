// Text: UTF-8 decoding (bad bytes become one replacement each and never stop the text),
// measurement and line breaking for wrapping, alignment in the rectangle, truncation,
// best fit, glyphs rasterised at the size they appear on screen, and the shipped font.
//
// Most cases use the tiny test font, whose metrics are known exactly: 1000 units per em,
// ascent 800, descent -200, line gap 90; "A" is a 400 x 700 square 100 units in with an
// advance of 600, "B" advances 650, and every other character falls back to the empty
// "missing" glyph with an advance of 500. At 100 pixels per em a line is 109 px high.

#include "engine/render/glyph_atlas.hpp"
#include "engine/scene/resources.hpp"
#include "engine/scene/texture.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_layout.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/source_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using engine::DecodeUtf8;
using engine::HorizontalWrapMode;
using engine::Rect;
using engine::Text;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextSettings;
using engine::Vector2;
using engine::VerticalWrapMode;
using lanefire::test::UiTest;

constexpr std::uint32_t kBad = engine::kReplacementCharacter;

using lanefire::test::SourceDir;

std::vector<std::uint32_t> Decode(std::string_view s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();)
        out.push_back(DecodeUtf8(s, i));
    return out;
}

TEST(Utf8, DecodesCharactersAndReplacesEachBadSequence) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"ascii", "Go", {'G', 'o'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x9A\x97", {0x1F697}},
        {"stray continuation",
         "\x80"
         "A",
         {kBad, 'A'}},
        {"overlong two bytes", "\xC0\xAF", {kBad, kBad}},
        {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
        {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"cut short at the end", "\xE2\x82", {kBad}},
        {"cut short by a letter",
         "\xE2\x82"
         "A",
         {kBad, 'A'}},
        {"lead byte alone", "\xC3", {kBad}},
        {"bytes no encoding uses", "\xFF\xF5\x80", {kBad, kBad, kBad}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

class TextTest : public UiTest {
protected:
    engine::Resources testData{SourceDir() / "tests/data/resources"};
    engine::AssetRef<engine::Font> tiny = testData.Load<engine::Font>("fonts/Tiny");
    std::shared_ptr<engine::GlyphAtlas> atlas = engine::GlyphAtlas::For(tiny);

    void SetUp() override {
        ASSERT_TRUE(tiny);
        ASSERT_TRUE(atlas);
    }

    static TextSettings At100(HorizontalWrapMode wrap = HorizontalWrapMode::Wrap) {
        TextSettings s;
        s.pixelSize = 100;
        s.horizontal = wrap;
        return s;
    }

    // A text widget in a 400 x 300 rectangle at the centre of an unscaled canvas.
    Text& MakeText(std::string_view content, int size = 100) {
        auto& canvas = MakeCanvas("Canvas");
        auto& rt = MakeRect("Label", canvas.Object(), {0.5f, 0.5f}, {0, 0}, {400, 300});
        auto& text = rt.Object().AddComponent<Text>();
        text.font = tiny;
        text.fontSize = size;
        text.SetText(content);
        return text;
    }
};

TEST_F(TextTest, MeasuresLinesAndWrapsAtWords) {
    struct Case {
        const char* name;
        std::string text;
        float width; // 0: no wrapping
        Vector2 expected;
    };
    const Case cases[] = {
        {"advances add up", "AB", 0, {125, 109}},
        {"lines break at newlines", "AAA\nB", 0, {180, 218}},
        {"missing characters advance like the missing glyph", "AZB", 0, {175, 109}},
        {"a bad byte is one missing glyph",
         "A\xFF"
         "B",
         0,
         {175, 109}},
        {"a two-byte character is one glyph",
         "A\xC3\xA9"
         "B",
         0,
         {175, 109}},
        {"wraps at the space", "AA AA", 200, {120, 218}},
        {"fits on one line", "AA AA", 290, {290, 109}},
        {"a word longer than the line breaks inside", "AAAAA", 200, {180, 218}},
        {"a zero-width rectangle does not wrap", "AA AA", 0, {290, 109}},
        {"nothing to measure", "", 200, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 size = TextLayout::Measure(atlas.get(), c.text, At100(), c.width);
        EXPECT_NEAR(size.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(size.y, c.expected.y, 0.01f) << c.name;
    }
    // Overflowing text never wraps, whatever the width.
    EXPECT_NEAR(
        TextLayout::Measure(atlas.get(), "AA AA", At100(HorizontalWrapMode::Overflow), 200).x, 290,
        0.01f);
}

TEST_F(TextTest, PreferredSizeIsInCanvasUnits) {
    Text& text = MakeText("AA AA", 50);
    // At scale 2 the glyphs are rasterised at 100 px but measured in canvas units.
    auto* scaler = &text.GetCanvas()->Object().AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2.0f;
    const Vector2 wrapped = text.PreferredSize(100);
    EXPECT_NEAR(wrapped.x, 60, 0.01f);
    EXPECT_NEAR(wrapped.y, 109, 0.01f);
    EXPECT_NEAR(text.PreferredSize(0).x, 145, 0.01f);
}

TEST_F(TextTest, AlignsTheBlockInItsRectangle) {
    // "A" at 100 px: its square is 40 x 70 px, 10 px right of the pen, on the baseline.
    struct Case {
        TextAnchor anchor;
        float left;   // the square's left edge in the 400 x 300 rectangle around (0, 0)
        float bottom; // its bottom edge, the baseline
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -200 + 10, 150 - 80},
        {TextAnchor::UpperRight, 200 - 60 + 10, 150 - 80},
        {TextAnchor::MiddleCenter, -30 + 10, 54.5f - 80},
        {TextAnchor::LowerLeft, -200 + 10, -150 + 109 - 80},
        {TextAnchor::LowerRight, 200 - 60 + 10, -150 + 109 - 80},
    };
    Text& text = MakeText("A");
    for (const Case& c : cases) {
        text.alignment = c.anchor;
        engine::UiGeometry geometry;
        text.BuildGeometry(geometry);
        ASSERT_EQ(geometry.QuadCount(), 1u);
        const auto v = geometry.Vertices();
        // Bitmap boxes are whole pixels, so allow one pixel of rounding.
        EXPECT_NEAR(v[0].position.x, c.left, 1.0f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(v[0].position.y, c.bottom, 1.0f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(v[2].position.x - v[0].position.x, 40, 1.0f);
        EXPECT_NEAR(v[2].position.y - v[0].position.y, 70, 1.0f);
    }
}

TEST_F(TextTest, TruncatesLinesBelowTheRectangleUnlessItOverflows) {
    TextLayout layout;
    const Rect rect{0, 0, 400, 150}; // room for one 109 px line
    TextSettings s = At100();
    ASSERT_TRUE(layout.Build(atlas.get(), "AB\nBA", s, rect));
    EXPECT_EQ(layout.LineCount(), 1);
    EXPECT_EQ(layout.Glyphs().size(), 2u);
    EXPECT_FALSE(layout.Fits());
    s.vertical = VerticalWrapMode::Overflow;
    ASSERT_TRUE(layout.Build(atlas.get(), "AB\nBA", s, rect));
    EXPECT_EQ(layout.LineCount(), 2);
    EXPECT_EQ(layout.Glyphs().size(), 4u);
    // The second line sits one line height lower.
    EXPECT_NEAR(layout.Glyphs()[0].pen.y - layout.Glyphs()[2].pen.y, 109, 0.01f);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
    struct Case {
        const char* name;
        int minSize, maxSize;
        HorizontalWrapMode wrap;
        int expected;
    };
    // "AAAA" in 200 x 109: 2.4 px per size of width fits up to 83 (83 x 2.4 = 199.2);
    // wrapped, 84 already breaks it onto a second line that has no room.
    const Case cases[] = {
        {"overflowing", 10, 120, HorizontalWrapMode::Overflow, 83},
        {"wrapping", 10, 120, HorizontalWrapMode::Wrap, 83},
        {"the largest allowed fits", 10, 60, HorizontalWrapMode::Wrap, 60},
        {"nothing fits: the smallest", 90, 120, HorizontalWrapMode::Wrap, 90},
        {"limits given upside down", 120, 10, HorizontalWrapMode::Wrap, 83},
    };
    Text& text = MakeText("AAAA");
    text.GetRectTransform()->SetSize({200, 109});
    text.resizeTextForBestFit = true;
    for (const Case& c : cases) {
        text.resizeTextMinSize = c.minSize;
        text.resizeTextMaxSize = c.maxSize;
        text.horizontalOverflow = c.wrap;
        engine::UiGeometry geometry;
        text.BuildGeometry(geometry);
        EXPECT_EQ(text.ResolvedFontSize(), c.expected) << c.name;
    }
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheirSizeOnScreen) {
    Text& text = MakeText("A", 50);
    auto& scaler = text.GetCanvas()->Object().AddComponent<engine::CanvasScaler>();
    scaler.uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    scaler.scaleFactor = 2.0f;
    ui->Update(1280, 720);
    const auto& list = ui->DrawList();
    ASSERT_EQ(list.QuadCount(), 1u);
    const auto v = list.Vertices();
    const float screenWidth = v[2].position.x - v[0].position.x;
    const float screenHeight = v[2].position.y - v[0].position.y;
    EXPECT_NEAR(screenWidth, 40, 1.0f);
    EXPECT_NEAR(screenHeight, 70, 1.0f);
    // One texel per screen pixel: the bitmap was made at 100 px, not enlarged from 50.
    const auto& texture = list.Batches()[0].texture;
    ASSERT_TRUE(texture);
    EXPECT_NEAR((v[2].uv.x - v[0].uv.x) * static_cast<float>(texture->Width()), screenWidth, 0.01f);
    EXPECT_NEAR((v[2].uv.y - v[0].uv.y) * static_cast<float>(texture->Height()), screenHeight,
                0.01f);
    // On whole pixels, so the bitmap is not blurred between two.
    EXPECT_FLOAT_EQ(v[0].position.x, std::round(v[0].position.x));
    EXPECT_FLOAT_EQ(v[0].position.y, std::round(v[0].position.y));
}

TEST_F(TextTest, ShippedFontDrawsEveryCharacterAndSurvivesOnesItLacks) {
    engine::Resources assets(SourceDir() / "assets");
    auto play = assets.Load<engine::Font>("fonts/Play-Regular");
    ASSERT_TRUE(play);
    Text& text = MakeText("");
    text.font = play;
    text.fontSize = 24;
    engine::UiGeometry geometry;
    text.SetText("Lanefire 0123");
    text.BuildGeometry(geometry);
    EXPECT_EQ(geometry.QuadCount(), 12u); // every character but the space
    // Characters the font lacks and bytes that are not UTF-8 show as the missing glyph.
    geometry.Clear();
    text.SetText("\xE6\xBC\xA2\xFF"
                 "A");
    text.BuildGeometry(geometry);
    EXPECT_EQ(text.Layout().Glyphs().size(), 3u);
    EXPECT_GE(geometry.QuadCount(), 1u);
    ExpectNoErrors();
}

TEST_F(TextTest, NoFontDrawsNothing) {
    Text& text = MakeText("AB");
    text.font = nullptr;
    engine::UiGeometry geometry;
    text.BuildGeometry(geometry);
    EXPECT_EQ(geometry.QuadCount(), 0u);
    EXPECT_EQ(text.PreferredSize(100).x, 0.0f);
}

} // namespace
