// The animator through the real frame loop: parameters and transitions, trigger consumption,
// exit times, clip events (at the end, across loops, to whom), speed and time scale, clip
// channels, and what event receivers may do.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_system.h"
#include "engine/anim/tween_system.h"
#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

using eng::AnimationClip;
using eng::Animator;
using eng::AnimatorConditionMode;
using eng::AnimatorController;
using eng::AnimatorParameterType;
using eng::AnimatorTransition;

// Records the events it hears, with the state the animator was in at that moment.
class Recorder : public eng::Component, public eng::AnimationEventReceiver {
    ENG_COMPONENT(Recorder)
public:
    void OnAnimationEvent(std::string_view name) override {
        // The state is read when the event arrives, so an entry such as "Getup@fall" proves the
        // event fired before the animator left fall. On an object without an animator the state
        // part is "-".
        const Animator* a = GetComponent<Animator>();
        heard.push_back(std::string(name) + "@" + std::string(a ? a->CurrentStateName() : "-"));
        // The reaction comes last: the entry is already recorded if it throws or switches state,
        // and since it may destroy this recorder's own object, no member may be used after it.
        if (react) react(name);
    }
    std::vector<std::string> heard;
    std::function<void(std::string_view)> react;
};

// Matches any part of an entry's text at exactly the given level, so the tests depend on the name
// or message they look for and not on the full wording.
bool Logged(eng::LogLevel level, const std::string& part) {
    for (const eng::LogEntry& e : eng::Log::Entries()) {
        if (e.level == level && e.text.find(part) != std::string::npos) return true;
    }
    return false;
}

AnimatorTransition Go(std::string from, std::string to,
                      std::vector<eng::AnimatorCondition> conditions = {}) {
    return {std::move(from), std::move(to), std::move(conditions)};
}

AnimatorTransition AtEnd(std::string from, std::string to, float exitTime = 1.0f) {
    AnimatorTransition t = Go(std::move(from), std::move(to));
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

// idle (loops, 1 s) <-> run on "start"; any state -> fall on "Fall"; fall (0.5 s, event
// "Getup" at its end) -> idle at its end; "tick" every 0.25 s of run (0.5 s loop).
AnimatorController Controller() {
    AnimatorController c;
    // "level" starts at 2, away from the 5 that leads to "top", so idle has no open way out until
    // a test sets something.
    c.parameters = {{"start", AnimatorParameterType::Bool},
                    {"Fall", AnimatorParameterType::Trigger},
                    {"Wave", AnimatorParameterType::Trigger},
                    {"speedy", AnimatorParameterType::Float},
                    {"level", AnimatorParameterType::Int, 2.0f}};
    // The events of run and fall are listed latest first on purpose of no reader's convenience:
    // they must be heard in order of time, whatever their order here.
    c.states = {
        {"idle", {.length = 1.0f, .loop = true}},
        {"run", {.length = 0.5f, .loop = true, .events = {{0.25f, "tick"}, {0.0f, "step"}}}},
        {"fall", {.length = 0.5f, .loop = false, .events = {{0.5f, "Getup"}, {0.25f, "down"}}}},
        {"wave", {.length = 0.5f, .loop = false}},
        {"fast", {.length = 1.0f, .loop = true}},
        {"top", {.length = 1.0f, .loop = true}}};
    AnimatorTransition fall = Go(std::string(AnimatorController::kAnyState), "fall",
                                 {{"Fall", AnimatorConditionMode::If}});
    // Without this a second "Fall" during the fall could not restart it, and the test of
    // restarting would find the state's time still running on.
    fall.canTransitionToSelf = true;
    c.transitions = {fall,
                     Go("idle", "run", {{"start", AnimatorConditionMode::If}}),
                     Go("idle", "wave", {{"Wave", AnimatorConditionMode::If}}),
                     Go("idle", "fast", {{"speedy", AnimatorConditionMode::Greater, 2.5f}}),
                     Go("idle", "top", {{"level", AnimatorConditionMode::Equals, 5.0f}}),
                     Go("run", "idle", {{"start", AnimatorConditionMode::IfNot}}),
                     Go("fast", "idle", {{"speedy", AnimatorConditionMode::Less, 1.0f}}),
                     AtEnd("fall", "idle"),
                     AtEnd("wave", "idle")};
    c.defaultState = "idle";
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Four frames make exactly 0.5 s, so clip ends and events fall on a known frame with no
    // rounding. A step such as 0.1 would make the frame counts below unreliable.
    static constexpr float kFrame = 0.125f;  // exact in binary

    AnimatorTest() {
        // Some tests compare exact numbers of log entries, so each test has to begin from fresh
        // process-wide state. The engine member is already constructed when this body runs.
        eng::ResetProcessState();
        body = &engine.CreateObject("Body");
        recorder = &body->AddComponent<Recorder>();
        animator = &body->AddComponent<Animator>(Controller());
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    std::vector<std::string>& Heard() { return recorder->heard; }

    eng::Engine engine;
    // These three only point at things made through the engine and own nothing. Once a test
    // destroys the body none of them may be used, nor Heard(), which reads through the recorder.
    eng::GameObject* body = nullptr;
    Recorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST(AnimatorHashTest, NamesHashTheSameEveryTimeAndApart) {
    EXPECT_EQ(Animator::StringToHash("Slide"), Animator::StringToHash(std::string("Slide")));
    // Names are case sensitive, so spellings that differ in one letter's case must not share an
    // id.
    EXPECT_NE(Animator::StringToHash("Slide"), Animator::StringToHash("slide"));
    EXPECT_NE(Animator::StringToHash("start"), Animator::StringToHash("Start"));
}

TEST_F(AnimatorTest, StartsInTheDefaultStateWithTheDefaultValues) {
    // No frame has run yet: the default state and values are in place as soon as the component is
    // added.
    EXPECT_TRUE(animator->IsInState("idle"));
    EXPECT_EQ(animator->GetInteger("level"), 2);
    EXPECT_FALSE(animator->GetBool("start"));
    EXPECT_TRUE(animator->HasParameter("Fall"));
    EXPECT_FALSE(animator->HasParameter("Jump"));
}

TEST_F(AnimatorTest, ConditionsOfEveryKindLeadToTheirStates) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        std::function<void(Animator&)> unset;
        const char* state;
    };
    // The float case has a gap between its limits: above 2.5 leads into fast, below 1.0 leads out,
    // and a value between them would leave either state alone. The int case must stay last: it has
    // no way back, so "level" remains 5 and would pull idle into "top" again.
    const Case cases[] = {
        {"bool", [](Animator& a) { a.SetBool("start", true); },
         [](Animator& a) { a.SetBool("start", false); }, "run"},
        {"float above", [](Animator& a) { a.SetFloat("speedy", 3.0f); },
         [](Animator& a) { a.SetFloat("speedy", 0.5f); }, "fast"},
        {"int equal", [](Animator& a) { a.SetInteger("level", 5); }, nullptr, "top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        animator->Play("idle");
        // A frame in idle before the value is set shows that nothing left over from the previous
        // case opens a transition.
        Frames(1);
        EXPECT_TRUE(animator->IsInState("idle"));
        c.set(*animator);
        Frames(1);
        EXPECT_TRUE(animator->IsInState(c.state));
        if (c.unset) {
            c.unset(*animator);
            Frames(1);
            EXPECT_TRUE(animator->IsInState("idle"));
        }
    }
}

TEST_F(AnimatorTest, IdsAndNamesReachTheSameParameter) {
    // The id is computed from the name alone, without an animator, so it can be kept in a static
    // and used with whichever controller declares that name.
    static const int kStart = Animator::StringToHash("start");
    animator->SetBool(kStart, true);
    EXPECT_TRUE(animator->GetBool("start"));
    animator->SetBool("start", false);
    EXPECT_FALSE(animator->GetBool(kStart));
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatUsesIt) {
    animator->SetTrigger("Fall");
    EXPECT_TRUE(animator->IsTriggerSet("Fall"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("fall"));
    EXPECT_FALSE(animator->IsTriggerSet("Fall"));
    // Four frames finish the fall and four more pass in idle. A trigger still set would have led
    // from idle into fall again by then.
    Frames(8);  // the fall ends, back to idle, and does not fall again
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, ATriggerWaitsUntilATransitionCanUseIt) {
    animator->SetBool("start", true);
    Frames(1);
    ASSERT_TRUE(animator->IsInState("run"));
    animator->SetTrigger("Wave");  // only idle waves
    Frames(3);
    EXPECT_TRUE(animator->IsInState("run"));
    EXPECT_TRUE(animator->IsTriggerSet("Wave"));
    animator->SetBool("start", false);
    Frames(2);  // to idle, then straight into the wave
    EXPECT_TRUE(animator->IsInState("wave"));
    EXPECT_FALSE(animator->IsTriggerSet("Wave"));

    // No frame runs between these four calls, so transitions get no chance in between. Idle would
    // go to wave in the frames that follow if the reset had left the trigger set.
    animator->Play("run");
    animator->SetTrigger("Wave");
    animator->ResetTrigger("Wave");
    animator->Play("idle");
    Frames(2);
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, AnyStateTransitionsMayRestartTheirStateWhenAllowed) {
    animator->SetTrigger("Fall");
    Frames(3);
    ASSERT_TRUE(animator->IsInState("fall"));
    // The fall is 0.25 s in by now. One more plain frame would give 0.375, so a time of 0 can only
    // come from entering the state anew.
    animator->SetTrigger("Fall");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("fall"));
    EXPECT_DOUBLE_EQ(animator->StateTime(), 0.0);  // entered again
}

TEST_F(AnimatorTest, AnExitTimeHoldsTheTransitionUntilTheClipReachesIt) {
    animator->SetTrigger("Wave");
    Frames(1);
    ASSERT_TRUE(animator->IsInState("wave"));
    Frames(3);  // 0.375 of 0.5 s
    EXPECT_TRUE(animator->IsInState("wave"));
    // This frame brings the clip to 0.5 s, its whole length, and the transition is taken in the
    // same frame.
    Frames(1);
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, AnExitTimeBelowOneOnALoopComesRoundEachLoop) {
    AnimatorController c;
    c.parameters = {{"go", AnimatorParameterType::Bool}};
    c.states = {{"spin", {.length = 1.0f, .loop = true}}, {"done", {.length = 1.0f}}};
    AnimatorTransition t = AtEnd("spin", "done", 0.5f);
    t.conditions = {{"go", AnimatorConditionMode::If}};
    c.transitions = {t};
    // This controller names no default state, so it starts in the first one listed, "spin", at
    // time 0.
    animator->SetController(c);
    Frames(5);  // past the half of the first loop
    // At 0.625 s the exit point of this loop, 0.5 s, has already gone by. A plain "at or past the
    // half" test would leave on the next frame, but the exit opens only when playback passes the
    // point again, at 1.5 s.
    animator->SetBool("go", true);
    Frames(6);  // 1.375 s: not yet at the half of the second loop
    EXPECT_TRUE(animator->IsInState("spin"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("done"));
}

TEST_F(AnimatorTest, AnEventAtTheEndOfAClipFiresBeforeTheTransitionOutOfIt) {
    animator->SetTrigger("Fall");
    // The frame that takes a transition leaves the new state at time 0, so the clip's 0.5 s are
    // the four frames after it.
    Frames(1);
    Frames(4);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"down@fall", "Getup@fall"}));
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, EventsOfALoopingClipFireOnEveryLoopFromTheStart) {
    animator->SetBool("start", true);
    Frames(1);  // into run
    Frames(8);  // two loops of 0.5 s
    // The times are 0, 0.25, 0.5, 0.75 and 1.0 s. The fifth event belongs to the start of the
    // third loop, which the last frame just reaches.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"step@run", "tick@run", "step@run", "tick@run",
                                                 "step@run"}));
}

TEST_F(AnimatorTest, EventsOfAClipThatDoesNotLoopFireOnce) {
    animator->SetController([] {
        AnimatorController c;
        c.states = {{"open", {.length = 0.5f, .events = {{0.5f, "opened"}}}}};
        return c;
    }());
    // 2.5 s is five times the clip's length, and with no transitions the animator stays in "open"
    // all along, so a repeat would show.
    Frames(20);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"opened@open"}));
}

TEST_F(AnimatorTest, EventsPassedWithinOneLongFrameAllFireInOrder) {
    animator->SetBool("start", true);
    Frames(1);
    engine.Step(0.3f);  // 0.3 s of run: step at 0 and tick at 0.25
    engine.Step(0.3f);  // to 0.6: step at 0.5
    EXPECT_EQ(Heard(), (std::vector<std::string>{"step@run", "tick@run", "step@run"}));
}

TEST_F(AnimatorTest, SpeedZeroAndTimeScaleZeroFreezeEverything) {
    for (int freezeBy = 0; freezeBy < 2; ++freezeBy) {
        SCOPED_TRACE(freezeBy == 0 ? "speed" : "time scale");
        Heard().clear();
        animator->Play("idle");
        animator->SetTrigger("Fall");
        // The stop at 0.125 s comes before the first event at 0.25 s, so anything heard while
        // frozen would be an error.
        Frames(2);  // fall, 0.125 s in
        ASSERT_TRUE(animator->IsInState("fall"));
        if (freezeBy == 0) animator->speed = 0.0f;
        if (freezeBy == 1) engine.time().SetTimeScale(0.0f);
        const double at = animator->StateTime();
        Frames(20);
        EXPECT_EQ(animator->StateTime(), at);
        EXPECT_TRUE(animator->IsInState("fall"));
        EXPECT_TRUE(Heard().empty());
        // Both are put back whichever was changed, so the second pass starts unfrozen. From 0.125
        // s, three frames reach the end at 0.5 s and the fourth passes in idle.
        animator->speed = 1.0f;
        engine.time().SetTimeScale(1.0f);
        Frames(4);
        EXPECT_TRUE(animator->IsInState("idle"));
        EXPECT_EQ(Heard(), (std::vector<std::string>{"down@fall", "Getup@fall"}));
    }
}

TEST_F(AnimatorTest, SpeedScalesPlayback) {
    animator->SetTrigger("Wave");
    Frames(1);
    animator->speed = 2.0f;
    // At normal speed two frames would reach only 0.25 s and the state would still be wave.
    Frames(2);  // 0.5 s of clip in 0.25 s
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndRefusesUnknownStates) {
    // Idle is 0.375 s in before the switch, so the time of 0 checked below shows that Play
    // restarts the clock, without waiting for a frame.
    Frames(3);
    EXPECT_TRUE(animator->Play("wave"));
    EXPECT_TRUE(animator->IsInState("wave"));
    EXPECT_EQ(animator->StateTime(), 0.0);
    EXPECT_FALSE(animator->Play("Loot Box Open"));
    EXPECT_TRUE(animator->IsInState("wave"));
    EXPECT_TRUE(Logged(eng::LogLevel::Warning, "Loot Box Open"));
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOnceAndIgnored) {
    for (int i = 0; i < 5; ++i) animator->SetBool("KeyUsed", true);
    animator->SetFloat("start", 1.0f);  // a bool, not a float
    // Five calls with one unknown name give one warning, and the call of the wrong type gives the
    // second. The count is taken before the reads below, so they cannot add to it.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 2u);
    EXPECT_FALSE(animator->GetBool("KeyUsed"));
    EXPECT_FALSE(animator->GetBool("start"));
}

TEST_F(AnimatorTest, ControllerMistakesAreReportedAndTheirTransitionsLeftOut) {
    AnimatorController c = Controller();
    // Three different mistakes, one error each: an unknown target state, an unknown parameter, and
    // a comparison that a bool does not support.
    c.transitions.push_back(Go("idle", "nowhere"));
    c.transitions.push_back(Go("idle", "run", {{"missing", AnimatorConditionMode::If}}));
    c.transitions.push_back(Go("idle", "run", {{"start", AnimatorConditionMode::Greater, 0.0f}}));
    animator->SetController(c);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 3u);
    Frames(3);
    // Had a faulty transition been kept with its bad condition ignored, idle would have gone to
    // run by now.
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(AnimatorTest, EventsReachEveryReceiverOnTheObjectOnly) {
    auto& second = body->AddComponent<Recorder>();
    // A disabled receiver still hears events; only being on another object keeps them away.
    second.SetEnabled(false);
    auto& elsewhere = engine.CreateObject("Other").AddComponent<Recorder>();
    // The first recorder throws at each event, yet the second must get both: the failure is caught
    // and logged for each receiver and does not stop delivery.
    recorder->react = [](std::string_view) { throw std::runtime_error("receiver failed"); };
    animator->SetTrigger("Fall");
    Frames(5);
    EXPECT_EQ(second.heard, (std::vector<std::string>{"down@fall", "Getup@fall"}));
    EXPECT_TRUE(elsewhere.heard.empty());
    EXPECT_TRUE(Logged(eng::LogLevel::Error, "receiver failed"));
}

TEST_F(AnimatorTest, AReceiverSwitchingStateDropsTheRestOfTheOldStatesEvents) {
    recorder->react = [this](std::string_view name) {
        if (name == "down") animator->Play("run");
    };
    animator->SetTrigger("Fall");
    Frames(1);
    // This one step covers the clip from 0 to 0.5 s, so both events are due in the same frame when
    // the first of them switches the state.
    engine.Step(0.5f);  // passes "down" and would pass "Getup"
    EXPECT_EQ(Heard(), (std::vector<std::string>{"down@fall"}));
    // "start" is false, so run's own transition to idle is open. Still being in run shows that no
    // transition follows the receiver's switch within that frame; another frame here would change
    // the result.
    EXPECT_TRUE(animator->IsInState("run"));
}

TEST_F(AnimatorTest, AReceiverMayDestroyTheAnimatedObject) {
    // The body goes away during the animators' own update, from inside event delivery, so the
    // update has to cope with losing the animator it is working on.
    recorder->react = [this](std::string_view) { engine.DestroyImmediate(*body); };
    auto& other = engine.CreateObject("Other");
    auto& otherAnimator = other.AddComponent<Animator>(Controller());
    animator->SetTrigger("Fall");
    otherAnimator.SetTrigger("Fall");
    // One frame enters the fall and four finish it. The body is destroyed at "down", two frames
    // into the clip, while the other plays to its end; it has no recorder, so its events go
    // unheard.
    Frames(5);
    EXPECT_EQ(engine.Find("Body"), nullptr);
    EXPECT_TRUE(otherAnimator.IsInState("idle"));  // the others go on
    EXPECT_EQ(eng::AnimatorSystem::Of(engine).Count(), 1u);
}

TEST_F(AnimatorTest, ADisabledOrInactiveAnimatorStandsStill) {
    animator->SetTrigger("Wave");
    animator->SetEnabled(false);
    Frames(3);
    EXPECT_TRUE(animator->IsInState("idle"));
    animator->SetEnabled(true);
    body->SetActive(false);
    Frames(3);
    EXPECT_TRUE(animator->IsInState("idle"));
    body->SetActive(true);
    // The trigger was set before the animator was disabled. That one frame is enough for the wave
    // shows that the parameters survive both kinds of standstill.
    Frames(1);
    EXPECT_TRUE(animator->IsInState("wave"));
}

TEST_F(AnimatorTest, AnimatorsMoveAfterTheFramesTweens) {
    // The call is due at 0.1 s, inside the first frame of 0.125 s. If animators moved before
    // tweens, the trigger would come too late for that frame and the state would still be idle.
    eng::Tweens(engine).DelayedCall(0.1f, [this] { animator->SetTrigger("Fall"); });
    Frames(1);
    EXPECT_TRUE(animator->IsInState("fall"));
}

TEST_F(AnimatorTest, AClipChannelDrivesATransformUntilTheSpeedStopsIt) {
    auto& needle = body->AddChild("Needle");
    AnimatorController c;
    c.states = {{"swing",
                 {.length = 1.0f,
                  .loop = true,
                  .channels = {{"Needle",
                                eng::ClipProperty::LocalPositionX,
                                {{0.0f, -100.0f}, {0.5f, 100.0f}, {1.0f, -100.0f}}}}}}};
    animator->SetController(c);
    // The first pose is applied as the controller is set, before a frame runs, so the child has to
    // exist by then.
    EXPECT_FLOAT_EQ(needle.transform().LocalPosition().x, -100.0f);
    // 0.25 s is midway between the keys at 0 and 0.5 s, so the straight line from -100 to 100
    // gives 0. The frames below reach 1.25 s, which wraps to the same point.
    Frames(2);
    EXPECT_FLOAT_EQ(needle.transform().LocalPosition().x, 0.0f);
    Frames(8);  // a whole loop later
    EXPECT_FLOAT_EQ(needle.transform().LocalPosition().x, 0.0f);
    // Now at 0.375 s of the loop, three quarters of the way up: -100 + 0.75 * 200 = 50. Speed zero
    // holds the needle there instead of returning it to its first pose.
    Frames(1);
    animator->speed = 0.0f;
    Frames(5);
    EXPECT_FLOAT_EQ(needle.transform().LocalPosition().x, 50.0f);
}

}  // namespace
