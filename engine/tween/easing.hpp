#pragma once
// Easing curves: how a tween's progress (0 at the start, 1 at the end) becomes the share of
// the change applied at that moment.

#include "engine/core/component_type.hpp"

#include <cstdint>

namespace engine {

/// The shape of a tween's motion. Linear moves at an even pace; Spring overshoots the end a
/// little and settles on it; Punch kicks out to the end early and swings back to the start,
/// dying away (it ends where it began). The ten families after them come in, out and in-out
/// forms: "in" starts slowly, "out" ends slowly, "in-out" does both.
enum class EaseType : std::uint8_t {
    Linear,
    Spring,
    Punch,
    EaseInQuad,
    EaseOutQuad,
    EaseInOutQuad,
    EaseInCubic,
    EaseOutCubic,
    EaseInOutCubic,
    EaseInQuart,
    EaseOutQuart,
    EaseInOutQuart,
    EaseInQuint,
    EaseOutQuint,
    EaseInOutQuint,
    EaseInSine,
    EaseOutSine,
    EaseInOutSine,
    EaseInExpo,
    EaseOutExpo,
    EaseInOutExpo,
    EaseInCirc,
    EaseOutCirc,
    EaseInOutCirc,
    EaseInBounce,
    EaseOutBounce,
    EaseInOutBounce,
    EaseInBack,
    EaseOutBack,
    EaseInOutBack,
    EaseInElastic,
    EaseOutElastic,
    EaseInOutElastic,
};

/// The easing a tween gets when it is given none.
inline constexpr EaseType kDefaultEase = EaseType::EaseInOutSine;

template <>
struct EnumNames<EaseType> {
    static constexpr EnumName<EaseType> kNames[] = {
        {"Linear", EaseType::Linear},
        {"Spring", EaseType::Spring},
        {"Punch", EaseType::Punch},
        {"EaseInQuad", EaseType::EaseInQuad},
        {"EaseOutQuad", EaseType::EaseOutQuad},
        {"EaseInOutQuad", EaseType::EaseInOutQuad},
        {"EaseInCubic", EaseType::EaseInCubic},
        {"EaseOutCubic", EaseType::EaseOutCubic},
        {"EaseInOutCubic", EaseType::EaseInOutCubic},
        {"EaseInQuart", EaseType::EaseInQuart},
        {"EaseOutQuart", EaseType::EaseOutQuart},
        {"EaseInOutQuart", EaseType::EaseInOutQuart},
        {"EaseInQuint", EaseType::EaseInQuint},
        {"EaseOutQuint", EaseType::EaseOutQuint},
        {"EaseInOutQuint", EaseType::EaseInOutQuint},
        {"EaseInSine", EaseType::EaseInSine},
        {"EaseOutSine", EaseType::EaseOutSine},
        {"EaseInOutSine", EaseType::EaseInOutSine},
        {"EaseInExpo", EaseType::EaseInExpo},
        {"EaseOutExpo", EaseType::EaseOutExpo},
        {"EaseInOutExpo", EaseType::EaseInOutExpo},
        {"EaseInCirc", EaseType::EaseInCirc},
        {"EaseOutCirc", EaseType::EaseOutCirc},
        {"EaseInOutCirc", EaseType::EaseInOutCirc},
        {"EaseInBounce", EaseType::EaseInBounce},
        {"EaseOutBounce", EaseType::EaseOutBounce},
        {"EaseInOutBounce", EaseType::EaseInOutBounce},
        {"EaseInBack", EaseType::EaseInBack},
        {"EaseOutBack", EaseType::EaseOutBack},
        {"EaseInOutBack", EaseType::EaseInOutBack},
        {"EaseInElastic", EaseType::EaseInElastic},
        {"EaseOutElastic", EaseType::EaseOutElastic},
        {"EaseInOutElastic", EaseType::EaseInOutElastic},
    };
};

/// The curve of `ease` at progress `t` (held to 0..1): 0 at t = 0 and 1 at t = 1 for every
/// type but Punch, which is 0 at both ends. Back, Elastic and Spring pass beyond 0..1 on
/// the way. Constants: Back overshoots by 1.70158 (2.5949095 in the in-out form); Elastic
/// swings with a period of 0.3 of the tween (0.45 in the in-out form) at full amplitude;
/// Bounce lands at 1/2.75, 2/2.75 and 2.5/2.75 with 7.5625 as its parabola's factor; Expo
/// in is (2^(10t) − 1) / 1023, so it too is exact at both ends (out and in-out mirror it).
float EaseCurve(EaseType ease, float t);

/// `from` + (`to` − `from`) × EaseCurve(ease, t).
float Ease(EaseType ease, float from, float to, float t);

} // namespace engine
