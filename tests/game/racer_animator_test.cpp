// The racer body's controller through the real frame loop: the poses the racer code asks for
// and the events the body's event script forwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/racer_animator.h"
#include "engine/anim/animator.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

// Runs the racer's animator controller on a single object in a bare engine, without the game
// scene. The tests set bools and triggers as the racer code would, step the engine by a length of
// time and read the state reached. EventLog sits on the same object, notes each animation event
// and, when flying is set, answers StayFly by turning Slide on, which feeds back into the
// controller. The bools in force when a one-shot pose ends decide which state follows it.
class EventLog : public eng::Component, public eng::AnimationEventReceiver {
    ENG_COMPONENT(EventLog)
public:
    void OnAnimationEvent(std::string_view name) override {
        const auto* a = GetComponent<eng::Animator>();
        // The state is stored with the event name, so Getup@fall also proves that the event fired
        // before the fall state was left.
        heard.push_back(std::string(name) + "@" + std::string(a->CurrentStateName()));
        // As the racer's StayFly does while no platform is under it.
        if (name == "StayFly" && flying) GetComponent<eng::Animator>()->SetBool("Slide", true);
    }
    std::vector<std::string> heard;
    bool flying = false;
};

class RacerAnimatorTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.05f;
    RacerAnimatorTest() {
        eng::ResetProcessState();
        auto& body = engine.CreateObject("Body");
        events = &body.AddComponent<EventLog>();
        animator = &body.AddComponent<eng::Animator>(content::RacerAnimatorController());
    }
    // Half a frame is added before the cast because the division can land just under a whole
    // number: 1.1 / 0.05 must give 22 frames, not 21.
    void Seconds(float s) { engine.RunFrames(static_cast<int>(s / kFrame + 0.5f), kFrame); }

    eng::Engine engine;
    // The Body object owns both components, so these plain pointers are good for as long as the
    // engine lives.
    EventLog* events = nullptr;
    eng::Animator* animator = nullptr;
};

TEST_F(RacerAnimatorTest, RunsSlidesAndStandsOnItsBools) {
    EXPECT_TRUE(animator->IsInState("idle"));
    animator->SetBool("start", true);
    Seconds(0.1f);
    EXPECT_TRUE(animator->IsInState("run"));
    animator->SetBool("Slide", true);
    Seconds(0.1f);
    EXPECT_TRUE(animator->IsInState("slide"));
    animator->SetBool("Slide", false);
    Seconds(0.05f);
    EXPECT_TRUE(animator->IsInState("run"));  // straight back to running, no idle between
    animator->SetBool("start", false);
    Seconds(0.1f);
    EXPECT_TRUE(animator->IsInState("idle"));
}

TEST_F(RacerAnimatorTest, AFallEndsWithGetupThenRunsOnIfStarted) {
    animator->SetBool("start", true);
    Seconds(0.1f);
    animator->SetTrigger("Fall");
    Seconds(0.05f);
    EXPECT_TRUE(animator->IsInState("fall"));
    Seconds(1.1f);
    EXPECT_TRUE(animator->IsInState("fall"));
    // The fall is still held 1.15 s after the trigger and is over by 1.25 s, so its length is
    // pinned between the two.
    Seconds(0.1f);
    EXPECT_EQ(events->heard, (std::vector<std::string>{"Getup@fall"}));
    EXPECT_TRUE(animator->IsInState("run"));
}

TEST_F(RacerAnimatorTest, ASomersaultInTheAirEndsInTheFlyingPose) {
    events->flying = true;
    // StayFly arrives during the somersault and makes EventLog set Slide, so the pose leads into
    // slide although start was never set.
    animator->SetTrigger("Salto");
    Seconds(1.0f);
    EXPECT_TRUE(animator->IsInState("slide"));
    EXPECT_EQ(events->heard.front(), "StayFly@somersault");
}

TEST_F(RacerAnimatorTest, SurfLowersTheBodyOnceAndEndsWhenTheRacerWalksOff) {
    animator->SetTrigger("Surf");
    Seconds(2.0f);
    EXPECT_TRUE(animator->IsInState("surf"));
    // One entry after two seconds shows that the event does not repeat while the pose is held.
    EXPECT_EQ(events->heard, (std::vector<std::string>{"HauteruChange@surf"}));
    animator->SetBool("start", true);
    Seconds(0.1f);
    EXPECT_TRUE(animator->IsInState("run"));
}

TEST_F(RacerAnimatorTest, FinishPosesHoldWhateverTheBools) {
    for (const char* trigger : {"Dance", "Couche"}) {
        SCOPED_TRACE(trigger);
        // Play forces the state back to run, since a finish pose ignores the bools and the second
        // trigger would otherwise start from the first pose.
        animator->Play("run");
        animator->SetTrigger(trigger);
        Seconds(0.1f);
        const std::string pose(animator->CurrentStateName());
        animator->SetBool("start", true);
        animator->SetBool("Slide", true);
        Seconds(3.0f);
        EXPECT_EQ(animator->CurrentStateName(), pose);
        // The same animator serves both triggers, so the bools are cleared before the next round.
        animator->SetBool("start", false);
        animator->SetBool("Slide", false);
    }
}

TEST_F(RacerAnimatorTest, VictoryIsAShortCheerWhileRunning) {
    animator->SetBool("start", true);
    Seconds(0.1f);
    animator->SetTrigger("Victory");
    Seconds(0.1f);
    EXPECT_TRUE(animator->IsInState("victory"));
    // The cheer is over within 1.1 s of its trigger, and start is still set, so the racer goes
    // back to running.
    Seconds(1.0f);
    EXPECT_TRUE(animator->IsInState("run"));
}

}  // namespace
