#pragma once
// Easing curves: how a tween's progress through its duration maps to progress towards its end
// value. Every curve starts at exactly 0 and ends at exactly 1; Back and Elastic pass beyond
// the ends on the way (Back by 10% with the usual overshoot of 1.70158).
namespace eng {

// One family to a line, in the order In, Out, InOut (Evaluate relies on that order).
// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The ease of every tween that names none. OutQuad decelerates into the end value with no
// overshoot, so the values it produces stay between start and end: alphas, fill amounts and
// slider values never leave their range, scales never turn negative, and moves settle softly.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for linear progress `t`; `t` is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace eng
