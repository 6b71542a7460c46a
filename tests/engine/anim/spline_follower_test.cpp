// The spline follower through the real frame loop: travel in world units, arrivals at either
// end announced once, and what listeners may do to it while it announces.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/spline.h"
#include "engine/anim/spline_follower.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

using eng::SplineDirection;

// Runs a follower along straight splines in fixed frames and checks its percent, its position and
// the number of arrivals it announces. The fixture sets the follower on a ten-unit rail and counts
// both events through listeners; each test then changes speed, direction, percent or spline and
// runs more frames. At the starting speed the whole rail takes twenty frames, the number most of
// the frame counts here are built around. Several tests add a second listener that changes or
// destroys the follower while its event is still being raised.
float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }

class SplineFollowerTest : public ::testing::Test {
protected:
    // Exact in binary, so frame counts are free of rounding.
    static constexpr float kFrame = 0.125f;

    SplineFollowerTest() {
        eng::ResetProcessState();
        // A straight rail of 10 units along +z, then a racer at 4 units per second: half a
        // unit, 5 %, per frame.
        rail = &engine.CreateObject("Rail").AddComponent<eng::Spline>(
            std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 10}}, eng::SplineSpace::World);
        racerObject = &engine.CreateObject("Racer");
        follower = &racerObject->AddComponent<eng::SplineFollower>();
        follower->followSpeed = 4.0f;
        follower->SetSpline(rail);
        follower->onEndReached.AddListener([this] { ++ends; });
        follower->onBeginningReached.AddListener([this] { ++beginnings; });
    }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    glm::vec3 Position() const { return racerObject->transform().Position(); }

    eng::Engine engine;
    // These point at things created through the engine and do not keep them alive. After a test
    // destroys one, its pointer must not be used, so such tests ask the engine or a surviving
    // object instead.
    eng::Spline* rail = nullptr;
    eng::GameObject* racerObject = nullptr;
    eng::SplineFollower* follower = nullptr;
    int ends = 0;
    int beginnings = 0;
};

TEST_F(SplineFollowerTest, TravelsAtItsSpeedInWorldUnits) {
    // Four frames of half a unit make 2 units, a fifth of the rail. At double speed below, two
    // frames add 2 more.
    Frames(4);
    EXPECT_NEAR(follower->Percent(), 0.2, 1e-9);
    EXPECT_LT(Distance(Position(), {0, 0, 2}), 1e-4f);
    follower->followSpeed = 8.0f;
    Frames(2);
    EXPECT_LT(Distance(Position(), {0, 0, 4}), 1e-4f);
}

TEST_F(SplineFollowerTest, AnnouncesTheEndOnceAndStaysThere) {
    // Nineteen frames reach 9.5 units, so the twentieth is the one that arrives.
    Frames(19);
    EXPECT_EQ(ends, 0);
    Frames(1);
    EXPECT_EQ(ends, 1);
    // Exact on purpose: arriving sets the percent to the end itself, with no rounding left over.
    EXPECT_EQ(follower->Percent(), 1.0);
    // The follower is still being driven forward against the end here, and must not announce it
    // again.
    Frames(10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(beginnings, 0);
    EXPECT_LT(Distance(Position(), {0, 0, 10}), 1e-4f);
}

TEST_F(SplineFollowerTest, FollowsBackwardsAndAnnouncesTheBeginningOnce) {
    // Placing it on the end is not an arrival by itself; the check that ends is still 0 covers
    // this.
    follower->SetPercent(1.0);
    follower->direction = SplineDirection::Backward;
    Frames(4);
    EXPECT_LT(Distance(Position(), {0, 0, 8}), 1e-4f);
    // Going back does not turn it round: it keeps facing along the spline.
    EXPECT_LT(Distance(racerObject->transform().Forward(), {0, 0, 1}), 1e-5f);
    // The 8 units left need sixteen frames, and the others press against the beginning.
    Frames(30);
    EXPECT_EQ(beginnings, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(follower->Percent(), 0.0);
}

TEST_F(SplineFollowerTest, AnArrivalIsAnnouncedAgainOnlyAfterLeavingTheEnd) {
    Frames(25);
    ASSERT_EQ(ends, 1);
    follower->direction = SplineDirection::Backward;
    // Two frames back bring it to 9 units, far enough for the return to count as a new arrival.
    Frames(2);
    follower->direction = SplineDirection::Forward;
    Frames(5);
    EXPECT_EQ(ends, 2);
    // Setting the percent onto the end and pushing on counts as arriving.
    follower->SetPercent(1.0);
    // The announcement comes with this frame's movement and not from setting the percent.
    Frames(1);
    EXPECT_EQ(ends, 3);
}

TEST_F(SplineFollowerTest, StandsStillWithoutSpeedTimeOrFollowing) {
    Frames(2);
    const double at = follower->Percent();
    follower->followSpeed = 0.0f;
    Frames(3);
    EXPECT_EQ(follower->Percent(), at);
    follower->followSpeed = 4.0f;
    // With a time scale of zero the frames still run, but each covers no time and so no distance.
    engine.time().SetTimeScale(0.0f);
    Frames(3);
    EXPECT_EQ(follower->Percent(), at);
    engine.time().SetTimeScale(1.0f);
    follower->follow = false;
    racerObject->transform().SetPosition({7, 7, 7});
    Frames(3);
    EXPECT_EQ(follower->Percent(), at);
    EXPECT_EQ(Position(), glm::vec3(7, 7, 7));  // not held on the spline while not following
}

TEST_F(SplineFollowerTest, ListenersMayClearTheSplineOrStopFollowingInsideTheEvent) {
    follower->onEndReached.AddListener([this] {
        follower->follow = false;
        follower->ClearSpline();
    });
    // The arrival is on frame 20. The remaining five run with no spline, and the object must stay
    // where it was.
    Frames(25);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(follower->spline(), nullptr);
    EXPECT_LT(Distance(Position(), {0, 0, 10}), 1e-4f);
    // Picked up again later on a new spline, it announces that one's end too.
    follower->SetPercent(0.0);
    // The percent was set first, while there was no spline, so it is kept. Otherwise the follower
    // would start from the object's place at the far end of the rail.
    follower->SetSpline(rail);
    follower->follow = true;
    Frames(25);
    EXPECT_EQ(ends, 2);
}

TEST_F(SplineFollowerTest, ItMayBeRemovedInsideItsOwnEndEvent) {
    follower->onEndReached.AddListener([this] { engine.Destroy(*follower); });
    // The twentieth frame raises the event, and the follower must finish that update although it
    // has just been given up for destruction.
    Frames(20);
    EXPECT_EQ(ends, 1);
    Frames(5);
    EXPECT_EQ(racerObject->GetComponent<eng::SplineFollower>(), nullptr);
    EXPECT_EQ(ends, 1);
}

TEST_F(SplineFollowerTest, ItsObjectMayBeDestroyedInsideTheEvent) {
    // The object goes at once, while the follower's own update is still running. The fixture's
    // pointers to both are dead from here on, so the check below looks the object up by name.
    follower->onEndReached.AddListener([this] { engine.DestroyImmediate(*racerObject); });
    Frames(25);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(engine.Find("Racer"), nullptr);
}

TEST_F(SplineFollowerTest, ADestroyedSplineStopsTheFollower) {
    Frames(4);
    // Destruction takes effect after the follower has moved once more: it stood at 2 units and
    // stops at 2.5.
    engine.Destroy(rail->gameObject());
    Frames(3);
    EXPECT_EQ(follower->spline(), nullptr);
    EXPECT_LT(Distance(Position(), {0, 0, 2.5f}), 1e-4f);
    EXPECT_EQ(ends, 0);
}

TEST_F(SplineFollowerTest, ANewSplineStartsWhereTheObjectIs) {
    follower->ClearSpline();
    // Half a unit to the side of the rail. The nearest point on it is 3 units along, which gives
    // 0.3.
    racerObject->transform().SetPosition({0.5f, 0, 3});
    follower->SetSpline(rail);
    EXPECT_NEAR(follower->Percent(), 0.3, 1e-6);
}

TEST_F(SplineFollowerTest, APercentSetWithoutASplineIsKeptForTheNextOne) {
    // Leaves the follower at 0.5, a percent that must not carry over to the next spline.
    Frames(10);
    follower->ClearSpline();
    follower->follow = false;
    follower->SetPercent(0.0);
    auto& slope = engine.CreateObject("Slope").AddComponent<eng::Spline>(
        std::vector<glm::vec3>{{0, 0, 20}, {0, -5, 30}}, eng::SplineSpace::World);
    follower->SetSpline(&slope);
    follower->follow = true;
    Frames(1);
    // The slope is the root of 125, about 11.18 units long, so one frame's half unit is about
    // 0.045 of it.
    EXPECT_LT(Distance(Position(), slope.Evaluate(0.5 / slope.Length()).position), 1e-4f);
}

TEST_F(SplineFollowerTest, FacesAlongTheSplineWithItsOffset) {
    auto& side = engine.CreateObject("Side").AddComponent<eng::Spline>(
        std::vector<glm::vec3>{{0, 0, 0}, {10, 0, 0}}, eng::SplineSpace::World);
    follower->SetPercent(0.0);
    follower->SetSpline(&side);
    follower->offset = {0, 1, 0};
    // Two frames cover one unit along +x, and the offset lifts the object one unit above the
    // spline.
    Frames(2);
    EXPECT_LT(Distance(racerObject->transform().Forward(), {1, 0, 0}), 1e-5f);
    EXPECT_LT(Distance(Position(), {1, 1, 0}), 1e-4f);
}

}  // namespace
