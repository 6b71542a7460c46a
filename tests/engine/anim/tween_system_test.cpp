// Finding and ending tweens: by target, all at once, with and without completing, and when the
// target itself is destroyed; and how the system joins the engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tween_fixture.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::SequenceHandle;
using eng::TweenHandle;

// The base class holds the engine and its tween system, so both exist by the time the members here
// create an object. Callbacks add their names to calls, which lets the tests check their order as
// well as their number.
class TweenSystemTest : public anim_test::TweenFixture {
protected:
    eng::GameObject& object = engine.CreateObject("Racer");
    eng::Transform& root = object.transform();
    std::vector<std::string> calls;
};

// Asking again must give the system already in the engine; with a second one, a search by target
// would miss tweens held by the first.
TEST_F(TweenSystemTest, TweensTheSystemIsAddedOnceAndFoundAgain) {
    EXPECT_EQ(engine.GetSystem<eng::TweenSystem>(), &tweens);
    EXPECT_EQ(&eng::Tweens(engine), &tweens);
}

// Two of the three tweens act on root, and the third has no target set. Half a second in, root's
// two are ended and must keep the values they had, without firing a callback.
TEST_F(TweenSystemTest, KillingATargetsTweensWithoutCompletingLeavesThemWhereTheyAre) {
    float untouched = 0.0f;
    tweens.Scale(root, 2.0f, 1.0f).OnComplete([&] { calls.push_back("scale"); });
    tweens.Jump(root, {4, 0, 0}, 3.0f, 1, 1.0f).OnComplete([&] { calls.push_back("jump"); });
    tweens.TweenNumber(0.0f, 1.0f, 1.0f, [&](float v) { untouched = v; });
    Frames(4);
    const glm::vec3 scale = root.LocalScale();
    const glm::vec3 position = root.Position();
    EXPECT_TRUE(tweens.IsTweening(root));

    // The returned count covers root's own tweens and leaves out the number tween.
    EXPECT_EQ(tweens.KillTweensOf(root), 2);
    // Twelve frames in all make 1.5 s, past the end of every tween here, so one that had survived
    // would have reached its end value and fired.
    Frames(8);
    EXPECT_EQ(root.LocalScale(), scale);
    EXPECT_EQ(root.Position(), position);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(tweens.IsTweening(root));
    EXPECT_EQ(untouched, 1.0f);  // another target's tween played on
}

TEST_F(TweenSystemTest, KillingATargetsTweensWithCompletingJumpsToTheEndAndFiresOnce) {
    tweens.Scale(root, 2.0f, 1.0f).OnComplete([&] { calls.push_back("scale"); });
    // After two frames this move is still in its 5 s delay. Completing it has to skip the rest of
    // the delay and go straight to the end.
    tweens.Move(root, {1, 2, 3}, 1.0f).SetDelay(5.0f).OnComplete([&] { calls.push_back("move"); });
    Frames(2);
    EXPECT_EQ(tweens.KillTweensOf(root, true), 2);
    EXPECT_EQ(root.LocalScale(), glm::vec3(2.0f));
    EXPECT_EQ(root.Position(), glm::vec3(1, 2, 3));
    // Completing goes through the tweens in the order they were made.
    EXPECT_EQ(calls, (std::vector<std::string>{"scale", "move"}));
    // 50 frames are 6.25 s, longer than the delay and duration of the move together, so a second
    // firing would show.
    Frames(50);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSystemTest, CompletingAnEndlessLoopFinishesTheLoopInProgress) {
    struct Case {
        const char* name;
        LoopType type;
        int frames;
        float end;
    };
    // With loops of 8 frames, 13 frames are 1.625 loops, which is inside the second, and 17 frames
    // are inside the third. The second leg of a yoyo runs back to 0 and the third runs out to 1
    // again.
    const std::vector<Case> cases = {
        {"restart", LoopType::Restart, 13, 1.0f},
        {"yoyo on the way there", LoopType::Yoyo, 17, 1.0f},
        {"yoyo on the way back", LoopType::Yoyo, 13, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0.0f;
        int completed = 0;
        TweenHandle h =
            TweenValue(1.0f, 1.0f).SetLoops(-1, c.type).OnComplete([&] { ++completed; });
        Frames(c.frames);
        // Endless loops have no last value, so completing takes the end of the leg being played
        // and fires the completion callback once.
        h.Complete();
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenSystemTest, KillAllEndsEverythingWithOrWithoutCompleting) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        // The completing and the plain pass share these values, so both are put back before each
        // pass.
        value = 0.0f;
        root.SetLocalScale(glm::vec3(1.0f));
        int completions = 0;
        TweenValue(1.0f, 1.0f).OnComplete([&] { ++completions; });
        tweens.Scale(root, 3.0f, 1.0f).OnComplete([&] { ++completions; });
        // A sequence counts as one active item, however many steps it holds. Its callback sits
        // after a 2 s interval, so in the completing pass it must be fired although its time has
        // not come.
        tweens.CreateSequence().AppendInterval(2.0f).AppendCallback([&] { ++completions; });
        Frames(2);
        EXPECT_EQ(tweens.ActiveCount(), 3);
        EXPECT_EQ(tweens.KillAll(complete), 3);
        EXPECT_EQ(tweens.ActiveCount(), 0);
        // Long enough for the 2 s sequence to have played out, had it survived.
        Frames(20);
        EXPECT_EQ(completions, complete ? 3 : 0);
        // Compared as booleans so that one line covers both passes: at the end value when
        // completing, anywhere else when not.
        EXPECT_EQ(value == 1.0f, complete);
        EXPECT_EQ(root.LocalScale() == glm::vec3(3.0f), complete);
    }
}

// The two short tweens finish in the same frame, and the second one's callback calls back into the
// system while it is still updating.
TEST_F(TweenSystemTest, ACompletionCallbackMayKillEveryTween) {
    TweenValue(1.0f, 0.25f).OnComplete([&] { calls.push_back("first"); });
    tweens.Scale(root, 2.0f, 0.25f).OnComplete([&] {
        calls.push_back("scale");
        // Just the delayed call is left to count: the first tween is done and the scale is already
        // completing. It fires within this very call, nearly 5 s early, which is why "later" comes
        // straight after "scale".
        EXPECT_EQ(tweens.KillAll(true), 1);
    });
    tweens.DelayedCall(5.0f, [&] { calls.push_back("later"); });
    Frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "scale", "later"}));
}

// Covers a plain tween, an endless one and one nested in a sequence, for both ways of destroying
// an object.
TEST_F(TweenSystemTest, DestroyingTheTargetEndsItsTweensSilently) {
    struct Case {
        const char* name;
        bool immediate;
    };
    for (const Case& c : {Case{"deferred", false}, Case{"immediate", true}}) {
        SCOPED_TRACE(c.name);
        eng::GameObject& doomed = engine.CreateObject("Gem");
        eng::Transform& t = doomed.transform();
        tweens.Move(t, {0, 5, 0}, 1.0f).OnComplete([&] { calls.push_back("move"); });
        // This tween would not stop by itself, so the final active count of 0 shows that the
        // destroyed target ended it.
        tweens.LocalRotateBy(t, {0, 360, 0}, 1.0f).SetLoops(-1);
        SequenceHandle s = tweens.CreateSequence();
        s.Append(tweens.Scale(t, 0.0f, 1.0f)).AppendCallback([&] { calls.push_back("seq"); });
        Frames(2);
        if (c.immediate) {
            engine.DestroyImmediate(doomed);
        } else {
            engine.Destroy(doomed);
        }
        Frames(1);  // the object goes at the end of this frame
        Frames(20);
        // The sequence had no target of its own: it plays on with its dead tween muted.
        EXPECT_EQ(calls, std::vector<std::string>{"seq"});
        EXPECT_EQ(tweens.ActiveCount(), 0);
        // Empties the record before the second way of destroying is tried; the "seq" from this
        // pass would spoil its comparison.
        calls.clear();
    }
}

// The counterpart of the untargeted sequence in the test before: once the sequence is given the
// object as its target, it dies with it and its last callback stays silent.
TEST_F(TweenSystemTest, ASequenceWithATargetEndsWithIt) {
    auto& doomed = engine.CreateObject("Key");
    tweens.CreateSequence()
        .Append(tweens.Scale(doomed.transform(), 2.0f, 1.0f))
        .AppendCallback([&] { calls.push_back("seq"); })
        .SetTarget(doomed.transform());
    Frames(2);
    engine.Destroy(doomed);
    Frames(20);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// A small component for a tween callback to write to, so that a component can be the target and
// not just a transform.
class Counter : public eng::Component {
    ENG_COMPONENT(Counter)
public:
    float shown = 0.0f;
};

TEST_F(TweenSystemTest, ACallbackTweenGivenAComponentEndsWithTheComponent) {
    auto& counter = object.AddComponent<Counter>();
    int completed = 0;
    // The lambda holds the component by reference, and the system cannot tell that from the
    // lambda. SetTarget ties the two lifetimes together; without it, later frames would write into
    // a destroyed component.
    tweens.TweenNumber(0.0f, 100.0f, 2.0f, [&counter](float v) { counter.shown = v; })
        .SetTarget(counter)
        .OnComplete([&] { ++completed; });
    Frames(4);
    EXPECT_TRUE(tweens.IsTweening(counter));
    // Destroys the component and leaves its object alive, at 0.5 s of the 2 s tween.
    engine.Destroy(counter);
    // Enough frames to pass the end of the tween, so a surviving one would have fired its
    // completion.
    Frames(30);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSystemTest, TweensInsideSequencesAreFoundAndKilledByTarget) {
    float other = 0.0f;
    eng::SequenceHandle s = tweens.CreateSequence();
    s.Append(tweens.Scale(root, 2.0f, 0.5f).OnComplete([&] { calls.push_back("scale"); }))
        .Append(tweens.TweenFloat(
            eng::TweenTarget(&other), [&] { return other; }, [&](float v) { other = v; }, 1.0f,
            0.5f))
        .OnComplete([&] { calls.push_back("seq"); });
    EXPECT_TRUE(tweens.IsTweening(root));
    // The second step does not begin until 0.5 s, yet a search by target already finds it.
    EXPECT_TRUE(tweens.IsTweening(&other));
    Frames(1);
    // Ends just the nested tween: its value jumps to the end and its callback fires now, while the
    // sequence around it stays active.
    EXPECT_EQ(tweens.KillTweensOf(root, true), 1);
    EXPECT_EQ(root.LocalScale(), glm::vec3(2.0f));
    EXPECT_FALSE(tweens.IsTweening(root));
    EXPECT_TRUE(s.IsActive());
    // Together with the first frame this makes 1.125 s, enough for both half-second steps.
    Frames(8);
    EXPECT_EQ(other, 1.0f);
    // One "scale" shows that the sequence does not fire the tween again when it passes the place
    // where that tween would have ended.
    EXPECT_EQ(calls, (std::vector<std::string>{"scale", "seq"}));
}

// A null target means that none is set, so it must match nothing. Matched literally, it would end
// every tween without a target, delayed calls included.
TEST_F(TweenSystemTest, TweensWithoutATargetAreNotTheTweensOfNothing) {
    tweens.TweenNumber(0.0f, 1.0f, 1.0f, [](float) {});
    tweens.DelayedCall(1.0f, [] {});
    EXPECT_EQ(tweens.KillTweensOf(nullptr), 0);
    EXPECT_FALSE(tweens.IsTweening(nullptr));
    EXPECT_EQ(tweens.ActiveCount(), 2);
}

}  // namespace
