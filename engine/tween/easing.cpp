#include "engine/tween/easing.hpp"

#include "engine/math/scalar.hpp"

#include <cmath>

namespace engine {
namespace {

constexpr float kHalfPi = scalar::kPi * 0.5f;
constexpr float kTwoPi = scalar::kPi * 2.0f;

// Back's overshoot: the plain form, and the in-out form (the plain one times 1.525, so each
// half overshoots by about as much as the plain curve does over the whole run).
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = 2.5949095f;
// Elastic periods as shares of the run.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.45f;

// Spring: the step response of an underdamped spring, 1 - e^(-at)(cos wt + (a/w) sin wt).
// With a / w = 6.5 / 4π the first peak, at t = 1/4, passes the end by e^(-aπ/w) ≈ 20 %;
// the swings after it are under 4 %, then under 1 %.
constexpr float kSpringDecay = 6.5f;
constexpr float kSpringFrequency = 4.0f * scalar::kPi;

// Punch: e^(-at) sin(wt), scaled so its first peak is 1. w = 3π puts zeros at 1/3, 2/3
// and 1 (out, back past the start, out a little again); the first peak falls where
// tan(wt) = w / a, near t = 0.13.
constexpr float kPunchDecay = 3.0f;
constexpr float kPunchFrequency = 3.0f * scalar::kPi;

float SpringRaw(float t) {
    const float decay = std::exp(-kSpringDecay * t);
    const float wt = kSpringFrequency * t;
    return 1.0f - decay * (std::cos(wt) + (kSpringDecay / kSpringFrequency) * std::sin(wt));
}

float Spring(float t) {
    // The raw response is about 0.1 % short of 1 at t = 1; spreading that over the run
    // makes the end exact without a jump.
    static const float shortfall = 1.0f - SpringRaw(1.0f);
    return SpringRaw(t) + shortfall * t;
}

float PunchRaw(float t) {
    return std::exp(-kPunchDecay * t) * std::sin(kPunchFrequency * t);
}

float Punch(float t) {
    static const float peak = PunchRaw(std::atan(kPunchFrequency / kPunchDecay) / kPunchFrequency);
    return PunchRaw(t) / peak;
}

float ElasticIn(float t, float period) {
    // Full amplitude, so the phase shift is a quarter period.
    const float shift = period * 0.25f;
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin((u - shift) * kTwoPi / period);
}

float BounceOut(float t) {
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f)
        return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

enum class Family { Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Bounce, Back, Elastic };
enum class Form { In, Out, InOut };

// The "in" form of a family; `inOut` picks the constants Back and Elastic use for their
// in-out form.
float In(Family family, float t, bool inOut) {
    switch (family) {
    case Family::Quad:
        return t * t;
    case Family::Cubic:
        return t * t * t;
    case Family::Quart:
        return t * t * t * t;
    case Family::Quint:
        return t * t * t * t * t;
    case Family::Sine:
        return 1.0f - std::cos(t * kHalfPi);
    case Family::Expo:
        return (std::exp2(10.0f * t) - 1.0f) / 1023.0f;
    case Family::Circ:
        return 1.0f - std::sqrt(scalar::Max(0.0f, 1.0f - t * t));
    case Family::Bounce:
        return 1.0f - BounceOut(1.0f - t);
    case Family::Back: {
        const float s = inOut ? kBackInOut : kBack;
        return t * t * ((s + 1.0f) * t - s);
    }
    case Family::Elastic:
        return ElasticIn(t, inOut ? kElasticPeriodInOut : kElasticPeriod);
    }
    return t;
}

float Curve(Family family, Form form, float t) {
    switch (form) {
    case Form::In:
        return In(family, t, false);
    case Form::Out:
        return 1.0f - In(family, 1.0f - t, false);
    case Form::InOut:
        return t < 0.5f ? In(family, 2.0f * t, true) * 0.5f
                        : 1.0f - In(family, 2.0f - 2.0f * t, true) * 0.5f;
    }
    return t;
}

} // namespace

float EaseCurve(EaseType ease, float t) {
    // Exact ends for every curve; NaN counts as the start.
    if (!(t > 0.0f))
        return 0.0f;
    if (t >= 1.0f)
        return ease == EaseType::Punch ? 0.0f : 1.0f;
    switch (ease) {
    case EaseType::Linear:
        return t;
    case EaseType::Spring:
        return Spring(t);
    case EaseType::Punch:
        return Punch(t);
    default:
        break;
    }
    // The families follow Punch in threes: in, out, in-out.
    const int index = static_cast<int>(ease) - static_cast<int>(EaseType::EaseInQuad);
    if (index < 0 || index >= 30)
        return t;
    return Curve(static_cast<Family>(index / 3), static_cast<Form>(index % 3), t);
}

float Ease(EaseType ease, float from, float to, float t) {
    return from + (to - from) * EaseCurve(ease, t);
}

} // namespace engine
