#include "engine/math/color.hpp"
#include "tests/support/math_assertions.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <vector>

namespace engine {
namespace {

using lanefire::test::Near;

// Parsing works at compile time, so colour constants can be written in hex.
static_assert([] {
    Color c;
    return Color::FromHex("#102030", c) && c.ToRgba8() == Rgba8{16, 32, 48, 255};
}());

TEST(ColorFromHex, ParsesBothLengthsInEitherCase) {
    struct Case {
        std::string_view text;
        Rgba8 expected;
    };
    const std::vector<Case> cases = {
        {"#FF8000", {255, 128, 0, 255}},
        {"#ff8000", {255, 128, 0, 255}},
        {"#11223344", {0x11, 0x22, 0x33, 0x44}},
        {"#aBcDeF", {0xAB, 0xCD, 0xEF, 255}},
        {"#000000", {0, 0, 0, 255}},
        {"#FFFFFF00", {255, 255, 255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Color out = Color::Clear();
        ASSERT_TRUE(Color::FromHex(c.text, out));
        EXPECT_EQ(out.ToRgba8(), c.expected);
    }
    Color out;
    ASSERT_TRUE(Color::FromHex("#FF800040", out));
    EXPECT_TRUE(Near(out, {1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f}));
}

TEST(ColorFromHex, RejectsMalformedTextAndLeavesTheOutputAlone) {
    const std::vector<std::string_view> bad = {
        "",
        "#",
        "FF8000",
        "FF800000",
        "#FF800",
        "#FF80000",
        "#FF8000F",
        "#FF8000FFF",
        "#FF80G0",
        "#ff80g0",
        "AFF8000",
        "#FF8000 ",
        " #FF8000",
        "##FF800",
        "#-F8000",
        "#0x1234",
        "#FF 8000",
        "#FF8000\n",
        std::string_view("#12\0"
                         "456",
                         7), // an embedded NUL is not a digit
    };
    const Color sentinel{0.1f, 0.2f, 0.3f, 0.4f};
    for (const auto& text : bad) {
        SCOPED_TRACE(testing::Message() << '"' << text << '"');
        Color out = sentinel;
        EXPECT_FALSE(Color::FromHex(text, out));
        EXPECT_EQ(out, sentinel);
    }
}

TEST(ColorRgba8, RoundsAndClamps) {
    struct Case {
        float value;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {0.0f, 0},
        {1.0f, 255},
        {0.5f, 128}, // 127.5 rounds up
        {0.498f, 127},
        {100.4f / 255.0f, 100},
        {100.6f / 255.0f, 101},
        {-0.25f, 0},
        {1.75f, 255},
        {std::numeric_limits<float>::infinity(), 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        const Rgba8 bytes = Color{c.value, c.value, c.value, c.value}.ToRgba8();
        EXPECT_EQ(bytes, (Rgba8{c.expected, c.expected, c.expected, c.expected}));
    }
}

TEST(ColorRgba8, EveryByteSurvivesTheRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        const auto other = static_cast<std::uint8_t>(255 - v);
        EXPECT_EQ(Color::FromRgba8(b, other, b, other).ToRgba8(), (Rgba8{b, other, b, other}));
    }
    EXPECT_EQ(Color::FromRgba8(10, 20, 30), Color::FromRgba8(Rgba8{10, 20, 30, 255}));
    EXPECT_EQ(Color::FromRgba8(0, 0, 0).a, 1.0f);
}

TEST(ColorLerp, BlendsAlphaTooAndClampsT) {
    EXPECT_TRUE(Near(Color::Lerp(Color::Clear(), Color::Red(), 0.5f), {0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2.0f), Color::White());
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), -1.0f), Color::Black());
    EXPECT_TRUE(
        Near(Color::LerpUnclamped(Color::Black(), Color::Gray(), 3.0f), {1.5f, 1.5f, 1.5f, 1}));
}

TEST(ColorOperators, WorkPerChannelIncludingAlpha) {
    EXPECT_EQ(Color::Red() + Color::Green(), (Color{1, 1, 0, 2}));
    EXPECT_EQ(Color::White() - Color::Red(), (Color{0, 1, 1, 0}));
    EXPECT_EQ(Color::Yellow() * Color::Cyan(), (Color{0, 1, 0, 1})); // tinting
    EXPECT_EQ((Color{1, 0.5f, 1, 0.5f} * Color{0.5f, 1, 0, 0.5f}), (Color{0.5f, 0.5f, 0, 0.25f}));
    EXPECT_EQ(Color::Magenta() * 0.5f, (Color{0.5f, 0, 0.5f, 0.5f}));
    EXPECT_EQ(2.0f * Color::Gray(), (Color{1, 1, 1, 2}));
    EXPECT_EQ(Color::White() / 4.0f, (Color{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(Color{}.a, 1.0f); // default is opaque black
    EXPECT_EQ(Color::Clear().a, 0.0f);
}

} // namespace
} // namespace engine
