// Timed routines: where they resume, what freezes them, and what stops them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"

namespace {

// Routines are member coroutines that leave a mark at each point they reach, so marks shows how
// far they got and in what order.
class Runner : public eng::Component {
    ENG_COMPONENT(Runner)
public:
    std::vector<std::string> marks;
    void Update() override { ++updates; }
    int updates = 0;

    // Calling this only makes the routine. The body, with its first mark, runs when StartRoutine
    // takes it.
    eng::Routine Seconds(double s) {
        marks.push_back("begin");
        co_await eng::WaitSeconds{s};
        marks.push_back("after");
    }
    // The digits are frames counted from the start: one frame to f1, then three more to f4.
    eng::Routine Frames() {
        marks.push_back("f0");
        co_await eng::NextFrame{};
        marks.push_back("f1");
        co_await eng::WaitFrames{3};
        marks.push_back("f4");
    }
    // Both the parameter and the lambda hold a reference, so the caller's bool must live as long
    // as the routine can still be polled.
    eng::Routine UntilFlag(const bool& flag) {
        co_await eng::Until{[&flag] { return flag; }};
        marks.push_back("flag");
    }
    eng::Routine Ends() {
        co_await eng::EndOfFrame{};
        // The number of updates so far shows whether this came before or after Update in the same
        // frame.
        marks.push_back(std::string("eof:") + std::to_string(updates));
    }
    eng::Routine Throws() {
        co_await eng::NextFrame{};
        throw std::runtime_error("routine broke");
    }
    eng::Routine Real(double s) {
        co_await eng::WaitRealSeconds{s};
        marks.push_back("real");
    }
    eng::Routine StopsItself() {
        marks.push_back("self");
        // Stops the routine that is running right now. It carries on to its next wait and is not
        // resumed from there, so the last mark must not appear.
        StopAllRoutines();
        co_await eng::NextFrame{};
        marks.push_back("never");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    eng::Engine engine;
    // Must stay below engine, since members are initialised in order and this one uses the engine.
    // It also exists before SetUp resets the process state.
    Runner& r = engine.CreateObject("Runner").AddComponent<Runner>();
    static constexpr float kFrame = 0.1f;
};

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceAndResumesInScaledSeconds) {
    r.StartRoutine(r.Seconds(0.25));
    EXPECT_EQ(r.marks, std::vector<std::string>{"begin"});
    // Two frames give 0.2 s, short of 0.25; the third makes 0.3 and the routine resumes.
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(r.marks.size(), 1u);
    engine.Step(kFrame);
    EXPECT_EQ(r.marks.back(), "after");
}

TEST_F(RoutineTest, TimeScaleZeroFreezesSecondsButNotFramesOrCallbacks) {
    r.StartRoutine(r.Seconds(0.15));
    r.StartRoutine(r.Frames());
    engine.time().SetTimeScale(0.0f);
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(r.updates, 10);
    // Ten frames passed but no scaled time, so the frame waits finished while "after" is still
    // missing. At scale 1, two frames give 0.2 s, enough for 0.15.
    EXPECT_EQ(r.marks, (std::vector<std::string>{"begin", "f0", "f1", "f4"}));
    engine.time().SetTimeScale(1.0f);
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(r.marks.back(), "after");
}

TEST_F(RoutineTest, FrameWaitsCountFramesAfterTheOneTheyWereMadeIn) {
    r.StartRoutine(r.Frames());
    engine.Step(kFrame);
    EXPECT_EQ(r.marks.back(), "f1");
    // The three-frame wait was made in frame 1, so it ends in frame 4; frames 2 and 3 must change
    // nothing.
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(r.marks.back(), "f1");
    engine.Step(kFrame);
    EXPECT_EQ(r.marks.back(), "f4");
}

TEST_F(RoutineTest, UntilEndOfFrameAndRealSeconds) {
    bool flag = false;
    r.StartRoutine(r.UntilFlag(flag));
    r.StartRoutine(r.Ends());
    r.StartRoutine(r.Real(0.15));
    engine.time().SetTimeScale(0.0f);
    engine.Step(kFrame);
    EXPECT_EQ(r.marks, std::vector<std::string>{"eof:1"});  // after this frame's Update
    flag = true;
    engine.RunFrames(2, kFrame);
    // The scale is still zero, yet "real" has arrived: one frame gave 0.1 s, short of 0.15, and
    // real seconds ignore the scale.
    EXPECT_EQ(r.marks, (std::vector<std::string>{"eof:1", "flag", "real"}));
}

TEST_F(RoutineTest, StopOneStopAllAndStoppingItself) {
    auto a = r.StartRoutine(r.Seconds(0.1));
    r.StartRoutine(r.Frames());
    EXPECT_TRUE(engine.routines().IsRunning(a));
    r.StopRoutine(a);
    EXPECT_FALSE(engine.routines().IsRunning(a));
    r.StopAllRoutines();
    // Half a second, well past both waits, so a routine that was still alive would have left
    // another mark.
    engine.RunFrames(5, kFrame);
    EXPECT_EQ(r.marks, (std::vector<std::string>{"begin", "f0"}));
    r.StartRoutine(r.StopsItself());
    engine.RunFrames(2, kFrame);
    EXPECT_EQ(r.marks.back(), "self");
    // A routine that stopped itself must also leave the scheduler, not just stay suspended.
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationDestroyAndSceneUnloadEndRoutines) {
    r.StartRoutine(r.Frames());
    r.gameObject().SetActive(false);
    // Showing the object again does not revive the routine: after five frames, f0 is still the
    // only mark.
    r.gameObject().SetActive(true);
    engine.RunFrames(5, kFrame);
    EXPECT_EQ(r.marks, std::vector<std::string>{"f0"});

    engine.RegisterScene(1, "S",
                         [](eng::Engine& e) { e.CreateObject("R").AddComponent<Runner>(); });
    engine.LoadSceneNow(1);
    // The scene's own Runner is looked up because r was never marked to survive a load.
    auto* inScene = engine.FindObjectOfType<Runner>();
    ASSERT_NE(inScene, nullptr);
    inScene->StartRoutine(inScene->Seconds(1));
    EXPECT_EQ(engine.routines().Count(), 1u);
    // No frame has run, so the one-second wait cannot have finished; the count drops because its
    // owner was unloaded.
    engine.LoadSceneNow(1);
    EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
    r.StartRoutine(r.Throws());
    r.StartRoutine(r.Seconds(0.15));
    // The first routine throws in frame 1, and the second needs 0.15 s, so it resumes only after
    // that failure.
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(r.marks.back(), "after");
    EXPECT_TRUE(eng::Log::Contains("Exception in a routine of Runner on 'Runner': routine broke",
                                   eng::LogLevel::Error));
}

TEST_F(RoutineTest, InactiveObjectStartsNoRoutine) {
    r.gameObject().SetActive(false);
    // The refusal comes back as an empty handle, and since the body never starts, not even f0 is
    // marked.
    EXPECT_FALSE(r.StartRoutine(r.Frames()));
    EXPECT_TRUE(r.marks.empty());
}

}  // namespace
