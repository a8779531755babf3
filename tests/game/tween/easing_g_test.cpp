#include "game/tween/easing_g.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::EasingG;
using Easing = float (*)(float, float, float, float);

// Every case runs from b = 2 by c = 10 over d = 4 s.
constexpr float kB = 2.0f;
constexpr float kC = 10.0f;
constexpr float kD = 4.0f;

struct EndCase {
    const char* name;
    Easing ease;
    float atStart;
    float atEnd;
};

// Ease-in expo stops 0.001 of the change short of its end, so the out-in form ends
// 0.0005 short (its second half is an ease-in over half the change).
constexpr EndCase kEnds[] = {
    {"EaseNone", &EasingG::EaseNone, 2.0f, 12.0f},
    {"EaseInQuad", &EasingG::EaseInQuad, 2.0f, 12.0f},
    {"EaseOutQuad", &EasingG::EaseOutQuad, 2.0f, 12.0f},
    {"EaseInOutQuad", &EasingG::EaseInOutQuad, 2.0f, 12.0f},
    {"EaseOutInQuad", &EasingG::EaseOutInQuad, 2.0f, 12.0f},
    {"EaseInCubic", &EasingG::EaseInCubic, 2.0f, 12.0f},
    {"EaseOutCubic", &EasingG::EaseOutCubic, 2.0f, 12.0f},
    {"EaseInOutCubic", &EasingG::EaseInOutCubic, 2.0f, 12.0f},
    {"EaseOutInCubic", &EasingG::EaseOutInCubic, 2.0f, 12.0f},
    {"EaseInQuart", &EasingG::EaseInQuart, 2.0f, 12.0f},
    {"EaseOutQuart", &EasingG::EaseOutQuart, 2.0f, 12.0f},
    {"EaseInOutQuart", &EasingG::EaseInOutQuart, 2.0f, 12.0f},
    {"EaseOutInQuart", &EasingG::EaseOutInQuart, 2.0f, 12.0f},
    {"EaseInQuint", &EasingG::EaseInQuint, 2.0f, 12.0f},
    {"EaseOutQuint", &EasingG::EaseOutQuint, 2.0f, 12.0f},
    {"EaseInOutQuint", &EasingG::EaseInOutQuint, 2.0f, 12.0f},
    {"EaseOutInQuint", &EasingG::EaseOutInQuint, 2.0f, 12.0f},
    {"EaseInSine", &EasingG::EaseInSine, 2.0f, 12.0f},
    {"EaseOutSine", &EasingG::EaseOutSine, 2.0f, 12.0f},
    {"EaseInOutSine", &EasingG::EaseInOutSine, 2.0f, 12.0f},
    {"EaseOutInSine", &EasingG::EaseOutInSine, 2.0f, 12.0f},
    {"EaseInExpo", &EasingG::EaseInExpo, 2.0f, 11.99f},
    {"EaseOutExpo", &EasingG::EaseOutExpo, 2.0f, 12.0f},
    {"EaseInOutExpo", &EasingG::EaseInOutExpo, 2.0f, 12.0f},
    {"EaseOutInExpo", &EasingG::EaseOutInExpo, 2.0f, 11.995f},
    {"EaseInCirc", &EasingG::EaseInCirc, 2.0f, 12.0f},
    {"EaseOutCirc", &EasingG::EaseOutCirc, 2.0f, 12.0f},
    {"EaseInOutCirc", &EasingG::EaseInOutCirc, 2.0f, 12.0f},
    {"EaseOutInCirc", &EasingG::EaseOutInCirc, 2.0f, 12.0f},
    {"EaseInElastic", &EasingG::EaseInElastic, 2.0f, 12.0f},
    {"EaseOutElastic", &EasingG::EaseOutElastic, 2.0f, 12.0f},
    {"EaseInOutElastic", &EasingG::EaseInOutElastic, 2.0f, 12.0f},
    {"EaseOutInElastic", &EasingG::EaseOutInElastic, 2.0f, 12.0f},
    {"EaseInBack", &EasingG::EaseInBack, 2.0f, 12.0f},
    {"EaseOutBack", &EasingG::EaseOutBack, 2.0f, 12.0f},
    {"EaseInOutBack", &EasingG::EaseInOutBack, 2.0f, 12.0f},
    {"EaseOutInBack", &EasingG::EaseOutInBack, 2.0f, 12.0f},
    {"EaseInBounce", &EasingG::EaseInBounce, 2.0f, 12.0f},
    {"EaseOutBounce", &EasingG::EaseOutBounce, 2.0f, 12.0f},
    {"EaseInOutBounce", &EasingG::EaseInOutBounce, 2.0f, 12.0f},
    {"EaseOutInBounce", &EasingG::EaseOutInBounce, 2.0f, 12.0f},
};

TEST(EasingG, EveryFunctionStartsAndEndsWhereItShould) {
    for (const EndCase& e : kEnds) {
        SCOPED_TRACE(e.name);
        EXPECT_NEAR(e.ease(0.0f, kB, kC, kD), e.atStart, 1e-4f);
        EXPECT_NEAR(e.ease(kD, kB, kC, kD), e.atEnd, 1e-4f);
        // No time to run: already at the end, never a division by zero.
        EXPECT_FLOAT_EQ(e.ease(0.0f, kB, kC, 0.0f), kB + kC);
    }
}

TEST(EasingG, ReversedChangeMirrorsTheCurve) {
    for (const EndCase& e : kEnds) {
        SCOPED_TRACE(e.name);
        for (float t : {0.3f, 1.0f, 1.9f, 2.6f, 3.7f}) {
            const float up = e.ease(t, kB, kC, kD) - kB;
            const float down = e.ease(t, kB, -kC, kD) - kB;
            EXPECT_NEAR(down, -up, 1e-4f) << "t = " << t;
        }
    }
}

struct ValueCase {
    const char* name;
    Easing ease;
    float t;
    float expected;
};

// Worked out from the equations at a quarter and three quarters of the run; for the
// out-in forms those points are the middles of the ease-out and the ease-in halves.
constexpr ValueCase kValues[] = {
    {"EaseNone", &EasingG::EaseNone, 1.0f, 4.5f},
    {"EaseInQuad", &EasingG::EaseInQuad, 1.0f, 2.625000f},
    {"EaseOutQuad", &EasingG::EaseOutQuad, 1.0f, 6.375000f},
    {"EaseInOutQuad", &EasingG::EaseInOutQuad, 1.0f, 3.250000f},
    {"EaseInOutQuad", &EasingG::EaseInOutQuad, 3.0f, 10.750000f},
    {"EaseOutInQuad", &EasingG::EaseOutInQuad, 1.0f, 5.750000f},
    {"EaseOutInQuad", &EasingG::EaseOutInQuad, 3.0f, 8.250000f},
    {"EaseInCubic", &EasingG::EaseInCubic, 1.0f, 2.156250f},
    {"EaseOutCubic", &EasingG::EaseOutCubic, 1.0f, 7.781250f},
    {"EaseInOutCubic", &EasingG::EaseInOutCubic, 1.0f, 2.625000f},
    {"EaseInOutCubic", &EasingG::EaseInOutCubic, 3.0f, 11.375000f},
    {"EaseOutInCubic", &EasingG::EaseOutInCubic, 1.0f, 6.375000f},
    {"EaseOutInCubic", &EasingG::EaseOutInCubic, 3.0f, 7.625000f},
    {"EaseInQuart", &EasingG::EaseInQuart, 1.0f, 2.039062f},
    {"EaseOutQuart", &EasingG::EaseOutQuart, 1.0f, 8.835938f},
    {"EaseInOutQuart", &EasingG::EaseInOutQuart, 1.0f, 2.312500f},
    {"EaseInOutQuart", &EasingG::EaseInOutQuart, 3.0f, 11.687500f},
    {"EaseOutInQuart", &EasingG::EaseOutInQuart, 1.0f, 6.687500f},
    {"EaseOutInQuart", &EasingG::EaseOutInQuart, 3.0f, 7.312500f},
    {"EaseInQuint", &EasingG::EaseInQuint, 1.0f, 2.009766f},
    {"EaseOutQuint", &EasingG::EaseOutQuint, 1.0f, 9.626953f},
    {"EaseInOutQuint", &EasingG::EaseInOutQuint, 1.0f, 2.156250f},
    {"EaseInOutQuint", &EasingG::EaseInOutQuint, 3.0f, 11.843750f},
    {"EaseOutInQuint", &EasingG::EaseOutInQuint, 1.0f, 6.843750f},
    {"EaseOutInQuint", &EasingG::EaseOutInQuint, 3.0f, 7.156250f},
    {"EaseInSine", &EasingG::EaseInSine, 1.0f, 2.761205f},
    {"EaseOutSine", &EasingG::EaseOutSine, 1.0f, 5.826834f},
    {"EaseInOutSine", &EasingG::EaseInOutSine, 1.0f, 3.464466f},
    {"EaseInOutSine", &EasingG::EaseInOutSine, 3.0f, 10.535534f},
    {"EaseOutInSine", &EasingG::EaseOutInSine, 1.0f, 5.535534f},
    {"EaseOutInSine", &EasingG::EaseOutInSine, 3.0f, 8.464466f},
    {"EaseInExpo", &EasingG::EaseInExpo, 1.0f, 2.045243f},
    {"EaseOutExpo", &EasingG::EaseOutExpo, 1.0f, 10.240465f},
    {"EaseInOutExpo", &EasingG::EaseInOutExpo, 1.0f, 2.151250f},
    {"EaseInOutExpo", &EasingG::EaseInOutExpo, 3.0f, 11.848672f},
    {"EaseOutInExpo", &EasingG::EaseOutInExpo, 1.0f, 6.848594f},
    {"EaseOutInExpo", &EasingG::EaseOutInExpo, 3.0f, 7.151250f},
    {"EaseInCirc", &EasingG::EaseInCirc, 1.0f, 2.317542f},
    {"EaseOutCirc", &EasingG::EaseOutCirc, 1.0f, 8.614378f},
    {"EaseInOutCirc", &EasingG::EaseInOutCirc, 1.0f, 2.669873f},
    {"EaseInOutCirc", &EasingG::EaseInOutCirc, 3.0f, 11.330127f},
    {"EaseOutInCirc", &EasingG::EaseOutInCirc, 1.0f, 6.330127f},
    {"EaseOutInCirc", &EasingG::EaseOutInCirc, 3.0f, 7.669873f},
    {"EaseInElastic", &EasingG::EaseInElastic, 1.0f, 1.944757f},
    {"EaseOutElastic", &EasingG::EaseOutElastic, 1.0f, 11.116117f},
    {"EaseInOutElastic", &EasingG::EaseInOutElastic, 1.0f, 2.119694f},
    {"EaseInOutElastic", &EasingG::EaseInOutElastic, 3.0f, 11.880306f},
    {"EaseOutInElastic", &EasingG::EaseOutInElastic, 1.0f, 7.078125f},
    {"EaseOutInElastic", &EasingG::EaseOutInElastic, 3.0f, 6.921875f},
    {"EaseInBack", &EasingG::EaseInBack, 1.0f, 1.358634f},
    {"EaseOutBack", &EasingG::EaseOutBack, 1.0f, 10.174097f},
    {"EaseInOutBack", &EasingG::EaseInOutBack, 1.0f, 1.003182f},
    {"EaseInOutBack", &EasingG::EaseInOutBack, 3.0f, 12.996818f},
    {"EaseOutInBack", &EasingG::EaseOutInBack, 1.0f, 7.438487f},
    {"EaseOutInBack", &EasingG::EaseOutInBack, 3.0f, 6.561513f},
    {"EaseInBounce", &EasingG::EaseInBounce, 1.0f, 2.273438f},
    {"EaseOutBounce", &EasingG::EaseOutBounce, 1.0f, 6.726562f},
    {"EaseInOutBounce", &EasingG::EaseInOutBounce, 1.0f, 3.171875f},
    {"EaseInOutBounce", &EasingG::EaseInOutBounce, 3.0f, 10.828125f},
    {"EaseOutInBounce", &EasingG::EaseOutInBounce, 1.0f, 5.828125f},
    {"EaseOutInBounce", &EasingG::EaseOutInBounce, 3.0f, 8.171875f},
};

TEST(EasingG, InteriorValuesFollowTheEquations) {
    for (const ValueCase& v : kValues) {
        SCOPED_TRACE(testing::Message() << v.name << " at t = " << v.t);
        EXPECT_NEAR(v.ease(v.t, kB, kC, kD), v.expected, 2e-4f);
    }
}

} // namespace
