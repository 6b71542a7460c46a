// The runner model and what moves it: each animator state's pose, the run cycle against speed
// and size, the hat on the head at every size, the body on the slide's floor at every size,
// the landing squash, and the camera's shake on a knock.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/assets.h"
#include "content/camera_rig.h"
#include "content/racer_animator.h"
#include "content/racer_model.h"
#include "content/track_prefabs.h"
#include "engine/anim/animator.h"
#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/camera/CamFollow.h"
#include "game/flow/GameManager.h"
#include "game/racers/PlayerJoystickController.h"
#include "game/racers/PlayerMovement.h"
#include "game/racers/RunnerPose.h"
#include "game/rings/PlayerColor.h"
#include "game/rings/TorusScript.h"
#include "game/track/SlidingScript.h"
#include "track_fixture.h"

// FloorUnder below finds a slide's floor by subtracting kRailHang from the spline, while the
// slides are built with kSlideRideHeight. If the two drifted apart, racers would float over the
// floor or sink into it, so a mismatch stops the build.
static_assert(content::kSlideRideHeight == PlayerMovement::kRailHang,
              "the racer hangs under the slides' spline by what the slides are built with");

namespace {

// The step for the bare-engine tests. Seconds() turns a time into a whole number of these steps,
// so 0.5 s is 15 frames.
constexpr float kFrame = 1.0f / 30.0f;

// Searches depth first and tests the starting transform before its children. The first match wins,
// and null means that no part has the name.
eng::Transform* PartOf(eng::Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return &t;
    for (eng::Transform* child : t.Children()) {
        if (eng::Transform* found = PartOf(*child, name)) return found;
    }
    return nullptr;
}

// The lowest point of the meshes shown under `t`, in world space: every vertex counts.
glm::vec3 LowestPoint(eng::Transform& t) {
    // Starts at the largest float so that the first vertex replaces it. With no mesh under the
    // transform, that value is returned as it is.
    glm::vec3 lowest(std::numeric_limits<float>::max());
    for (auto* r : t.gameObject().GetComponentsInChildren<eng::MeshRenderer>()) {
        const auto* filter = r->GetComponent<eng::MeshFilter>();
        if (!filter || !filter->mesh) continue;
        const glm::mat4 m = r->transform().LocalToWorld();
        for (const glm::vec3& p : filter->mesh->positions) {
            const glm::vec3 w(m * glm::vec4(p, 1.0f));
            // The whole point is kept and not just its height, because FloorUnder needs its z to
            // find the floor beneath it.
            if (w.y < lowest.y) lowest = w;
        }
    }
    return lowest;
}

// The height of a slide's floor at the point's z: the slides run along z, their floor
// kRailHang under their spline.
float FloorUnder(const eng::Spline& spline, const glm::vec3& point) {
    // The curve is walked as 400 straight pieces, which is fine enough for the 0.01 tolerance used
    // on the slide.
    constexpr int kSteps = 400;
    glm::vec3 a = spline.Evaluate(0.0).position;
    for (int i = 1; i <= kSteps; ++i) {
        const glm::vec3 b = spline.Evaluate(static_cast<double>(i) / kSteps).position;
        // The product is zero or negative when the point's z lies between the two samples,
        // whichever way the slide runs. For z = 5 between 4.9 and 5.1 it is 0.1 x -0.1. Samples
        // with equal z are passed over because the next line divides by their difference.
        if ((point.z - a.z) * (point.z - b.z) <= 0.0f && a.z != b.z) {
            // Interpolates the spline's height at the point. Halfway between heights 2 and 1 gives
            // 1.5, less kRailHang.
            return glm::mix(a.y, b.y, (point.z - a.z) / (b.z - a.z)) - PlayerMovement::kRailHang;
        }
        a = b;
    }
    // With the floor this far down, a check that the body is not below it holds for any point.
    return -std::numeric_limits<float>::max();  // beyond the slide's ends
}

// A racer's body on a bare root that carries only a rigid body (no gravity), driven by its
// animator as the racer code drives it.
struct Runner {
    eng::GameObject* root = nullptr;
    eng::Animator* animator = nullptr;
    RunnerPose* pose = nullptr;
    eng::Rigidbody* rb = nullptr;

    eng::Transform& Part(std::string_view name) const {
        eng::Transform* t = PartOf(root->transform(), name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
    // A part's place in the racer's own frame, in body units (the feet at 0, +z ahead).
    glm::vec3 Local(std::string_view name) const {
        // The inverse transform divides out the racer's scale, so one threshold fits every size.
        // At scale 0.6, a part 0.3 above the root in the world reads 0.5 here.
        return root->transform().InverseTransformPoint(Part(name).Position());
    }
    // Gives 1 when standing, 0 when horizontal and -1 when upside down.
    float Upright() const { return Part("BodyMesh").Up().y; }
    float FeetApart() const { return std::abs(Local("LowerLegL").z - Local("LowerLegR").z); }
    // Measures the lower of the two arms, so a positive result means that both are above the part.
    // Arms at 1.3 and 1.5 over a part at 1.2 give 0.1.
    float HandsAbove(std::string_view part) const {
        const float y = Local(part).y;
        return std::min(Local("LowerArmL").y, Local("LowerArmR").y) - y;
    }
};

// Runs racers on an engine with no game scene. Make builds one, Enter sets the animator parameter
// for a state, and Seconds lets the frames pass before the test reads joints and parts. Several
// racers can live in one test, since Make places them apart.
class PoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        content::SetUpEngine(engine);
    }
    Runner Make(float scale = 0.6f) {
        Runner r;
        r.root = &engine.CreateObject("Racer" + std::to_string(count_++));
        // The counter has already been raised by the name above, so the first racer stands at x =
        // 6, the second at 12, and they do not overlap.
        r.root->transform().SetPosition({6.0f * static_cast<float>(count_), 0.0f, 0.0f});
        r.root->transform().SetLocalScale(glm::vec3(scale));
        r.rb = &r.root->AddComponent<eng::Rigidbody>();
        // There is no ground under these racers, so gravity would carry them off during a clip.
        r.rb->SetUseGravity(false);
        auto& body = r.root->AddChild("Body");
        r.animator = &body.AddComponent<eng::Animator>(content::RacerAnimatorController());
        auto& colour = body.AddComponent<PlayerColor>();
        const auto& assets = content::SharedAssets();
        content::DressRacerBody(
            body, colour,
            {.body = assets.botBody, .head = assets.botBody, .hat = assets.hat, .ownCopy = true});
        // Looked up after the dressing, because Make does not add a RunnerPose itself.
        r.pose = body.GetComponent<RunnerPose>();
        // One frame runs before the racer is handed over, so its components have had an update by
        // the time a test touches them.
        engine.Step(kFrame);
        return r;
    }
    void Seconds(float s) { engine.RunFrames(static_cast<int>(std::lround(s / kFrame)), kFrame); }

    // How the racer code puts the body in each state.
    static void Enter(eng::Animator& a, std::string_view state) {
        // Run and slide are held by flags that stay set, while the other states are entered by
        // one-shot triggers. "idle" matches no line and leaves the animator in its starting state.
        if (state == "run") a.SetBool("start", true);
        if (state == "slide") a.SetBool("Slide", true);
        if (state == "somersault") a.SetTrigger("Salto");
        if (state == "surf") a.SetTrigger("Surf");
        if (state == "fall") a.SetTrigger("Fall");
        if (state == "lying") a.SetTrigger("Couche");
        if (state == "dance") a.SetTrigger("Dance");
        if (state == "victory") a.SetTrigger("Victory");
    }

    eng::Engine engine;

private:
    int count_ = 0;
};

// Each state, at a telling moment of its clip, shows what it means; `window` seconds of frames
// after that moment give the pose its chance (a run's legs cross twice a cycle).
TEST_F(PoseTest, EachStateShowsItsOwnPose) {
    // `seconds` is when the pose is first judged and `window` is how much longer it may take to
    // show. A window of 0 means the pose must hold at that exact moment.
    struct Case {
        const char* state;
        float seconds, window;
        const char* shows;
        std::function<bool(const Runner&)> holds;
    };
    const Case cases[] = {
        {"idle", 0.5f, 0.0f, "upright, feet together",
         [](const Runner& r) { return r.Upright() > 0.95f && r.FeetApart() < 0.05f; }},
        {"run", 0.5f, 0.8f, "legs apart", [](const Runner& r) { return r.FeetApart() > 0.35f; }},
        {"slide", 0.5f, 0.0f, "seated low, legs ahead",
         [](const Runner& r) {
             return r.Local("HipL").y < 0.25f && r.Local("LowerLegL").z > r.Local("HipL").z + 0.3f;
         }},
        {"somersault", 0.4f, 0.0f, "upside down mid-flip",
         [](const Runner& r) { return r.Upright() < -0.5f; }},
        {"surf", 0.4f, 0.0f, "side-on, arms out",
         [](const Runner& r) {
             const float facing =
                 std::abs(glm::dot(r.Part("BodyMesh").Forward(), r.root->transform().Forward()));
             return facing < 0.6f && r.HandsAbove("ShoulderL") > -0.2f;
         }},
        {"fall", 0.6f, 0.0f, "on its back",
         [](const Runner& r) { return r.Part("BodyMesh").Forward().y > 0.7f; }},
        {"lying", 0.5f, 0.0f, "body horizontal",
         [](const Runner& r) {
             return std::abs(r.Upright()) < 0.15f &&
                    std::abs(r.Local("HeadMesh").y - r.Local("LowerLegR").y) < 0.4f;
         }},
        {"dance", 0.5f, 0.0f, "upright, hands above the shoulders",
         [](const Runner& r) { return r.Upright() > 0.8f && r.HandsAbove("ShoulderL") > 0.1f; }},
        {"victory", 0.45f, 0.0f, "arms up over the head",
         [](const Runner& r) { return r.HandsAbove("HeadMesh") > 0.1f; }},
    };
    std::vector<std::array<glm::quat, RunnerPose::kJointCount + 1>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Runner r = Make();
        Enter(*r.animator, c.state);
        // The run cycle follows the body's speed, so without this the legs would only jog on the
        // spot.
        if (std::string_view(c.state) == "run") r.rb->SetVelocity({0.0f, 0.0f, 6.0f});
        Seconds(c.seconds);
        // Stops here if the animator did not reach the state, since judging the pose of another
        // state would only mislead.
        ASSERT_EQ(r.animator->CurrentStateName(), c.state);
        EXPECT_EQ(RunnerPose::NameOf(r.pose->pose()), c.state);
        bool held = c.holds(r);
        // Steps one frame at a time and stops as soon as the pose is seen. For the run that is
        // about 24 more frames, enough to get past a moment when the legs are crossing.
        for (int f = 0; !held && f < static_cast<int>(c.window / kFrame); ++f) {
            Seconds(kFrame);
            held = c.holds(r);
        }
        EXPECT_TRUE(held) << c.shows;
        // The whole pose, to tell the states apart.
        std::array<glm::quat, RunnerPose::kJointCount + 1> q{};
        for (int j = 0; j < RunnerPose::kJointCount; ++j)
            q[j] = r.pose->joints[static_cast<std::size_t>(j)]->LocalRotation();
        // The rig's own turn takes the extra last slot. It separates states that bend the joints
        // alike but turn the whole body differently.
        q.back() = r.pose->rig->LocalRotation();
        seen.push_back(q);
    }
    // Compares each pair once: nine states make 36 pairs.
    for (std::size_t a = 0; a < seen.size(); ++a) {
        for (std::size_t b = a + 1; b < seen.size(); ++b) {
            float apart = 0.0f;
            for (std::size_t j = 0; j < seen[a].size(); ++j) {
                // A quaternion and its negative are the same rotation, hence the absolute value.
                // The cap at 1 keeps rounding from pushing acos out of its range, which would give
                // NaN.
                const float d = std::min(1.0f, std::abs(glm::dot(seen[a][j], seen[b][j])));
                // The dot product is the cosine of half the angle, so 0.966 means about 30
                // degrees. The angles add up over the joints and the rig, so many small
                // differences can tell two states apart as well as one large one.
                apart += glm::degrees(2.0f * std::acos(d));
            }
            EXPECT_GT(apart, 30.0f) << cases[a].state << " looks like " << cases[b].state;
        }
    }
}

// Cycles counted from the legs themselves: the feet change places twice a cycle.
TEST_F(PoseTest, TheRunCycleQuickensWithSpeedAndSlowsWithSize) {
    struct Case {
        float speed, scale;
    };
    // The order matters, because the checks at the end use indices. The first four raise the speed
    // at one size, and the last repeats the third's speed at twice its size.
    const Case cases[] = {{0.0f, 0.6f}, {3.0f, 0.6f}, {6.0f, 0.6f}, {12.0f, 0.6f}, {6.0f, 1.2f}};
    std::vector<float> rates;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Runner r = Make(c.scale);
        Enter(*r.animator, "run");
        // Gives the racer time to get into its run before the counting starts.
        Seconds(0.5f);
        int swaps = 0;
        float last = 0.0f;
        constexpr float kSeconds = 4.0f;
        for (int f = 0; f < static_cast<int>(kSeconds / kFrame); ++f) {
            // Set again before every step, so the speed under test holds for the whole count.
            r.rb->SetVelocity({0.0f, 0.0f, c.speed});
            engine.Step(kFrame);
            const float d = r.Local("LowerLegL").z - r.Local("LowerLegR").z;
            // The sign of the gap tells which foot is ahead, so a negative product means they have
            // just changed places. On the first frame `last` is 0 and nothing is counted.
            if (d * last < 0.0f) ++swaps;
            // An exact zero is not remembered. For gaps of 0.1, 0 and -0.1 the last sign kept is
            // positive, so the crossing still counts once.
            if (d != 0.0f) last = d;
        }
        // Two swaps make a cycle, so 20 swaps in 4 seconds give 2.5 cycles a second.
        const float measured = static_cast<float>(swaps) / 2.0f / kSeconds;
        // One swap more or less shifts the measured rate by 0.125, so the margin allows for two
        // swaps lost at the ends of the count.
        EXPECT_NEAR(measured, r.pose->runRate(), 0.3f);
        EXPECT_FLOAT_EQ(r.pose->runRate(), r.pose->RunRate(c.speed, c.scale));
        rates.push_back(measured);
    }
    EXPECT_NEAR(rates[0], RunnerPose::kMinRunRate, 0.3f);  // jogging on the spot
    EXPECT_LT(rates[0], rates[1]);
    EXPECT_LT(rates[1], rates[2]);
    EXPECT_LT(rates[2], rates[3]);
    EXPECT_NEAR(rates[3], RunnerPose::kMaxRunRate, 0.3f);  // no faster than the eye can follow
    EXPECT_LT(rates[4], rates[2]);                         // a bigger racer strides longer
}

TEST_F(PoseTest, TheHatSitsOnTheHeadAtEverySizeInEveryPose) {
    for (const float scale : {0.6f, 1.0f, 1.5f, 2.0f}) {
        for (const char* state : {"idle", "victory", "somersault", "lying"}) {
            SCOPED_TRACE(std::string(state) + " at " + std::to_string(scale));
            Runner r = Make(scale);
            Enter(*r.animator, state);
            Seconds(0.4f);
            const eng::Transform& head = r.Part("HeadMesh");
            const glm::vec3 d = r.Part("HatHolder").Position() - head.Position();
            // The gap between head and hat grows with the racer: 0.18 at scale 0.6 and 0.60 at
            // scale 2.
            EXPECT_NEAR(glm::length(d), 0.30f * scale, 1e-3f);
            // The direction is compared with the head's own up and not the world's, so it also
            // holds upside down and lying. A dot product of 0.999 allows about 2.5 degrees.
            EXPECT_GT(glm::dot(glm::normalize(d), head.Up()), 0.999f);
        }
    }
}

TEST_F(PoseTest, ASquashSpringsBackToTheBodysShape) {
    Runner r = Make();
    r.pose->Squash(0.2f);
    Seconds(kFrame);
    // The body gets wider as it gets flatter, so both axes are checked while the squash is still
    // fresh.
    EXPECT_LT(r.pose->rig->LocalScale().y, 0.9f);
    EXPECT_GT(r.pose->rig->LocalScale().x, 1.04f);
    // Together with the frame already run, this passes the end of the squash.
    Seconds(RunnerPose::kSquashSeconds);
    EXPECT_FALSE(r.pose->Squashing());
    // An exact comparison: the spring must end on the plain scale, without a small remainder left
    // behind.
    EXPECT_EQ(r.pose->rig->LocalScale(), glm::vec3(1.0f));
}

// A pose that holds still is not written again every frame, yet a joint or the rig moved by
// anything else in the meantime is put back by the next frame, exactly as it was.
TEST_F(PoseTest, AJointMovedByHandIsPutBackByTheNextFrame) {
    Runner r = Make();
    // The pose is held directly and no animator trigger is set, so the values below come from the
    // Dance pose alone.
    r.pose->Hold(RunnerPose::Pose::Dance, 0.3f);
    Seconds(1.0f);  // past the cross-fade
    eng::Transform& elbow = *r.pose->joints[RunnerPose::ElbowL];
    eng::Transform& spine = *r.pose->joints[RunnerPose::Spine];
    const glm::quat elbowHeld = elbow.LocalRotation();
    const glm::quat spineHeld = spine.LocalRotation();
    const glm::vec3 rigHeld = r.pose->rig->LocalPosition();
    // An undisturbed frame comes first, to show that the held joint does not drift by itself.
    engine.Step(kFrame);
    EXPECT_EQ(elbow.LocalRotation(), elbowHeld);
    // The joints are turned through two different setters, and the rig is both moved and scaled,
    // so each kind of change has to be noticed.
    elbow.SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    spine.SetLocalEulerAngles({10.0f, 20.0f, 30.0f});
    r.pose->rig->SetLocalPosition({0.0f, 5.0f, 0.0f});
    r.pose->rig->SetLocalScale(glm::vec3(2.0f));
    engine.Step(kFrame);
    EXPECT_EQ(elbow.LocalRotation(), elbowHeld);
    EXPECT_EQ(spine.LocalRotation(), spineHeld);
    EXPECT_EQ(r.pose->rig->LocalPosition(), rigHeld);
    EXPECT_EQ(r.pose->rig->LocalScale(), glm::vec3(1.0f));
    // The turns it writes are the engine's reading of the angles.
    EXPECT_EQ(elbow.LocalRotation(), glm::normalize(eng::QuatFromEuler({-45.0f, 0.0f, 0.0f})));
}

// The game's own racers, on the playground and on a slide built by the course's builder.
class RacerFeelTest : public TrackRaceTest {};

TEST_F(RacerFeelTest, AHardLandingSquashesThePlayerAndASmallStepDoesNot) {
    struct Case {
        float drop;
        bool squashes;
    } cases[] = {{0.3f, false}, {6.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        PlayerMovement& pm = Movement(Player());
        auto* pose = pm.child->gameObject().GetComponent<RunnerPose>();
        ASSERT_NE(pose, nullptr);
        Frames(20);
        // `reset` is false while the player has ground under it, so the same flag confirms the
        // landing after the drop.
        ASSERT_FALSE(pm.reset);  // standing on the start platform
        // Falling free, as when knocked off: steering holds the player's vertical speed.
        auto* steering = Player().GetComponent<PlayerJoystickController>();
        steering->SetEnabled(false);
        const glm::vec3 at = Player().transform().Position();
        Player().transform().SetPosition(at + glm::vec3(0.0f, c.drop, 0.0f));
        // The squash springs back before the 60 frames are over, so the smallest height seen on
        // the way is kept instead of the final one.
        float flattest = 1.0f;
        for (int f = 0; f < 60; ++f) {
            Frames(1);
            flattest = std::min(flattest, pose->rig->LocalScale().y);
        }
        EXPECT_FALSE(pm.reset);  // landed
        // Compares two truth values, so the small step fails the test if it squashes and the high
        // drop fails it if it does not.
        EXPECT_EQ(flattest < 0.95f, c.squashes) << flattest;
        EXPECT_EQ(pose->rig->LocalScale(), glm::vec3(1.0f));
        // Both cases use the same player, so steering is given back before the next one begins.
        steering->SetEnabled(true);
        pm.Safe(false);
    }
}

TEST_F(RacerFeelTest, ABigRacerSitsOnTheSlidesFloorAndASmallOneHangsAsBefore) {
    // The sizes fall on both sides of the limits used below: 0.8 is under 0.88 and hangs, while
    // 1.4 and 2.15 are over 1 and must sit on the floor.
    for (const float scale : {0.8f, 1.4f, 2.15f}) {
        SCOPED_TRACE(scale);
        // Each size gets a fresh race, so the slide and the ride of the previous one are gone.
        BootRace();
        SlidingScript& slide =
            Place("Slide", content::BuildSlide, content::SlideLayout{}, {kX, 0.0f, 0.0f});
        Frames(1);
        PlayerMovement& pm = Movement(Player());
        Player().transform().SetLocalScale(glm::vec3(scale));
        // The jumper's collision is handed straight to the racer, so the test does not have to
        // steer it there.
        pm.ProcessCollision(*slide.jumper, true, false);
        ASSERT_TRUE(pm.jump);
        // The jump lands on the ramp, where the ride begins.
        ASSERT_TRUE(RunUntil([&] { return pm.sliding; }, 45));
        for (int f = 0; f < 12 && pm.sliding; ++f) {
            Frames(1);
            const glm::vec3 lowest = LowestPoint(*pm.child);
            const float floor = FloorUnder(*slide.spline, lowest);
            EXPECT_GE(lowest.y, floor - 0.01f) << "frame " << f;
            // The gap allowed above the floor grows with the body: 0.14 at scale 1.4 and 0.215 at
            // 2.15.
            if (scale > 1.0f) {
                EXPECT_LT(lowest.y, floor + 0.1f * scale) << "frame " << f;  // seated on it
            }
            // Small enough to hang as it always has, above the floor.
            if (pm.sliding && scale < 0.88f) {
                EXPECT_FLOAT_EQ(pm.child->LocalPosition().y, -1.359f);
            }
        }
    }
}

TEST_F(RacerFeelTest, AKnockThePlayerIsInShakesTheCamera) {
    auto* cam = engine.FindWithTag("MainCamera")->GetComponent<CamFollow>();
    ASSERT_NE(cam, nullptr);
    struct Case {
        const char* knocked;
        const char* by;
        bool shakes;
    } cases[] = {
        {"Player", "Ennemy", true}, {"Ennemy", "Player", true}, {"Ennemy", "Ennemy1", false}};
    // The player counts on either side of the knock, as the one hit or the one hitting. A knock
    // between two bots must leave the camera still.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.knocked) + " by " + c.by);
        auto& knocked = *engine.FindWithTag(c.knocked);
        auto& by = *engine.FindWithTag(c.by);
        PlayerMovement& pm = Movement(knocked);
        pm.Safe(false);
        // The racer to be knocked is made smaller than the one it meets, 0.8 against 1.4.
        knocked.transform().SetLocalScale(glm::vec3(0.8f));
        by.transform().SetLocalScale(glm::vec3(1.4f));
        pm.ProcessCollision(by, true, false);
        // Makes sure that the hit registered. Otherwise the case without a shake would pass for
        // the wrong reason.
        ASSERT_TRUE(pm.touched);
        Frames(1);
        EXPECT_EQ(glm::length(cam->ShakeOffset()) > 0.0f, c.shakes);
        // The cast drops any part of a frame, so one more is added to get past the end of the
        // shake.
        Frames(static_cast<int>(CamFollow::kShakeSeconds / kFrame) + 1);
        EXPECT_EQ(cam->ShakeOffset(), glm::vec3(0.0f));
        Frames(30);
    }
}

TEST_F(RacerFeelTest, ARingTakenBurstsInTheTakersColour) {
    TorusScript* ring = nullptr;
    for (auto* r : engine.Find("Rings_Start")->GetComponentsInChildren<TorusScript>()) {
        // There is no break, so with several matching rings the last one found is used.
        if (r->gameObject().CompareTag("CirclePlayer")) ring = r;
    }
    ASSERT_NE(ring, nullptr);
    // The trigger is called directly with the player's collider, so the ring is taken without a
    // run up to it.
    ring->OnTriggerEnter(*Player().GetComponent<eng::CapsuleCollider>());
    Frames(8);  // the ring shrinks away, then bursts
    const glm::vec4 colour =
        Movement(Player()).child->gameObject().GetComponent<PlayerColor>()->newcolors.ToFloat();
    int sparks = 0;
    // Looks through the particle systems under Junk. Every live particle there must have the
    // taker's colour, so one from another source would fail the test.
    for (auto* ps :
         GameManager::Junk->gameObject().GetComponentsInChildren<eng::ParticleSystem>()) {
        for (const eng::Particle& p : ps->Particles()) {
            ++sparks;
            EXPECT_EQ(p.startColor, colour);
        }
    }
    // Without this count the colour check would pass when no spark had been thrown at all.
    EXPECT_GT(sparks, 20);
}

// The follow camera on a bare scene: the player stands still and the camera has settled.
class ShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        content::SetUpEngine(engine);
        engine.RegisterScene(41, "ShakeRig", [](eng::Engine& e) {
            auto& root = e.CreateObject("Player");
            root.SetTag("Player");
            root.transform().SetLocalScale(glm::vec3(0.6f));
            root.AddChild("Body");
            // Present but disabled, so nothing in it can move the player while the camera is
            // measured.
            root.AddComponent<PlayerMovement>().SetEnabled(false);
            // Set before the camera is built, so the player is already known when the camera setup
            // runs.
            GameManager::Player = &root;
            auto& camera = e.CreateObject("Main Camera");
            camera.SetTag("MainCamera");
            content::SetUpMainCamera(e, camera);
        });
        engine.LoadSceneNow(41);
        camera = engine.FindWithTag("MainCamera");
        follow = camera->GetComponent<CamFollow>();
        follow->SetEnabled(true);
        // Three seconds of frames let the camera reach its place. Any drift left over would show
        // up against the 1e-4 tolerance in the test.
        engine.RunFrames(90, kFrame);
    }
    eng::Engine engine;
    eng::GameObject* camera = nullptr;
    CamFollow* follow = nullptr;
};

TEST_F(ShakeTest, TheShakeDiesAwayAndLeavesTheFramingWhereItWas) {
    const glm::vec3 rest = camera->transform().Position();
    follow->Shake(1.0f);
    float biggest = 0.0f;
    const int frames = static_cast<int>(CamFollow::kShakeSeconds / kFrame) + 1;
    for (int f = 0; f < frames; ++f) {
        engine.Step(kFrame);
        const glm::vec3 shake = follow->ShakeOffset();
        biggest = std::max(biggest, glm::length(shake));
        // The bound is the length of a shake at full amplitude along two perpendicular axes at
        // once: the root of A squared plus A squared, or about 1.41 A. The small addition covers
        // rounding.
        EXPECT_LE(glm::length(shake), CamFollow::kShakeAmplitude * std::sqrt(2.0f) + 1e-4f);
        // The framing under the shake stays put.
        EXPECT_LT(glm::distance(camera->transform().Position() - shake, rest), 1e-4f);
    }
    // A shake that did nothing would pass the upper bound on every frame, so the largest offset
    // must also be big enough to notice.
    EXPECT_GT(biggest, 0.1f);
    // The offset must end at exactly zero and not merely fade to something small, or the camera
    // would stay slightly out of place.
    EXPECT_EQ(follow->ShakeOffset(), glm::vec3(0.0f));
    EXPECT_LT(glm::distance(camera->transform().Position(), rest), 1e-4f);
}

}  // namespace
