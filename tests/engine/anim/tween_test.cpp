// One tween through the real frame loop: timing, eases, delays, relative ends, loops, exact
// ends, callbacks and what they may do, and time scale.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tween_fixture.h"

namespace {

using anim_test::TweenFixture;
using eng::Ease;
using eng::LoopType;

using TweenTest = TweenFixture;

// Searches for a part of the text, so the test does not depend on the wording the engine puts
// around the exception's message.
bool ErrorLogged(const std::string& part) {
    for (const eng::LogEntry& e : eng::Log::Entries()) {
        if (e.level == eng::LogLevel::Error && e.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// OutQuad is 1 - (1 - t)^2, so half the time covers 0.75 of the way: 2 + 4 * 0.75 = 5. Linear
// easing would give 4.
TEST_F(TweenTest, AnUnnamedEaseIsOutQuad) {
    value = 2.0f;
    TweenValue(6.0f, 1.0f);
    Frames(4);  // half way
    EXPECT_FLOAT_EQ(value, 2.0f + 4.0f * 0.75f);
}

TEST_F(TweenTest, TheNamedEaseShapesTheWay) {
    TweenValue(1.0f, 1.0f).SetEase(Ease::InQuad);
    // Half way, InQuad gives 0.5^2 = 0.25, clearly apart from the 0.75 of the default.
    Frames(4);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

// 1/60 has no exact binary form, so the summed frame times do not land exactly on 0.3 s. OutBack
// also swings past the end before settling, so the last step must write the end value itself and
// not whatever the curve gives.
TEST_F(TweenTest, EndsOnExactlyTheEndValueAfterFramesThatDoNotAddUp) {
    value = 0.1f;
    TweenValue(0.7f, 0.3f).SetEase(Ease::OutBack);
    engine.RunFrames(20, 1.0f / 60.0f);
    EXPECT_EQ(value, 0.7f);
}

TEST_F(TweenTest, AZeroDurationTweenCompletesOnTheNextUpdate) {
    int completed = 0;
    // No progress can be worked out by dividing by a duration of zero. Creating the tween must
    // neither write the value nor fire anything; both happen once, in the next update.
    TweenValue(5.0f, 0.0f).OnComplete([&] { ++completed; });
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(completed, 1);
    Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// The delay ends at frame 4, where the start value is read as 6. The tween then covers the 4 units
// left in 8 frames, so it is at 8 after frame 8 and at 10 after frame 12.
TEST_F(TweenTest, TheStartValueIsReadWhenTheDelayIsOver) {
    int started = 0;
    float startedAt = -1.0f;
    TweenValue(10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] {
        ++started;
        // Records the scene time at the start, which must be the length of the delay and not the
        // moment of creation.
        startedAt = static_cast<float>(engine.time().SceneTime());
    });
    Frames(2);
    value = 6.0f;  // moved by someone else during the delay
    Frames(2);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(startedAt, 0.5f);
    EXPECT_EQ(value, 6.0f);
    Frames(4);  // half way through the tween itself
    EXPECT_FLOAT_EQ(value, 8.0f);
    Frames(4);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(started, 1);
}

TEST_F(TweenTest, ARelativeEndIsAnOffsetFromTheStartValue) {
    value = 3.0f;
    // The delay lasts two frames and the value changes to 4 after the first. The end is therefore
    // 4 - 1.5 = 2.5; working it out at creation would give 1.5.
    TweenValue(-1.5f, 0.5f).SetRelative().SetDelay(0.25f);
    Frames(1);
    value = 4.0f;
    Frames(10);
    EXPECT_EQ(value, 2.5f);
}

TEST_F(TweenTest, LoopsEndWhereTheirKindSays) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float end;
        int steps;
    };
    // Each row runs from 1 towards 4. An even number of yoyo legs ends back at 1 and an odd number
    // at 4, while incremental loops add 3 each time: 4, 7, 10.
    const std::vector<Case> cases = {
        {"once", 1, LoopType::Restart, 4.0f, 1},
        {"restart three times", 3, LoopType::Restart, 4.0f, 3},
        {"yoyo there and back", 2, LoopType::Yoyo, 1.0f, 2},
        {"yoyo three legs", 3, LoopType::Yoyo, 4.0f, 3},
        {"incremental three times", 3, LoopType::Incremental, 10.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 1.0f;
        int steps = 0;
        int completed = 0;
        TweenValue(4.0f, 0.5f)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        // A loop is four frames. Stopping one frame short shows that completion does not come
        // early, and the frames after the end show that it does not come twice.
        Frames(4 * c.loops - 1);
        EXPECT_EQ(completed, 0);
        Frames(1);
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(completed, 1);
        Frames(8);
        EXPECT_EQ(completed, 1);
    }
}

// OutBack is not symmetric, so the way back matches just when the same curve is played with time
// reversed. Easing afresh from the end towards the start would give other values.
TEST_F(TweenTest, AYoyoComesBackTheWayItWent) {
    std::vector<float> there;
    std::vector<float> back;
    TweenValue(1.0f, 1.0f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        there.push_back(value);
    }
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        back.push_back(value);
    }
    // Frame k on the way back shows frame 7 - k on the way there (the last back frame is the
    // start, 0).
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(back[k], there[6 - k]) << k;
    EXPECT_EQ(back[7], 0.0f);
}

// 400 frames at four per leg are 100 legs, each of which reports a step.
TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int steps = 0;
    int completed = 0;
    auto h = TweenValue(1.0f, 0.5f)
                 .SetLoops(-1, LoopType::Yoyo)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++completed; });
    Frames(400);  // 50 s
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(value, 0.0f);  // an even number of legs played
}

// Three loops of 0.02 s fit into one frame of 0.125 s. The time left after a loop has to carry on
// into the next within the same update, so that no step is lost and completion comes last.
TEST_F(TweenTest, AFrameLongerThanSeveralLoopsFiresEveryStepAndEndsExactly) {
    std::vector<std::string> calls;
    TweenValue(2.0f, 0.02f)
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete([&] { calls.push_back("step"); })
        .OnComplete([&] { calls.push_back("complete"); });
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"step", "step", "step", "complete"}));
    EXPECT_EQ(value, 2.0f);
}

// Two frames before the freeze and two after make the 0.5 s that the delayed call needs; the 40 in
// between must count for nothing. The linear tween shows the same sum: 0.25, still 0.25, then 0.5.
TEST_F(TweenTest, TimeScaleZeroFreezesTweensAndDelays) {
    int called = 0;
    TweenValue(1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.DelayedCall(0.5f, [&] { ++called; });
    Frames(2);
    engine.time().SetTimeScale(0.0f);
    Frames(40);
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(called, 0);
    engine.time().SetTimeScale(1.0f);
    Frames(2);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, TimeScaleSlowsTweens) {
    engine.time().SetTimeScale(0.5f);
    TweenValue(1.0f, 1.0f).SetEase(Ease::Linear);
    // Four frames are 0.5 s of real time but just 0.25 s at half speed.
    Frames(4);
    EXPECT_EQ(value, 0.25f);
}

TEST_F(TweenTest, TweenNumberHandsEveryValueToItsCallback) {
    std::vector<float> seen;
    tweens.TweenNumber(10.0f, 20.0f, 0.5f, [&](float v) { seen.push_back(v); })
        .SetEase(Ease::Linear);
    Frames(6);
    // The first call comes with the first step, 12.5, and not with the start value of 10. The list
    // stops at 20 although two more frames were run.
    EXPECT_EQ(seen, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsTime) {
    int called = 0;
    // 0.3 s falls between the second frame, at 0.25 s, and the third, at 0.375 s, so the call
    // comes in the first frame that has passed it.
    tweens.DelayedCall(0.3f, [&] { ++called; });
    Frames(2);
    EXPECT_EQ(called, 0);
    Frames(1);
    EXPECT_EQ(called, 1);
    Frames(5);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, AHandleOfAFinishedOrEmptyTweenIsInert) {
    auto h = TweenValue(1.0f, 0.25f);
    EXPECT_TRUE(h.IsActive());
    Frames(3);
    EXPECT_FALSE(h.IsActive());
    h.Kill();
    h.Complete();
    // Setters on a finished tween still return something to chain on but change nothing. If they
    // brought the tween back, its new callback would fail the test in the frames that follow.
    h.SetDelay(1.0f).SetLoops(3).OnComplete([] { FAIL(); });
    Frames(10);

    // A handle that was not given a tween takes the same calls without effect.
    eng::TweenHandle empty;
    EXPECT_FALSE(empty.IsActive());
    empty.SetEase(Ease::InQuad).Kill();
    empty.Complete();
}

// Three items share the frames: one throws on completion, one throws while its value is being set,
// and the third shows that the system keeps running after both.
TEST_F(TweenTest, ThrowingCallbacksAreLoggedAndEverythingGoesOn) {
    float other = 0.0f;
    int laterCompleted = 0;
    TweenValue(1.0f, 0.25f).OnComplete([] { throw std::runtime_error("complete broke"); });
    tweens.TweenFloat(
        eng::TweenTarget(&other), [&] { return other; },
        [&](float v) {
            // With the default ease the values are about 0.23, 0.44 and 0.61, so the third frame
            // throws and other stays at about 0.44.
            if (v > 0.5f) throw std::runtime_error("setter broke");
            other = v;
        },
        1.0f, 1.0f);
    tweens.DelayedCall(0.5f, [&] { ++laterCompleted; });
    Frames(8);
    EXPECT_EQ(value, 1.0f);
    EXPECT_LE(other, 0.5f);
    EXPECT_EQ(laterCompleted, 1);
    EXPECT_TRUE(ErrorLogged("complete broke"));
    // A setter that throws ends its tween rather than throwing again every frame.
    EXPECT_TRUE(ErrorLogged("setter broke"));
    // Exactly two: the setter's failure is logged once, not again for each remaining frame.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 2u);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenCanKillItselfFromItsOwnCallback) {
    int steps = 0;
    // Declared before the tween is made, so that the callback can hold a reference to it; by the
    // time a step fires, the handle has been assigned.
    eng::TweenHandle h;
    h = TweenValue(1.0f, 0.25f).SetLoops(-1).OnStepComplete([&] {
        // The tween ends itself while its own step is being reported, and the endless loop must
        // stop there without a third step.
        if (++steps == 2) h.Kill();
    });
    Frames(20);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, CompletingFromAStepCallbackInTheLastFrameStillEndsProperly) {
    int completed = 0;
    eng::TweenHandle h;
    // Four legs of 0.02 s end inside one frame, and each step asks for completion again. That must
    // still give a single completion, at 0, where an even number of yoyo legs ends.
    h = TweenValue(3.0f, 0.02f)
            .SetLoops(4, LoopType::Yoyo)
            .OnStepComplete([&] { h.Complete(); })
            .OnComplete([&] { ++completed; });
    Frames(1);  // every loop ends in this one frame
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ACallbackMayReplaceItselfWhileRunning) {
    std::vector<int> calls;
    eng::TweenHandle h;
    h = TweenValue(1.0f, 0.25f).SetLoops(3).OnStepComplete([&] {
        calls.push_back(1);
        // Replaces the callback that is running at this moment, so the system has to keep the old
        // one alive until it returns. The new one takes over from the second loop on.
        h.OnStepComplete([&] { calls.push_back(2); });
    });
    Frames(6);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(TweenTest, KillingEverythingFromACallbackLeavesTheOthersWhereTheyAre) {
    float other = 0.0f;
    tweens.TweenFloat(
        eng::TweenTarget(&other), [&] { return other; }, [&](float v) { other = v; }, 1.0f, 2.0f);
    // Runs in frame 4, when the other tween is a quarter through its 2 s. KillAll does not
    // complete by default, so that tween is dropped where it stands.
    TweenValue(1.0f, 0.5f).OnComplete([&] { tweens.KillAll(); });
    Frames(4);
    const float frozen = other;
    EXPECT_GT(frozen, 0.0f);
    EXPECT_LT(frozen, 1.0f);
    Frames(20);
    EXPECT_EQ(other, frozen);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// The new tween is made during frame 2 and must not take part in that frame. Its first step comes
// in frame 3, where 0.125 s of 0.5 s gives 0.25.
TEST_F(TweenTest, ATweenMadeByACallbackStartsOnTheNextFrame) {
    float other = 0.0f;
    TweenValue(1.0f, 0.25f).OnComplete([&] {
        tweens
            .TweenFloat(
                eng::TweenTarget(&other), [&] { return other; }, [&](float v) { other = v; }, 1.0f,
                0.5f)
            .SetEase(Ease::Linear);
    });
    Frames(2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(other, 0.0f);
    Frames(1);
    EXPECT_EQ(other, 0.25f);
}

// From 350 to 10 degrees is 20 degrees through 0, or 340 the other way. Half way along the short
// path is the identity, and the absolute value accepts either sign of the quaternion.
TEST_F(TweenTest, RotationsTurnTheShortWay) {
    glm::quat q = eng::QuatFromEuler({0.0f, 350.0f, 0.0f});
    tweens
        .TweenQuat(
            eng::TweenTarget(&q), [&] { return q; }, [&](const glm::quat& v) { q = v; },
            eng::QuatFromEuler({0.0f, 10.0f, 0.0f}), 1.0f)
        .SetEase(Ease::Linear);
    Frames(4);
    EXPECT_NEAR(std::abs(glm::dot(q, glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);  // through 0, not 180
    Frames(4);
    EXPECT_NEAR(eng::EulerFromQuat(q).y, 10.0f, 1e-3f);
}

// All the values here are exact in binary, half-way ones included, so plain equality holds. Alpha
// is blended like the colour channels, from 1 to 0.
TEST_F(TweenTest, ColoursBlendEveryChannel) {
    glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
    tweens
        .TweenColor(
            eng::TweenTarget(&colour), [&] { return colour; },
            [&](const glm::vec4& c) { colour = c; }, glm::vec4(0.0f, 1.0f, 0.5f, 0.0f), 0.5f)
        .SetEase(Ease::Linear);
    Frames(2);
    EXPECT_EQ(colour, glm::vec4(0.5f, 0.5f, 0.25f, 0.5f));
    Frames(2);
    EXPECT_EQ(colour, glm::vec4(0.0f, 1.0f, 0.5f, 0.0f));
}

}  // namespace
