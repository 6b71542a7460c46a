// The easing curves: exact ends, textbook values, and the symmetries that tie each family's
// in, out and in-out curves together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/ease.h"

namespace {

using eng::Ease;
using eng::Evaluate;

// Checks eng::Evaluate from three sides: exact ends for every curve, known values at chosen
// points, and identities that derive one curve of a family from another. Every walk over the
// curves goes by number: AllEases casts 0 up to kEaseCount, and OutOf and InOutOf add one or two
// to an In member. The suite therefore depends on the enum being contiguous from zero, with In,
// Out and InOut side by side. Lowest and Highest scan a whole curve for the tests about overshoot.
std::vector<Ease> AllEases() {
    std::vector<Ease> out;
    for (int i = 0; i < eng::kEaseCount; ++i) out.push_back(static_cast<Ease>(i));
    return out;
}

// The families, each as its In member; Out and InOut follow it in the enum.
const std::vector<Ease> kFamilies = {Ease::InQuad,    Ease::InCubic, Ease::InQuart, Ease::InQuint,
                                     Ease::InSine,    Ease::InExpo,  Ease::InCirc,  Ease::InBack,
                                     Ease::InElastic, Ease::InBounce};

Ease OutOf(Ease in) { return static_cast<Ease>(static_cast<int>(in) + 1); }
Ease InOutOf(Ease in) { return static_cast<Ease>(static_cast<int>(in) + 2); }

// Mirrored about the middle (0.05 with 0.95, 0.45 with 0.55), six on each side, so both halves of
// an in-out curve are tried. The points 0, 0.5 and 1 are left to tests of their own.
const std::vector<float> kSamples = {0.05f, 0.1f,  0.2f, 0.3f, 0.37f, 0.45f,
                                     0.55f, 0.63f, 0.7f, 0.8f, 0.9f,  0.95f};

// Compared without tolerance because a bare formula can miss its end: 2^(10t - 10) gives about
// 0.00098 at t = 0, which a tween would show as a small jump.
TEST(EaseTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (Ease e : AllEases()) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Progress outside the tween is held at its ends.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    }
}

TEST(EaseTest, CurvesMatchTheirTextbookValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked from the usual formulas. InBack at 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) =
    // -0.0876975, and OutBounce at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
    const std::vector<Case> cases = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 0.29289322f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.13397460f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first touch-down
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EaseTest, OutIsInPlayedBackwards) {
    for (Ease in : kFamilies) {
        SCOPED_TRACE(static_cast<int>(in));
        for (float t : kSamples) {
            // For the quadratic pair at t = 0.2, Out gives 0.36 and In at 0.8 gives 0.64, which
            // sum to one.
            EXPECT_NEAR(Evaluate(OutOf(in), t), 1.0f - Evaluate(in, 1.0f - t), 1e-5f) << t;
        }
    }
}

TEST(EaseTest, InOutIsInThenOutAtDoubleSpeedAndPassesTheMiddleHalfway) {
    for (Ease in : kFamilies) {
        SCOPED_TRACE(static_cast<int>(in));
        // Stands before the skip below, so Back and Elastic are held to the midpoint too.
        EXPECT_NEAR(Evaluate(InOutOf(in), 0.5f), 0.5f, 1e-5f);
        // Back and Elastic use their own constants for the in-out form.
        if (in == Ease::InBack || in == Ease::InElastic) continue;
        for (float t : kSamples) {
            // Each half runs its curve at double speed and half height. InOutQuad at 0.25 is
            // InQuad(0.5) * 0.5 = 0.125, the value in the table above.
            const float expected = t < 0.5f ? Evaluate(in, 2.0f * t) * 0.5f
                                            : 0.5f + Evaluate(OutOf(in), 2.0f * t - 1.0f) * 0.5f;
            EXPECT_NEAR(Evaluate(InOutOf(in), t), expected, 1e-5f) << t;
        }
    }
}

// Starts from 0, so a curve that does not dip below its start reports 0. The 1001 points include
// both ends.
float Lowest(Ease e) {
    float low = 0.0f;
    for (int i = 0; i <= 1000; ++i) low = std::min(low, Evaluate(e, i / 1000.0f));
    return low;
}

float Highest(Ease e) {
    float high = 0.0f;
    for (int i = 0; i <= 1000; ++i) high = std::max(high, Evaluate(e, i / 1000.0f));
    return high;
}

TEST(EaseTest, BackCurvesOvershootByTenPercent) {
    EXPECT_NEAR(Lowest(Ease::InBack), -0.1f, 0.002f);
    EXPECT_NEAR(Highest(Ease::OutBack), 1.1f, 0.002f);
    // The in-out form overshoots at both ends. Each half is drawn at half height, so it needs a
    // larger constant than InBack to reach the same ten percent.
    EXPECT_NEAR(Lowest(Ease::InOutBack), -0.1f, 0.002f);
    EXPECT_NEAR(Highest(Ease::InOutBack), 1.1f, 0.002f);
}

TEST(EaseTest, ElasticCurvesOvershootAndSettle) {
    EXPECT_GT(Highest(Ease::OutElastic), 1.2f);
    // The swing shrinks as 2^(-10t), so at 0.9 it is at most about 0.002 and well within the
    // tolerance.
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.9f), 1.0f, 0.01f);
    EXPECT_LT(Lowest(Ease::InElastic), -0.2f);
    EXPECT_NEAR(Evaluate(Ease::InElastic, 0.1f), 0.0f, 0.01f);
}

TEST(EaseTest, TheDefaultEaseRisesSteadilyWithoutLeavingTheRange) {
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
        const float v = Evaluate(eng::kDefaultEase, i / 100.0f);
        // Equal neighbours pass: the curve may rest but may not fall back.
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.0f);
        last = v;
    }
    // It decelerates into the end: more than half the way is covered in the first half.
    EXPECT_GT(Evaluate(eng::kDefaultEase, 0.5f), 0.5f);
}

}  // namespace
