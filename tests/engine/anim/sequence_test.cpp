// Sequences through the real frame loop: layout on the timeline, callbacks, loops, nesting,
// kill and complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::SequenceHandle;
using eng::TweenHandle;

// Builds sequences of linear tweens, advances them frame by frame and compares the values and the
// order of callbacks with a timeline worked out by hand. TweenSlot ties a tween to a float by
// reference, so the float must outlive the playing; Linear does the same for the fixture's own
// value. Record makes callbacks that append a label to calls, which turns firing order into a list
// that can be compared. A frame lasts 0.125 seconds unless a test passes its own length, so a
// quarter-second tween takes two frames and the expected fractions are exact in binary.
class SequenceTest : public anim_test::TweenFixture {
protected:
    // Linear tweens of the named slot, so values read as fractions of the timeline.
    TweenHandle TweenSlot(float& slot, float end, float duration) {
        // The tween is given an end but no start. It reads the start through the getter when its
        // turn comes, which is how appended tweens carry on from one another.
        return tweens
            .TweenFloat(
                eng::TweenTarget(&slot), [&slot] { return slot; }, [&slot](float v) { slot = v; },
                end, duration)
            .SetEase(Ease::Linear);
    }
    TweenHandle Linear(float end, float duration) { return TweenSlot(value, end, duration); }

    // The value after each of `n` frames.
    std::vector<float> Trace(int n) {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            Frames(1);
            out.push_back(value);
        }
        return out;
    }

    std::vector<std::string> calls;
    auto Record(std::string what) {
        // The label is copied on each firing and not moved out, because a looping sequence calls
        // the same callback again.
        return [this, what = std::move(what)] { calls.push_back(what); };
    }
};

TEST_F(SequenceTest, AppendedTweensPlayInTurnEachFromWhereTheLastEnded) {
    value = 1.0f;
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(2.0f, 0.25f))
        .Append(Linear(0.5f, 0.5f))
        .Append(Linear(1.0f, 0.25f))
        .OnComplete(Record("done"));
    // Two frames go from 1 to 2, four go down to 0.5 in steps of 0.375, and the seventh is halfway
    // from 0.5 to 1. The last step and the completion are left for the eighth frame.
    EXPECT_EQ(Trace(7), (std::vector<float>{1.5f, 2.0f, 1.625f, 1.25f, 0.875f, 0.5f, 0.75f}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Trace(1), std::vector<float>{1.0f});
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
    // Frames past the end would show a second completion.
    Frames(4);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, AnInsertedCallbackFiresOnceInTheFrameThatReachesIt) {
    // Keeps frame numbers instead of a count, so one comparison proves both the moment and that it
    // fired once. The ten frames below last two seconds, twice the timeline.
    std::vector<std::int64_t> firedOn;
    tweens.CreateSequence().Append(Linear(1.0f, 1.0f)).InsertCallback(0.5f, [&] {
        firedOn.push_back(engine.time().FrameCount());
    });
    Frames(10, 0.2f);
    EXPECT_EQ(firedOn, std::vector<std::int64_t>{3});  // 0.2, 0.4, then 0.6 passes 0.5
}

TEST_F(SequenceTest, InsertJoinAndAppendPlaceTweensOnTheTimeline) {
    float a = 0, b = 0, c = 0, d = 0;
    tweens.CreateSequence()
        .Insert(0.0f, TweenSlot(a, 1.0f, 0.5f))
        .Insert(0.25f, TweenSlot(b, 1.0f, 0.5f))
        .Join(TweenSlot(c, 1.0f, 0.25f))     // with b
        .Append(TweenSlot(d, 1.0f, 0.25f));  // after the end of everything so far
    struct Expect {
        int frame;
        float a, b, c, d;
    };
    // Frame n is at n * 0.125 seconds. Here a runs over 0 to 0.5, b over 0.25 to 0.75 and c over
    // 0.25 to 0.5. The latest end is b's, so d takes 0.75 to 1.0, although c was added after b.
    const std::vector<Expect> timeline = {
        {2, 0.5f, 0.0f, 0.0f, 0.0f}, {3, 0.75f, 0.25f, 0.5f, 0.0f}, {4, 1.0f, 0.5f, 1.0f, 0.0f},
        {6, 1.0f, 1.0f, 1.0f, 0.0f}, {7, 1.0f, 1.0f, 1.0f, 0.5f},   {8, 1.0f, 1.0f, 1.0f, 1.0f},
    };
    int frame = 0;
    for (const Expect& e : timeline) {
        // The table holds absolute frames, so just the difference from the previous row is played.
        Frames(e.frame - frame);
        frame = e.frame;
        SCOPED_TRACE(frame);
        EXPECT_EQ(a, e.a);
        EXPECT_EQ(b, e.b);
        EXPECT_EQ(c, e.c);
        EXPECT_EQ(d, e.d);
    }
}

TEST_F(SequenceTest, IntervalsMoveWhatComesAfterThem) {
    SequenceHandle s = tweens.CreateSequence();
    // The prepended gap pushes the tween already placed from 0 to 0.25. With the appended gap the
    // timeline is 0.75 seconds long, and the callback added at its end falls on frame 6.
    s.Append(Linear(1.0f, 0.25f)).PrependInterval(0.25f).AppendInterval(0.25f);
    s.AppendCallback(Record("end"));
    EXPECT_EQ(Trace(6), (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
    EXPECT_EQ(engine.time().FrameCount(), 6);
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheStartWithTheirCallbacks) {
    // One loop is half a second, four frames. Each replay returns the value to 0, the start of the
    // first loop, and not to the 3 that the loop before it ended on.
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.0f, 0.25f))
        .AppendCallback(Record("middle"))
        .Append(Linear(3.0f, 0.25f))
        .SetLoops(3, LoopType::Restart)
        .OnStepComplete(Record("loop"))
        .OnComplete(Record("done"));
    // A frame landing exactly on a loop's end shows the next loop beginning.
    EXPECT_EQ(Trace(12), (std::vector<float>{0.5f, 1.0f, 2.0f, 0.0f, 0.5f, 1.0f, 2.0f, 0.0f, 0.5f,
                                             1.0f, 2.0f, 3.0f}));
    // The last loop reports its step as the others do, and the completion follows it.
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "loop", "middle", "loop", "middle", "loop",
                                               "done"}));
}

TEST_F(SequenceTest, AYoyoOfTwoPlaysForwardThenRewindsToExactlyTheStart) {
    value = 0.0f;
    tweens.CreateSequence()
        .Append(Linear(1.0f, 0.25f))
        .AppendCallback(Record("middle"))
        .Append(Linear(3.0f, 0.25f))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(Record("done"));
    // Frame 4 is the turning point. The way back runs the second tween from 3 to 1 and then the
    // first from 1 to 0, and it passes the callback's place again on frame 6.
    EXPECT_EQ(Trace(8), (std::vector<float>{0.5f, 1.0f, 2.0f, 3.0f, 2.0f, 1.0f, 0.5f, 0.0f}));
    // Only playing forward fires what is passed.
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "done"}));
}

TEST_F(SequenceTest, AnEndlessYoyoPulseAfterADelayNeverCompletes) {
    value = 1.0f;
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.1f, 0.25f))
        .SetDelay(2.5f)
        .SetLoops(-1, LoopType::Yoyo)
        .OnComplete(Record("done"));
    // The delay of 2.5 seconds is exactly these twenty frames, so the pulse has not moved yet.
    // Each half of it then takes two frames.
    Frames(20);
    EXPECT_EQ(value, 1.0f);
    Frames(2);
    EXPECT_EQ(value, 1.1f);
    Frames(2);
    EXPECT_EQ(value, 1.0f);
    // A hundred more full pulses of four frames each.
    Frames(400);
    EXPECT_TRUE(s.IsActive());
    EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, TweensInASequenceArePlayedByItAlone) {
    TweenHandle inner = Linear(1.0f, 1.0f);
    SequenceHandle s = tweens.CreateSequence();
    s.AppendInterval(0.5f).Append(inner);
    // Joining the sequence takes the tween off the manager's own count, so it is not advanced a
    // second time.
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Frames(4);
    EXPECT_EQ(value, 0.0f);  // waiting for its place in the timeline
    EXPECT_TRUE(inner.IsActive());
    Frames(4);
    EXPECT_EQ(value, 0.5f);
    Frames(4);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillingASequenceStopsEverythingInIt) {
    TweenHandle inner = Linear(1.0f, 1.0f).OnComplete(Record("inner"));
    SequenceHandle s = tweens.CreateSequence();
    s.Append(inner).AppendCallback(Record("callback")).OnComplete(Record("done"));
    Frames(2);
    s.Kill();
    Frames(20);
    // Two of the tween's eight frames were played. Killing leaves the value where it stood,
    // neither rewound nor finished.
    EXPECT_EQ(value, 0.25f);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(inner.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, CompletingASequencePlaysEverythingToTheEndInOrder) {
    float other = 0.0f;
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.0f, 0.5f).OnComplete(Record("first")))
        .AppendCallback(Record("callback"))
        .Append(TweenSlot(other, 4.0f, 0.5f).OnComplete(Record("second")))
        .OnComplete(Record("done"));
    Frames(1);
    // At 0.125 seconds the first tween is a quarter done and the second has not started. The
    // checks follow without another frame, so the whole rest of the timeline has to play inside
    // this call.
    s.Complete();
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(other, 4.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "callback", "second", "done"}));
    Frames(10);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(SequenceTest, KillingATweenInsideASequenceMutesOnlyIt) {
    float other = 0.0f;
    TweenHandle muted = Linear(1.0f, 1.0f);
    SequenceHandle s = tweens.CreateSequence();
    s.Append(muted).Join(TweenSlot(other, 1.0f, 1.0f)).AppendCallback(Record("end"));
    Frames(4);
    muted.Kill();
    EXPECT_FALSE(muted.IsActive());
    EXPECT_TRUE(s.IsActive());
    Frames(4);
    // The value stays where the kill left it, while the timeline keeps its full second and the end
    // callback still comes on frame 8.
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(other, 1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
}

TEST_F(SequenceTest, ATweenGoesIntoOneSequenceOnly) {
    TweenHandle shared = Linear(1.0f, 0.5f);
    SequenceHandle first = tweens.CreateSequence();
    first.Append(shared);
    SequenceHandle second = tweens.CreateSequence();
    second.Append(shared).OnComplete(Record("second done"));
    // The second Append is refused with one error and leaves the sequence empty. That is why it
    // completes within the two frames below, while the first is halfway through its tween.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u);
    Frames(2);
    EXPECT_EQ(value, 0.5f);  // played once, by the first
    EXPECT_EQ(calls, std::vector<std::string>{"second done"});
}

TEST_F(SequenceTest, ASequenceCannotHoldItself) {
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.0f, 0.25f)).Append(s);
    // The refused append leaves the sequence usable: it keeps its one tween and finishes after a
    // quarter second.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u);
    Frames(2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, AnEndlessTweenInASequencePlaysOnce) {
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.0f, 0.25f).SetLoops(-1, LoopType::Yoyo)).OnComplete(Record("done"));
    // An endless tween would give the timeline no end, so its loop count is reported as an error
    // and one pass is played. The value stays at 1 and does not swing back.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u);
    Frames(2);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
}

TEST_F(SequenceTest, SequencesNestAndLoopAsOne) {
    float other = 0.0f;
    SequenceHandle inner = tweens.CreateSequence();
    inner.Append(Linear(1.0f, 0.25f)).AppendCallback(Record("inner"));
    SequenceHandle outer = tweens.CreateSequence();
    outer.Append(TweenSlot(other, 2.0f, 0.25f))
        .Append(inner)
        .SetLoops(2, LoopType::Restart)
        .OnComplete(Record("done"));
    // Two tweens and two sequences exist, but the outer sequence alone counts as active.
    EXPECT_EQ(tweens.ActiveCount(), 1);
    // Four frames are exactly one outer loop of half a second, so both values show the start of
    // the next, the one inside the nested sequence included.
    Frames(4);
    EXPECT_EQ(other, 0.0f);  // the second loop has begun
    EXPECT_EQ(value, 0.0f);
    Frames(4);
    EXPECT_EQ(other, 2.0f);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"inner", "inner", "done"}));
}

TEST_F(SequenceTest, ACallbackMayKillItsOwnSequence) {
    // The callback holds the handle by reference and kills the sequence in the middle of its own
    // update. The second tween must not start after that, and the completion must not be
    // announced.
    SequenceHandle s = tweens.CreateSequence();
    s.Append(Linear(1.0f, 0.25f))
        .AppendCallback([&] { s.Kill(); })
        .Append(Linear(5.0f, 0.25f))
        .OnComplete(Record("done"));
    Frames(6);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, ACallbackAtTheStartFiresOncePerLoop) {
    tweens.CreateSequence()
        .InsertCallback(0.0f, Record("start"))
        .Append(Linear(1.0f, 0.25f))
        .SetLoops(3, LoopType::Restart);
    // Three loops of two frames end on frame 6. The end of one loop and the start of the next
    // share a moment, which must not fire the callback twice.
    Frames(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "start", "start"}));
}

TEST_F(SequenceTest, OneLongFrameFiresWhatItPassesInTimelineOrder) {
    tweens.CreateSequence()
        .Append(Linear(1.0f, 0.25f).OnComplete(Record("tween")))
        .InsertCallback(0.2f, Record("later"))
        .InsertCallback(0.1f, Record("earlier"));
    // A single frame passes 0.1, 0.2 and the tween's end at 0.25. The callbacks were inserted in
    // the opposite order, so time decides and not insertion.
    Frames(1, 0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"earlier", "later", "tween"}));
}

TEST_F(SequenceTest, AnEmptySequenceCompletesOnTheNextUpdate) {
    tweens.CreateSequence().OnComplete(Record("done"));
    // The completion callback is attached after creation and still fires, so a sequence of zero
    // length waits for an update to finish.
    Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
}

}  // namespace
