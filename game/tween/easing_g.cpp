#include "game/tween/easing_g.hpp"

#include "engine/tween/easing.hpp"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using engine::EaseType;

// The families whose equation is c·f(t/d) + b of the engine's normalised curve (same
// constants) go through it, so the two can never drift apart.
float Curve(EaseType ease, float t, float b, float c, float d) {
    if (!(d > 0.0f))
        return b + c;
    return c * engine::EaseCurve(ease, t / d) + b;
}

// Out over the first half of the change, in over the second.
template <float (*Out)(float, float, float, float), float (*In)(float, float, float, float)>
float OutIn(float t, float b, float c, float d) {
    if (!(d > 0.0f))
        return b + c;
    if (t < d * 0.5f)
        return Out(t * 2.0f, b, c * 0.5f, d);
    return In(t * 2.0f - d, b + c * 0.5f, c * 0.5f, d);
}

// Elapsed time held to the run, as the engine's curves hold their progress.
float Held(float t, float d) {
    return std::clamp(t, 0.0f, d);
}

} // namespace

float EasingG::EaseNone(float t, float b, float c, float d) {
    return Curve(EaseType::Linear, t, b, c, d);
}

float EasingG::EaseInQuad(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInQuad, t, b, c, d);
}
float EasingG::EaseOutQuad(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutQuad, t, b, c, d);
}
float EasingG::EaseInOutQuad(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutQuad, t, b, c, d);
}
float EasingG::EaseOutInQuad(float t, float b, float c, float d) {
    return OutIn<EaseOutQuad, EaseInQuad>(t, b, c, d);
}

float EasingG::EaseInCubic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInCubic, t, b, c, d);
}
float EasingG::EaseOutCubic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutCubic, t, b, c, d);
}
float EasingG::EaseInOutCubic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutCubic, t, b, c, d);
}
float EasingG::EaseOutInCubic(float t, float b, float c, float d) {
    return OutIn<EaseOutCubic, EaseInCubic>(t, b, c, d);
}

float EasingG::EaseInQuart(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInQuart, t, b, c, d);
}
float EasingG::EaseOutQuart(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutQuart, t, b, c, d);
}
float EasingG::EaseInOutQuart(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutQuart, t, b, c, d);
}
float EasingG::EaseOutInQuart(float t, float b, float c, float d) {
    return OutIn<EaseOutQuart, EaseInQuart>(t, b, c, d);
}

float EasingG::EaseInQuint(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInQuint, t, b, c, d);
}
float EasingG::EaseOutQuint(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutQuint, t, b, c, d);
}
float EasingG::EaseInOutQuint(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutQuint, t, b, c, d);
}
float EasingG::EaseOutInQuint(float t, float b, float c, float d) {
    return OutIn<EaseOutQuint, EaseInQuint>(t, b, c, d);
}

float EasingG::EaseInSine(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInSine, t, b, c, d);
}
float EasingG::EaseOutSine(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutSine, t, b, c, d);
}
float EasingG::EaseInOutSine(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutSine, t, b, c, d);
}
float EasingG::EaseOutInSine(float t, float b, float c, float d) {
    return OutIn<EaseOutSine, EaseInSine>(t, b, c, d);
}

// The game's exponential curves are not the engine's (which rescales 2^x to meet both
// ends exactly): they keep the raw 2^x shape, shifted by a thousandth of the change.
float EasingG::EaseInExpo(float t, float b, float c, float d) {
    if (!(d > 0.0f))
        return b + c;
    t = Held(t, d);
    if (t == 0.0f)
        return b;
    return c * std::exp2(10.0f * (t / d - 1.0f)) + b - c * 0.001f;
}
float EasingG::EaseOutExpo(float t, float b, float c, float d) {
    if (!(d > 0.0f))
        return b + c;
    t = Held(t, d);
    if (t == d)
        return b + c;
    return c * 1.001f * (1.0f - std::exp2(-10.0f * t / d)) + b;
}
float EasingG::EaseInOutExpo(float t, float b, float c, float d) {
    if (!(d > 0.0f))
        return b + c;
    t = Held(t, d);
    if (t == 0.0f)
        return b;
    if (t == d)
        return b + c;
    const float u = 2.0f * t / d;
    if (u < 1.0f)
        return c * 0.5f * std::exp2(10.0f * (u - 1.0f)) + b - c * 0.0005f;
    return c * 0.5f * 1.0005f * (2.0f - std::exp2(-10.0f * (u - 1.0f))) + b;
}
float EasingG::EaseOutInExpo(float t, float b, float c, float d) {
    return OutIn<EaseOutExpo, EaseInExpo>(t, b, c, d);
}

float EasingG::EaseInCirc(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInCirc, t, b, c, d);
}
float EasingG::EaseOutCirc(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutCirc, t, b, c, d);
}
float EasingG::EaseInOutCirc(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutCirc, t, b, c, d);
}
float EasingG::EaseOutInCirc(float t, float b, float c, float d) {
    return OutIn<EaseOutCirc, EaseInCirc>(t, b, c, d);
}

float EasingG::EaseInElastic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInElastic, t, b, c, d);
}
float EasingG::EaseOutElastic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutElastic, t, b, c, d);
}
float EasingG::EaseInOutElastic(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutElastic, t, b, c, d);
}
float EasingG::EaseOutInElastic(float t, float b, float c, float d) {
    return OutIn<EaseOutElastic, EaseInElastic>(t, b, c, d);
}

float EasingG::EaseInBack(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInBack, t, b, c, d);
}
float EasingG::EaseOutBack(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutBack, t, b, c, d);
}
float EasingG::EaseInOutBack(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutBack, t, b, c, d);
}
float EasingG::EaseOutInBack(float t, float b, float c, float d) {
    return OutIn<EaseOutBack, EaseInBack>(t, b, c, d);
}

float EasingG::EaseInBounce(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInBounce, t, b, c, d);
}
float EasingG::EaseOutBounce(float t, float b, float c, float d) {
    return Curve(EaseType::EaseOutBounce, t, b, c, d);
}
float EasingG::EaseInOutBounce(float t, float b, float c, float d) {
    return Curve(EaseType::EaseInOutBounce, t, b, c, d);
}
float EasingG::EaseOutInBounce(float t, float b, float c, float d) {
    return OutIn<EaseOutBounce, EaseInBounce>(t, b, c, d);
}

} // namespace game
