#include "engine/anim/ease.h"

#include <cmath>
#include <numbers>

namespace eng {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;
// Scaled so the in-out curve overshoots by the same 10% as the one-sided ones.
constexpr float kBackInOut = kBack * 1.525f;

float InPower(float t, int power) {
    float r = t;
    for (int i = 1; i < power; ++i) r *= t;
    return r;
}

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// The one-sided "in" curve of a family; "out" and most "in-out" curves are built from it.
float In(Ease family, float t) {
    switch (family) {
        case Ease::InQuad: return InPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::InElastic:
            return -std::exp2(10.0f * t - 10.0f) *
                   std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        default: return t;
    }
}

float Out(Ease family, float t) {
    return family == Ease::InBounce ? OutBounce(t) : 1.0f - In(family, 1.0f - t);
}

float InOut(Ease family, float t) {
    switch (family) {
        case Ease::InBack: {
            const float u = 2.0f * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
            const float v = u - 2.0f;
            return (v * v * ((kBackInOut + 1.0f) * v + kBackInOut) + 2.0f) * 0.5f;
        }
        case Ease::InElastic: {
            // A longer period than the one-sided curves, as is usual for the in-out form.
            const float w = (20.0f * t - 11.125f) * (2.0f * kPi / 4.5f);
            if (t < 0.5f) return -std::exp2(20.0f * t - 10.0f) * std::sin(w) * 0.5f;
            return std::exp2(-20.0f * t + 10.0f) * std::sin(w) * 0.5f + 1.0f;
        }
        default:
            if (t < 0.5f) return In(family, 2.0f * t) * 0.5f;
            return 1.0f - In(family, 2.0f - 2.0f * t) * 0.5f;
    }
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Exact ends whatever the curve's arithmetic does there.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (ease == Ease::Linear) return t;
    // Each family is laid out as In, Out, InOut after Linear.
    const int index = static_cast<int>(ease) - 1;
    const auto family = static_cast<Ease>(index - index % 3 + 1);
    switch (index % 3) {
        case 0: return In(family, t);
        case 1: return Out(family, t);
        default: return InOut(family, t);
    }
}

}  // namespace eng
