// Floats as their shortest exact text, and as the double a JSON file stores for them.

#include "engine/core/float_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using engine::ShortestFloatAsDouble;
using engine::ShortestFloatText;
using Limits = std::numeric_limits<float>;

TEST(FloatTextTest, TheseValuesReadAsThisText) {
    const struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.0f, "1"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {-2.75f, "-2.75"},
        {2000.0f, "2000"},
        {1e20f, "1e+20"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {Limits::max(), "3.4028235e+38"},
        {Limits::min(), "1.1754944e-38"},
        {Limits::denorm_min(), "1e-45"},
        {Limits::infinity(), "inf"},
        {-Limits::infinity(), "-inf"},
        {Limits::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortestFloatText(c.value), c.text) << c.text;
        std::string appended = "x=";
        engine::AppendShortestFloat(appended, c.value);
        EXPECT_EQ(appended, std::string("x=") + c.text) << c.text;
    }
}

// Bit patterns spread over every exponent.
TEST(FloatTextTest, TextAndDoubleReadBackAsTheSameFloat) {
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Every fourth is a power of two or one of its neighbours.
        const std::uint32_t nudge = static_cast<std::uint32_t>(i % 3) - 1u;
        const std::uint32_t bits = i % 4 == 0 ? (state & 0xFF800000u) + nudge : state;
        const float value = std::bit_cast<float>(bits);
        if (!std::isfinite(value))
            continue;
        const std::string text = ShortestFloatText(value);
        float parsed = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), parsed);
        ASSERT_EQ(read.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(parsed), bits) << text;
        const double stored = ShortestFloatAsDouble(value);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(stored)), bits) << text;
    }
}

TEST(FloatTextTest, TheStoredDoubleIsTheShortTextsNumber) {
    const struct Case {
        float value;
        double stored;
    } cases[] = {
        {0.1f, 0.1},   {1.0f / 3.0f, 0.33333334}, {123456792.0f, 123456790.0}, {1e20f, 1e20},
        {-0.0f, -0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortestFloatAsDouble(c.value), c.stored) << c.stored;
        EXPECT_EQ(std::signbit(ShortestFloatAsDouble(c.value)), std::signbit(c.stored));
    }
    EXPECT_EQ(ShortestFloatAsDouble(Limits::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(ShortestFloatAsDouble(Limits::quiet_NaN())));
}

} // namespace
