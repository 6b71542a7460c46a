// Agents walking the mesh: reaching and stopping at goals, speed, turning, staying on the mesh,
// islands, the on/off switch, time scale, rebuilds under their feet, moves by others, and a
// racer-like rigid body on the same object.
#include <cmath>

#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

class AgentTest : public NavTest {
protected:
    // Frames until the agent has come to rest where it is heading.
    bool Arrive(eng::NavMeshAgent& a, int limit = 600) {
        return FramesUntil(
            [&] {
                return a.hasPath() && glm::length(a.velocity()) == 0.0f &&
                       a.remainingDistance() <= a.stoppingDistance + 1e-3f;
            },
            limit);
    }
};

TEST_F(AgentTest, ReachesItsGoalAndStopsThere) {
    struct Case {
        const char* name;
        float stoppingDistance;
        glm::vec3 target;  // as asked
    };
    const Case cases[] = {
        {"on the floor, stopping on it", 0.0f, {4.0f, 0.0f, 4.5f}},
        {"above the floor (a ring), stopping on it", 0.0f, {4.0f, 0.8f, 4.5f}},
        {"stopping short of it", 1.5f, {4.0f, 0.0f, 4.5f}},
    };
    Platform({0.0f, 0.0f, 0.0f});
    Surface();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& agent = Agent({-4.0f, 0.0f, -4.0f});
        agent.stoppingDistance = c.stoppingDistance;
        ASSERT_TRUE(agent.isOnNavMesh());
        ASSERT_TRUE(agent.SetDestination(c.target));
        EXPECT_TRUE(agent.hasPath());
        const glm::vec3 goal(4.0f, 0.0f, 4.5f);
        EXPECT_NEAR(agent.destination().x, goal.x, 1e-3f);
        EXPECT_NEAR(agent.destination().y, goal.y, 1e-3f);
        EXPECT_NEAR(agent.destination().z, goal.z, 1e-3f);
        EXPECT_NEAR(agent.remainingDistance(), glm::distance(Pos(agent), goal), 1e-3f);

        ASSERT_TRUE(Arrive(agent));
        const glm::vec3 stop = Pos(agent);
        EXPECT_NEAR(Flat(stop, goal), c.stoppingDistance, 1e-3f);
        EXPECT_NEAR(stop.y, 0.0f, 1e-3f);
        // It came straight: it faces the way it went.
        const glm::vec3 way = glm::normalize(goal - glm::vec3(-4.0f, 0.0f, -4.0f));
        EXPECT_GT(glm::dot(agent.transform().Forward(), way), 0.999f);
        // And stays.
        Frames(30);
        EXPECT_EQ(Pos(agent), stop);
        EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
        engine.Destroy(agent.gameObject());
        Frames(1);
    }
}

TEST_F(AgentTest, WalksAtItsSpeedAfterSpeedingUp) {
    Platform({0.0f, 0.0f, 0.0f}, {14.0f, 60.0f});
    Surface();
    auto& agent = Agent({0.0f, 0.0f, -25.0f});
    ASSERT_TRUE(agent.SetDestination({0.0f, 0.0f, 25.0f}));
    // 40 units per second squared: full speed after an eighth of a second.
    Frames(1);
    EXPECT_NEAR(glm::length(agent.velocity()), 40.0f / 30.0f, 1e-3f);
    Frames(15);
    EXPECT_NEAR(glm::length(agent.velocity()), 4.7f, 1e-3f);
    const float z = Pos(agent).z;
    Frames(30);
    EXPECT_NEAR(Pos(agent).z - z, 4.7f, 1e-3f);
    // A faster agent, as at the finish.
    agent.speed = 6.1f;
    Frames(10);
    EXPECT_NEAR(glm::length(agent.velocity()), 6.1f, 1e-3f);
    // It brakes on the way in: never faster than it could still stop from.
    bool braked = true;
    ASSERT_TRUE(FramesUntil([&] {
        const float v = glm::length(agent.velocity());
        braked = braked && v * v <= 2.0f * 40.0f * (agent.remainingDistance() + v / 30.0f) + 1e-3f;
        return agent.remainingDistance() == 0.0f;
    }));
    EXPECT_TRUE(braked);
}

TEST_F(AgentTest, TurnsToFaceItsWayNoFasterThanItsAngularSpeed) {
    Platform({0.0f, 0.0f, 0.0f}, {30.0f, 12.0f});
    Surface();
    auto& agent = Agent({-12.0f, 0.0f, 0.0f});
    agent.angularSpeed = 90.0f;
    agent.transform().SetEulerAngles({0.0f, 180.0f, 0.0f});  // facing -z; the goal is at +x
    ASSERT_TRUE(agent.SetDestination({12.0f, 0.0f, 0.0f}));
    Frames(10);
    // A third of a second at 90 degrees a second: 30 degrees of the 90 towards +x.
    const glm::vec3 f = agent.transform().Forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 150.0f, 0.01f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    Frames(20);
    EXPECT_NEAR(glm::dot(agent.transform().Forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 1.0f, 1e-5f);
}

TEST_F(AgentTest, AskingForTheSameGoalEveryFrameDoesNotHoldItBack) {
    Platform({0.0f, 0.0f, 0.0f}, {14.0f, 60.0f});
    Surface();
    auto& once = Agent({-3.0f, 0.0f, -25.0f}, "Once");
    auto& every = Agent({3.0f, 0.0f, -25.0f}, "Every");
    ASSERT_TRUE(once.SetDestination({-3.0f, 0.0f, 25.0f}));
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(every.SetDestination({3.0f, 0.0f, 25.0f}));
        Frames(1);
    }
    EXPECT_NEAR(Pos(every).z, Pos(once).z, 1e-3f);
}

TEST_F(AgentTest, WalksRoundTheBendWithoutLeavingTheMesh) {
    // A U: two arms along z joined at their far ends; the goal is across the gap.
    Platform({-4.0f, 0.0f, 0.0f}, {4.0f, 30.0f});
    Platform({4.0f, 0.0f, 0.0f}, {4.0f, 30.0f});
    Platform({0.0f, 0.0f, 13.0f}, {12.0f, 4.0f});
    auto& surface = Surface();
    ASSERT_EQ(surface.IslandCount(), 1);
    auto& agent = Agent({-4.0f, 0.0f, -13.0f});
    const glm::vec3 goal(4.0f, 0.0f, -13.0f);
    ASSERT_TRUE(agent.SetDestination(goal));
    // Up one arm, across and down the other.
    const float planned = agent.remainingDistance();
    EXPECT_GT(planned, 50.0f);
    bool stayed = true;
    float walked = 0.0f;
    glm::vec3 last = Pos(agent);
    ASSERT_TRUE(FramesUntil([&] {
        stayed = stayed && surface.IsOnNavMesh(Pos(agent), 0.01f);
        walked += glm::distance(Pos(agent), last);
        last = Pos(agent);
        return agent.remainingDistance() == 0.0f && agent.velocity() == glm::vec3(0.0f);
    }));
    EXPECT_TRUE(stayed);
    EXPECT_NEAR(walked, planned, 0.1f);
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);
}

TEST_F(AgentTest, FindsNoPathToAnotherIslandOrFarFromTheMesh) {
    Course();
    Surface();
    auto& agent = Agent(CourseTop(0));
    const glm::vec3 start = Pos(agent);
    struct Case {
        const char* name;
        glm::vec3 target;
    };
    const Case cases[] = {
        {"the next platform", CourseTop(1)},
        {"the last platform", CourseTop(4) + glm::vec3(2.0f, 0.0f, 0.0f)},
        {"the gap between two platforms", CourseTop(0) + glm::vec3(0.0f, 0.0f, 10.0f)},
        {"high above the platform", CourseTop(0) + glm::vec3(0.0f, 6.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Even with a path already under way, the new order ends it.
        ASSERT_TRUE(agent.SetDestination(CourseTop(0) + glm::vec3(3.0f, 0.0f, 0.0f)));
        EXPECT_FALSE(agent.SetDestination(c.target));
        EXPECT_FALSE(agent.hasPath());
        EXPECT_EQ(agent.remainingDistance(), 0.0f);
        Frames(20);
        EXPECT_EQ(Pos(agent), start);
        EXPECT_TRUE(agent.isOnNavMesh());
    }
}

TEST_F(AgentTest, ASwitchedOffAgentDoesNothing) {
    Platform({0.0f, 0.0f, 0.0f});
    Surface();
    auto& agent = Agent({-4.0f, 0.0f, -4.0f});
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    Frames(5);
    agent.SetEnabled(false);
    const glm::vec3 held = Pos(agent);
    Frames(60);
    EXPECT_EQ(Pos(agent), held);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    EXPECT_FALSE(agent.Warp({0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Pos(agent), held);

    // On again, from where it stands, with no order until it is given one.
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    Frames(10);
    EXPECT_EQ(Pos(agent), held);
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    ASSERT_TRUE(Arrive(agent));
    EXPECT_NEAR(Flat(Pos(agent), {4.0f, 0.0f, 4.0f}), 0.0f, 1e-3f);
}

TEST_F(AgentTest, TimeScaleZeroFreezesItAndOneLetsItGoOn) {
    Platform({0.0f, 0.0f, 0.0f});
    Surface();
    auto& agent = Agent({-4.0f, 0.0f, -4.0f});
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    Frames(5);
    engine.time().SetTimeScale(0.0f);
    const glm::vec3 held = Pos(agent);
    Frames(60);
    EXPECT_EQ(Pos(agent), held);
    EXPECT_TRUE(agent.hasPath());
    engine.time().SetTimeScale(1.0f);
    ASSERT_TRUE(Arrive(agent));
    EXPECT_NEAR(Flat(Pos(agent), {4.0f, 0.0f, 4.0f}), 0.0f, 1e-3f);
}

TEST_F(AgentTest, StartsWhereItsObjectStandsWhenSwitchedOn) {
    Course();
    Surface();
    struct Case {
        const char* name;
        glm::vec3 at;
        bool on;
        glm::vec3 placed;  // where it is put when on
    };
    const Case cases[] = {
        {"on the floor", {1.0f, 0.0f, 2.0f}, true, {1.0f, 0.0f, 2.0f}},
        {"a little above the floor", {1.0f, 0.6f, 2.0f}, true, {1.0f, 0.0f, 2.0f}},
        {"on the next platform", CourseTop(1) + glm::vec3(1.0f, 0.2f, 0.0f), true,
         CourseTop(1) + glm::vec3(1.0f, 0.0f, 0.0f)},
        {"in the edge band", {0.0f, 0.0f, 5.9f}, true, {0.0f, 0.0f, 5.6f}},
        {"over the gap", {0.0f, 0.0f, 10.0f}, false, {0.0f, 0.0f, 10.0f}},
        {"far below", {0.0f, -8.0f, 0.0f}, false, {0.0f, -8.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject& o = engine.CreateObject("Bot");
        o.transform().SetPosition(c.at);
        auto& agent = o.AddComponent<eng::NavMeshAgent>();
        agent.SetEnabled(false);
        agent.SetEnabled(true);
        EXPECT_EQ(agent.isOnNavMesh(), c.on);
        EXPECT_NEAR(glm::distance(Pos(agent), c.placed), 0.0f, c.on ? 0.21f : 0.0f);
        EXPECT_EQ(agent.SetDestination(c.placed + glm::vec3(0.5f, 0.0f, 0.0f)), c.on);
        Frames(30);
        if (!c.on) {
            EXPECT_EQ(Pos(agent), c.at);
        }
        engine.Destroy(o);
        Frames(1);
    }
}

TEST_F(AgentTest, AnAgentOffTheMeshJoinsItOnceMovedThereOrOnceBuilt) {
    Platform({0.0f, 0.0f, 0.0f});
    auto& agent = Agent({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(agent.isOnNavMesh());
    // The course's mesh comes after the agent.
    auto& surface = Surface();
    EXPECT_TRUE(agent.isOnNavMesh());
    surface.gameObject().SetActive(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({3.0f, 0.0f, 0.0f}));
    surface.gameObject().SetActive(true);
    ASSERT_TRUE(agent.isOnNavMesh());

    agent.transform().SetPosition({0.0f, 0.0f, 30.0f});
    Frames(2);
    EXPECT_FALSE(agent.isOnNavMesh());
    agent.transform().SetPosition({2.0f, 0.3f, 1.0f});
    Frames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(Pos(agent).y, 0.0f, 1e-3f);
}

TEST_F(AgentTest, KeepsItsOrderThroughARebuildOfTheCourse) {
    auto course = Course();
    auto& surface = Surface();
    auto& agent = Agent(CourseTop(0) + glm::vec3(-5.0f, 0.0f, -4.0f));
    const glm::vec3 goal = CourseTop(0) + glm::vec3(5.0f, 0.0f, 4.0f);
    ASSERT_TRUE(agent.SetDestination(goal));
    Frames(10);

    // Built again over the same course: nothing changes for the agent.
    const glm::vec3 before = Pos(agent);
    const float left = agent.remainingDistance();
    surface.BuildNavMesh();
    EXPECT_EQ(Pos(agent), before);
    EXPECT_EQ(agent.remainingDistance(), left);

    // Another platform moves, and the agent's own grows: its old polygons are gone.
    course[2]->transform().SetPosition(CourseTop(2) + glm::vec3(20.0f, -0.5f, 0.0f));
    course[0]->transform().SetLocalScale({1.5f, 1.0f, 1.5f});
    surface.BuildNavMesh();
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(Flat(Pos(agent), before), 0.01f);
    ASSERT_TRUE(Arrive(agent));
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);

    // The agent's platform goes away altogether.
    ASSERT_TRUE(agent.SetDestination(goal - glm::vec3(3.0f, 0.0f, 3.0f)));
    course[0]->SetActive(false);
    surface.BuildNavMesh();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    const glm::vec3 left_behind = Pos(agent);
    Frames(10);
    EXPECT_EQ(Pos(agent), left_behind);
}

TEST_F(AgentTest, CarriesOnFromWhereOthersMoveIt) {
    Course();
    auto& surface = Surface();
    auto& agent = Agent(CourseTop(0) + glm::vec3(0.0f, 0.0f, -5.0f));
    const glm::vec3 goal = CourseTop(0) + glm::vec3(0.0f, 0.0f, 5.0f);
    ASSERT_TRUE(agent.SetDestination(goal));
    Frames(20);

    // A small push aside: on from there.
    agent.transform().Translate({0.6f, 0.0f, 0.0f});
    const float x = Pos(agent).x;
    Frames(1);
    EXPECT_NEAR(Pos(agent).x, x, 0.2f);
    ASSERT_TRUE(Arrive(agent));
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);

    // A push off the mesh's edge: held on the mesh.
    ASSERT_TRUE(agent.SetDestination(goal + glm::vec3(0.0f, 0.0f, -1.0f)));
    agent.transform().SetPosition(CourseTop(0) + glm::vec3(6.8f, 0.0f, 0.0f));
    Frames(1);
    EXPECT_TRUE(surface.IsOnNavMesh(Pos(agent), 0.01f));
    ASSERT_TRUE(Arrive(agent));

    // Carried onto the next platform: the goal behind is out of reach now.
    agent.transform().SetPosition(CourseTop(1) + glm::vec3(1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(agent.SetDestination(goal) == false);
    EXPECT_TRUE(agent.isOnNavMesh());
    Frames(10);
    EXPECT_NEAR(Flat(Pos(agent), CourseTop(1) + glm::vec3(1.0f, 0.0f, 1.0f)), 0.0f, 1e-3f);
    ASSERT_TRUE(agent.SetDestination(CourseTop(1)));
    ASSERT_TRUE(Arrive(agent));
    EXPECT_NEAR(Flat(Pos(agent), CourseTop(1)), 0.0f, 1e-3f);
    EXPECT_NEAR(Pos(agent).y, CourseTop(1).y, 1e-3f);
}

TEST_F(AgentTest, WarpPlacesItOnTheMeshOrNowhere) {
    Course();
    Surface();
    auto& agent = Agent(CourseTop(0));
    EXPECT_TRUE(agent.Warp(CourseTop(3) + glm::vec3(1.0f, 0.5f, 0.0f)));
    EXPECT_NEAR(glm::distance(Pos(agent), CourseTop(3) + glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_FALSE(agent.Warp(CourseTop(3) + glm::vec3(0.0f, 0.0f, 10.0f)));
    EXPECT_NEAR(glm::distance(Pos(agent), CourseTop(3) + glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    ASSERT_TRUE(agent.SetDestination(CourseTop(3) + glm::vec3(-4.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(Arrive(agent));
}

TEST_F(AgentTest, StoppedItHoldsItsPathAndResetItForgetsIt) {
    Platform({0.0f, 0.0f, 0.0f});
    Surface();
    auto& agent = Agent({-4.0f, 0.0f, -4.0f});
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    Frames(5);
    agent.isStopped = true;
    Frames(1);
    const glm::vec3 held = Pos(agent);
    Frames(30);
    EXPECT_EQ(Pos(agent), held);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    agent.isStopped = false;
    ASSERT_TRUE(Arrive(agent));

    ASSERT_TRUE(agent.SetDestination({-4.0f, 0.0f, 4.0f}));
    Frames(5);
    agent.ResetPath();
    EXPECT_FALSE(agent.hasPath());
    const glm::vec3 here = Pos(agent);
    EXPECT_EQ(agent.destination(), here);
    Frames(10);
    EXPECT_EQ(Pos(agent), here);
}

// A racer: origin at the top of its capsule, scaled 0.6, on a dynamic body with gravity and
// tilt frozen; the agent's base offset puts the capsule's foot on the floor.
class FloorContact : public eng::Component {
    ENG_COMPONENT(FloorContact)
public:
    int enters = 0, exits = 0;
    void OnCollisionEnter(eng::Collision&) override { ++enters; }
    void OnCollisionExit(eng::Collision&) override { ++exits; }
};

eng::NavMeshAgent& Racer(eng::Engine& engine, const glm::vec3& foot) {
    eng::GameObject& o = engine.CreateObject("Racer");
    o.transform().SetLocalScale(glm::vec3(0.6f));
    o.transform().SetPosition(foot + glm::vec3(0.0f, 1.32f * 0.6f, 0.0f));
    auto& capsule = o.AddComponent<eng::CapsuleCollider>();
    capsule.center = {0.0f, -0.66f, 0.0f};
    capsule.height = 1.32f;
    capsule.radius = 0.35f;
    auto& body = o.AddComponent<eng::Rigidbody>();
    body.SetFreezeRotationAxes(true, false, true);
    body.drag = 0.5f;
    auto& agent = o.AddComponent<eng::NavMeshAgent>();
    agent.SetEnabled(false);
    agent.baseOffset = 1.32f;
    agent.speed = 4.7f;
    agent.acceleration = 40.0f;
    return agent;
}

TEST_F(AgentTest, ARacerWithARigidBodyReachesItsGoalStandingOnTheFloor) {
    Course();
    Surface();
    auto& agent = Racer(engine, CourseTop(2) + glm::vec3(-4.0f, 0.0f, -4.0f));
    auto& body = *agent.GetComponent<eng::Rigidbody>();
    // Settled on the floor by the physics, and still carrying a shove from earlier.
    Frames(15);
    body.SetVelocity({6.0f, 0.0f, 3.0f});
    auto& contact = agent.gameObject().AddComponent<FloorContact>();
    agent.SetEnabled(true);
    ASSERT_TRUE(agent.isOnNavMesh());
    const glm::vec3 start = Pos(agent);
    const glm::vec3 goal = CourseTop(2) + glm::vec3(4.0f, 0.0f, 4.0f);
    ASSERT_TRUE(agent.SetDestination(goal));
    const float standing = CourseTop(2).y + 1.32f * 0.6f;
    float lowest = 1e9f, highest = -1e9f, aside = 0.0f;
    const glm::vec2 across = glm::normalize(glm::vec2(-(goal - start).z, (goal - start).x));
    ASSERT_TRUE(FramesUntil([&] {
        lowest = std::min(lowest, Pos(agent).y);
        highest = std::max(highest, Pos(agent).y);
        const glm::vec3 d = Pos(agent) - start;
        aside = std::max(aside, std::abs(glm::dot(glm::vec2(d.x, d.z), across)));
        return agent.hasPath() && agent.velocity() == glm::vec3(0.0f) &&
               agent.remainingDistance() == 0.0f;
    }));
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);
    // Straight there: neither the shove nor the physics carried it off its line.
    EXPECT_LT(aside, 0.01f);
    EXPECT_NEAR(lowest, standing, 0.02f);
    EXPECT_NEAR(highest, standing, 0.02f);
    // Its touch with the floor held all the way: the mesh's own heights never lifted it off.
    EXPECT_EQ(contact.exits, 0);
    // It stays there, upright, and the body is at rest.
    Frames(30);
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);
    EXPECT_NEAR(Pos(agent).y, standing, 0.02f);
    EXPECT_NEAR(agent.transform().Up().y, 1.0f, 1e-4f);
    EXPECT_LT(glm::length(body.velocity()), 0.25f);

    // Grown, it still stands on the floor.
    agent.transform().SetLocalScale(glm::vec3(1.2f));
    Frames(10);
    EXPECT_NEAR(Pos(agent).y, CourseTop(2).y + 1.32f * 1.2f, 0.02f);
    EXPECT_NEAR(Flat(Pos(agent), goal), 0.0f, 1e-3f);

    // Switched off, the body is the physics' again: it falls when its floor is gone.
    agent.SetEnabled(false);
    body.SetVelocity({0.0f, 0.0f, 12.0f});
    Frames(60);
    EXPECT_LT(Pos(agent).y, CourseTop(2).y - 1.0f);
}

TEST_F(AgentTest, RacersPushingEachOtherStillGetWhereTheyAreSent) {
    Platform({0.0f, 0.0f, 0.0f}, {14.0f, 30.0f});
    Surface();
    // Two racers sent along the same line from opposite ends meet halfway.
    auto& a = Racer(engine, {0.0f, 0.0f, -10.0f});
    auto& b = Racer(engine, {0.05f, 0.0f, 10.0f});
    a.SetEnabled(true);
    b.SetEnabled(true);
    ASSERT_TRUE(a.SetDestination({0.0f, 0.0f, 10.0f}));
    ASSERT_TRUE(b.SetDestination({0.0f, 0.0f, -10.0f}));
    ASSERT_TRUE(FramesUntil(
        [&] { return a.remainingDistance() == 0.0f && b.remainingDistance() == 0.0f; }, 900));
    EXPECT_LT(Flat(Pos(a), {0.0f, 0.0f, 10.0f}), 0.05f);
    EXPECT_LT(Flat(Pos(b), {0.0f, 0.0f, -10.0f}), 0.05f);
}

TEST_F(AgentTest, OutlivesItsSurface) {
    Platform({0.0f, 0.0f, 0.0f});
    auto& surface = Surface();
    auto& agent = Agent({-4.0f, 0.0f, -4.0f});
    ASSERT_TRUE(agent.SetDestination({4.0f, 0.0f, 4.0f}));
    Frames(5);
    engine.Destroy(surface.gameObject());
    Frames(1);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    const glm::vec3 held = Pos(agent);
    Frames(10);
    EXPECT_EQ(Pos(agent), held);
}

}  // namespace
}  // namespace nav_test
