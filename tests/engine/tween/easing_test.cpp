// Easing curves: exact ends for all of them, interior values worked out by hand from each
// family's formula, the shapes of the hand-made spring and punch, and no jumps anywhere.

#include "engine/core/component_type.hpp"
#include "engine/tween/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace {

using engine::EaseCurve;
using engine::EaseType;

// Every type, through the table data files name them by.
const auto& kAll = engine::EnumNames<EaseType>::kNames;

std::string NameOf(EaseType ease) {
    for (const auto& entry : kAll)
        if (entry.value == ease)
            return std::string(entry.name);
    return "?";
}

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOneExceptPunch) {
    ASSERT_EQ(std::size(kAll), static_cast<std::size_t>(EaseType::EaseInOutElastic) + 1);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [name, ease] : kAll) {
        SCOPED_TRACE(std::string(name));
        const float end = ease == EaseType::Punch ? 0.0f : 1.0f;
        EXPECT_EQ(EaseCurve(ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseCurve(ease, 1.0f), end);
        // Progress is held to 0..1.
        EXPECT_EQ(EaseCurve(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseCurve(ease, 3.0f), end);
        EXPECT_EQ(EaseCurve(ease, nan), 0.0f);
    }
}

TEST(EasingTest, InteriorValuesFollowEachFamilysFormula) {
    const float root3over2 = std::sqrt(0.75f);
    const float cos45 = std::sqrt(0.5f);
    struct Case {
        EaseType ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {EaseType::Linear, 0.3f, 0.3f},
        {EaseType::EaseInQuad, 0.5f, 0.25f},
        {EaseType::EaseOutQuad, 0.5f, 0.75f},
        {EaseType::EaseInOutQuad, 0.25f, 0.125f},
        {EaseType::EaseInOutQuad, 0.75f, 0.875f},
        {EaseType::EaseInCubic, 0.5f, 0.125f},
        {EaseType::EaseOutCubic, 0.5f, 0.875f},
        {EaseType::EaseInOutCubic, 0.25f, 0.0625f},
        {EaseType::EaseInQuart, 0.5f, 0.0625f},
        {EaseType::EaseOutQuart, 0.5f, 0.9375f},
        {EaseType::EaseInOutQuart, 0.75f, 0.96875f},
        {EaseType::EaseInQuint, 0.5f, 0.03125f},
        {EaseType::EaseOutQuint, 0.5f, 0.96875f},
        {EaseType::EaseInOutQuint, 0.25f, 0.015625f},
        {EaseType::EaseInSine, 0.5f, 1.0f - cos45},
        {EaseType::EaseOutSine, 0.5f, cos45},
        {EaseType::EaseInOutSine, 0.25f, (1.0f - cos45) / 2.0f},
        {EaseType::EaseInOutSine, 0.5f, 0.5f},
        // (2^5 - 1) / 1023 at the half.
        {EaseType::EaseInExpo, 0.5f, 31.0f / 1023.0f},
        {EaseType::EaseOutExpo, 0.5f, 1.0f - 31.0f / 1023.0f},
        {EaseType::EaseInOutExpo, 0.5f, 0.5f},
        {EaseType::EaseInOutExpo, 0.25f, 31.0f / 1023.0f / 2.0f},
        {EaseType::EaseInCirc, 0.5f, 1.0f - root3over2},
        {EaseType::EaseOutCirc, 0.5f, root3over2},
        {EaseType::EaseInOutCirc, 0.25f, (1.0f - root3over2) / 2.0f},
        // Bounce lands on 1 at 1/2.75 and 2/2.75; at 0.5 it is 0.75 + 7.5625 (0.5/2.75)^2.
        {EaseType::EaseOutBounce, 1.0f / 2.75f, 1.0f},
        {EaseType::EaseOutBounce, 2.0f / 2.75f, 1.0f},
        {EaseType::EaseOutBounce, 0.5f, 0.765625f},
        {EaseType::EaseOutBounce, 0.2f, 7.5625f * 0.04f},
        {EaseType::EaseInBounce, 0.5f, 0.234375f},
        {EaseType::EaseInOutBounce, 0.25f, 0.1171875f},
        {EaseType::EaseInOutBounce, 0.75f, 0.8828125f},
        // 0.25 (2.70158 * 0.5 - 1.70158), and the in-out form with 2.5949095 on the half.
        {EaseType::EaseInBack, 0.5f, -0.0876975f},
        {EaseType::EaseOutBack, 0.5f, 1.0876975f},
        {EaseType::EaseInOutBack, 0.25f, -0.0996818f},
        {EaseType::EaseInOutBack, 0.5f, 0.5f},
        // -2^-5 sin(-0.575 * 2π / 0.3) = -2^-5 sin(π/6 - 4π).
        {EaseType::EaseInElastic, 0.5f, -0.015625f},
        {EaseType::EaseOutElastic, 0.5f, 1.015625f},
        {EaseType::EaseInOutElastic, 0.5f, 0.5f},
        // -2^-5 sin(-0.6125 * 2π / 0.45) / 2 = 2^-6 sin(50°).
        {EaseType::EaseInOutElastic, 0.25f, 0.0119694f},
        {EaseType::EaseInOutElastic, 0.75f, 1.0f - 0.0119694f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.ease) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseCurve(c.ease, c.t), c.expected, 2e-6f);
    }
}

TEST(EasingTest, EaseMapsTheCurveOntoTheRange) {
    EXPECT_FLOAT_EQ(engine::Ease(EaseType::EaseInQuad, 10.0f, 20.0f, 0.5f), 12.5f);
    EXPECT_FLOAT_EQ(engine::Ease(EaseType::EaseOutQuad, 4.0f, 0.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(engine::Ease(EaseType::Punch, 3.0f, 5.0f, 1.0f), 3.0f);
}

// The peak and the value near the end of a curve sampled finely.
struct Shape {
    float max = -1e9f;
    float maxAt = 0.0f;
    float min = 1e9f;
    float biggestStep = 0.0f;
};

Shape Sample(EaseType ease) {
    constexpr int kSteps = 20000;
    Shape s;
    float previous = EaseCurve(ease, 0.0f);
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float v = EaseCurve(ease, t);
        if (v > s.max) {
            s.max = v;
            s.maxAt = t;
        }
        s.min = std::fmin(s.min, v);
        s.biggestStep = std::fmax(s.biggestStep, std::fabs(v - previous));
        previous = v;
    }
    return s;
}

TEST(EasingTest, SpringOvershootsEarlyThenSettles) {
    const Shape s = Sample(EaseType::Spring);
    EXPECT_GT(s.max, 1.10f);
    EXPECT_LT(s.max, 1.25f);
    EXPECT_LT(s.maxAt, 0.5f);
    EXPECT_GE(s.min, 0.0f);
    for (float t = 0.7f; t < 1.0f; t += 0.01f)
        EXPECT_NEAR(EaseCurve(EaseType::Spring, t), 1.0f, 0.02f) << "t " << t;
}

TEST(EasingTest, PunchKicksOutEarlyAndSwingsBothWaysDyingAway) {
    const Shape s = Sample(EaseType::Punch);
    EXPECT_NEAR(s.max, 1.0f, 1e-4f);
    EXPECT_GE(s.maxAt, 0.1f);
    EXPECT_LE(s.maxAt, 0.2f);
    // It swings back past the start, by less than it went out.
    EXPECT_LT(s.min, -0.1f);
    EXPECT_GT(s.min, -1.0f);
    // The last quarter only wobbles.
    for (float t = 0.75f; t < 1.0f; t += 0.01f)
        EXPECT_LT(std::fabs(EaseCurve(EaseType::Punch, t)), 0.35f) << "t " << t;
}

TEST(EasingTest, NoCurveJumps) {
    // Over a step of 1/20000 the steepest curve (elastic near its end, circ near its
    // ends) moves well under 0.02; a wrong constant in a piece shows as a jump.
    for (const auto& [name, ease] : kAll) {
        SCOPED_TRACE(std::string(name));
        EXPECT_LT(Sample(ease).biggestStep, 0.02f);
    }
}

} // namespace
