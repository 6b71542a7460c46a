// The navigation surface: which colliders become floors, islands, nearness to the mesh, and
// rebuilding as the course changes.
#include <cmath>
#include <set>

#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

using SurfaceTest = NavTest;

// Course platforms lie 8 apart and 1.5 above one another, so none may join. The gap probe, 10 past
// a centre, falls midway between one platform's edge at 6 and the next one's at 14.
TEST_F(SurfaceTest, EveryPlatformOfACourseIsItsOwnIsland) {
    Course();
    auto& surface = Surface();
    ASSERT_TRUE(surface.HasData());
    EXPECT_EQ(surface.IslandCount(), 5);
    std::set<int> islands;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int island = surface.IslandOf(CourseTop(i));
        // Island ids are expected in the range from 0 to the island count, with -1 kept for points
        // off the mesh. No order along the course is assumed.
        EXPECT_GE(island, 0);
        EXPECT_LT(island, 5);
        islands.insert(island);
        // Both ends of a platform are one island.
        EXPECT_EQ(surface.IslandOf(CourseTop(i) + glm::vec3(-5.0f, 0.0f, -4.5f)), island);
        // The platform reaches 7 in x and 6 in z from its centre, so this corner stays 2 and 1.5
        // inside the edges, clear of the border the mesh leaves out.
        EXPECT_EQ(surface.IslandOf(CourseTop(i) + glm::vec3(5.0f, 0.0f, 4.5f)), island);
        // In the gap before the next platform there is nothing.
        EXPECT_EQ(surface.IslandOf(CourseTop(i) + glm::vec3(0.0f, 0.0f, 10.0f)), -1);
    }
    // The set drops repeats, so five entries mean that no two platforms share an id.
    EXPECT_EQ(islands.size(), 5u);
}

// Even a gap of 0.5 separates two level platforms, because the mesh stops an agent's radius short
// of each edge and the hole in it is wider than the gap in the floor.
TEST_F(SurfaceTest, NeighbouringPlatformsJoinOnlyWhereAnAgentCanStepAcross) {
    struct Case {
        const char* name;
        float gap;   // between the two platforms along z
        float step;  // how much higher the second one is
        bool joined;
    };
    const Case cases[] = {
        {"touching, level", 0.0f, 0.0f, true},
        {"touching, a step lower than the climb", 0.0f, 0.3f, true},
        {"touching, a step higher than the climb", 0.0f, 1.0f, false},
        {"touching, a drop deeper than the climb", 0.0f, -1.0f, false},
        {"a narrow gap, level", 0.5f, 0.0f, false},
        {"a wide gap, level", 4.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ResetProcessState();
        eng::Engine local;
        // Stands in for the fixture's Platform, which would create the box in the fixture's engine
        // rather than in this case's own.
        auto platform = [&](const glm::vec3& top) {
            eng::GameObject& o = local.CreateObject("Platform");
            o.SetTag("Sol");
            o.transform().SetPosition(top - glm::vec3(0.0f, 0.5f, 0.0f));
            o.AddComponent<eng::BoxCollider>().size = {14.0f, 1.0f, 12.0f};
        };
        platform({0.0f, 0.0f, 0.0f});
        // Both boxes are 12 deep, so centres 12 apart touch at z = 6 and the gap is added on top
        // of that.
        platform({0.0f, c.step, 12.0f + c.gap});
        auto& surface = local.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
        surface.BuildNavMesh();
        const int a = surface.IslandOf({0.0f, 0.0f, 0.0f});
        const int b = surface.IslandOf({0.0f, c.step, 12.0f + c.gap});
        // Both ids must be real before they are compared: two answers of -1 would be equal and
        // pass for a join.
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        EXPECT_EQ(a == b, c.joined);
        EXPECT_EQ(surface.IslandCount(), c.joined ? 1 : 2);
    }
}

TEST_F(SurfaceTest, PointsNearTheWalkableTopAreOnTheMesh) {
    Platform({0.0f, 0.0f, 0.0f});
    auto& surface = Surface();
    struct Case {
        const char* name;
        glm::vec3 p;
        bool on;
    };
    // The platform ends at z = 6 and its mesh near 5.6. The probe at 6.3 is thus about 0.7 from
    // the mesh, within the reach of 1, while the one at 8 is about 2.4 away and is found only by
    // the wider search of 3 below.
    const Case cases[] = {
        {"on the top", {0.0f, 0.0f, 0.0f}, true},
        {"a little above the top", {2.0f, 0.8f, -3.0f}, true},
        {"high above the top", {0.0f, 2.0f, 0.0f}, false},
        {"on the edge, inside the agent's radius", {0.0f, 0.0f, 5.9f}, true},
        {"just past the edge", {0.0f, 0.0f, 6.3f}, true},
        {"well past the edge", {0.0f, 0.0f, 8.0f}, false},
        {"under the platform", {0.0f, -1.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(surface.IsOnNavMesh(c.p), c.on);
        // Both questions are put to each point, so that the yes or no answer and the search for a
        // position cannot drift apart.
        EXPECT_EQ(surface.ClosestPoint(c.p, 1.0f).has_value(), c.on);
    }
    // Wider searches reach farther.
    EXPECT_TRUE(surface.IsOnNavMesh({0.0f, 0.0f, 8.0f}, 3.0f));
    // The mesh stops the agent's radius short of the edge.
    const auto edge = surface.ClosestPoint({0.0f, 0.0f, 6.3f}, 1.0f);
    ASSERT_TRUE(edge.has_value());
    // The agent's radius is 0.4 here, and the tolerance lets the edge lie between 5.39 and 5.81.
    EXPECT_NEAR(edge->z, 6.0f - 0.4f, 0.21f);
}

TEST_F(SurfaceTest, TheMeshLiesOnTheFloorsItWasBuiltFrom) {
    const float tops[] = {0.0f, 1.5f, -2.3f, 12.6f, 40.0f};
    for (std::size_t i = 0; i < std::size(tops); ++i) {
        // Centres 30 apart leave 16 between platforms 14 wide, so each probe has only its own
        // floor within reach.
        Platform({30.0f * static_cast<float>(i), tops[i], 0.0f});
    }
    auto& surface = Surface();
    for (std::size_t i = 0; i < std::size(tops); ++i) {
        SCOPED_TRACE(tops[i]);
        // Off centre and 0.7 above the floor: the nearest point must be straight below, with x and
        // z kept and only y changed.
        const glm::vec3 above(30.0f * static_cast<float>(i) + 1.3f, tops[i] + 0.7f, 2.1f);
        const auto p = surface.ClosestPoint(above, 1.0f);
        ASSERT_TRUE(p.has_value());
        // A thousandth is tight enough to hold the mesh to the collider's own top, at negative and
        // large heights too, and not merely near it.
        EXPECT_NEAR(p->y, tops[i], 1e-3f);
        EXPECT_NEAR(p->x, above.x, 1e-3f);
        EXPECT_NEAR(p->z, above.z, 1e-3f);
    }
}

// A quad of 4 x 4 around (x, y, 0), lifted `rise` at +z: a ramp of slope atan(rise / 4).
std::vector<glm::vec3> Quad(float rise) {
    // Corners run round the quad from -z to +z. The caller's index order decides which way it
    // faces.
    return {{-2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f}, {2.0f, rise, 2.0f}, {-2.0f, rise, 2.0f}};
}

TEST_F(SurfaceTest, OnlySolidFloorsTheRuleTakesAreWalkable) {
    struct Case {
        const char* name;
        std::function<void(eng::GameObject&)> make;  // on an object at (0, 0, 0) tagged "Sol"
        glm::vec3 probe;                             // a point on its top
        bool walkable;
    };
    // Its top face centred on the object's origin.
    auto box = [](eng::GameObject& o, float thickness = 1.0f) -> eng::BoxCollider& {
        auto& b = o.AddComponent<eng::BoxCollider>();
        b.size = {6.0f, thickness, 6.0f};
        // Lowers the box by half its thickness, so a box 1 thick fills y from -1 to 0 and the
        // probe at the origin lies on its top.
        b.center = {0.0f, -0.5f * thickness, 0.0f};
        return b;
    };
    auto mesh = [](eng::GameObject& o, float rise, bool upward) {
        // The same two triangles wound in opposite directions: the first order gives normals with
        // positive y, the second with negative y.
        std::vector<std::uint32_t> up = {0, 2, 1, 0, 3, 2}, down = {0, 1, 2, 0, 2, 3};
        o.AddComponent<eng::MeshCollider>().SetMesh(Quad(rise), upward ? up : down);
    };
    // Rise over the quad's length of 4: about 1.46 for 20 degrees and 6.93 for 60. The slope limit
    // has to lie between them, and each ramp is probed at half its rise, the height at its middle.
    const float tan20 = std::tan(20.0f * 3.14159265f / 180.0f) * 4.0f;
    const float tan60 = std::tan(60.0f * 3.14159265f / 180.0f) * 4.0f;
    const Case cases[] = {
        {"a box", [&](eng::GameObject& o) { box(o); }, {0, 0, 0}, true},
        {"a box turned about the vertical",
         [&](eng::GameObject& o) {
             box(o);
             o.transform().SetEulerAngles({0.0f, 37.0f, 0.0f});
         },
         {1, 0, 1},
         true},
        {"a mirrored box",
         [&](eng::GameObject& o) {
             box(o);
             // A negative scale on one axis reverses the winding of transformed triangles, so the
             // top would seem to face down if the build took no account of mirroring.
             o.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
         },
         {0, 0, 0},
         true},
        {"a box tipped too steeply",
         [&](eng::GameObject& o) {
             box(o, 0.2f);  // thin, so that no side becomes a floor
             // Tipping by 60 degrees leaves one long side only 30 degrees from level, which is why
             // the thickness matters here.
             o.transform().SetEulerAngles({60.0f, 0.0f, 0.0f});
         },
         {0, 0, 0},
         false},
        {"a trigger box", [&](eng::GameObject& o) { box(o).isTrigger = true; }, {0, 0, 0}, false},
        {"a box switched off",
         [&](eng::GameObject& o) { box(o).SetEnabled(false); },
         {0, 0, 0},
         false},
        {"a box on an inactive object",
         [&](eng::GameObject& o) {
             box(o);
             o.SetActive(false);
         },
         {0, 0, 0},
         false},
        {"a box the rule leaves out",
         [&](eng::GameObject& o) {
             box(o);
             // The rule reads the tag when the surface builds, so changing it after the collider
             // is added still takes the box out.
             o.SetTag("Wall");
         },
         {0, 0, 0},
         false},
        {"a sphere",
         [&](eng::GameObject& o) {
             o.AddComponent<eng::SphereCollider>().radius = 3.0f;
             // Radius 3 with the centre at y = -3 puts the top of the sphere at the probe, so a
             // miss is due to the collider's kind and not to its place.
             o.transform().SetPosition({0.0f, -3.0f, 0.0f});
         },
         {0, 0, 0},
         false},
        {"a mesh facing up", [&](eng::GameObject& o) { mesh(o, 0.0f, true); }, {0, 0, 0}, true},
        {"a mesh facing down", [&](eng::GameObject& o) { mesh(o, 0.0f, false); }, {0, 0, 0}, false},
        {"a gentle mesh ramp",
         [&](eng::GameObject& o) { mesh(o, tan20, true); },
         {0, tan20 * 0.5f, 0},
         true},
        {"a mesh ramp steeper than the slope limit",
         [&](eng::GameObject& o) { mesh(o, tan60, true); },
         {0, tan60 * 0.5f, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ResetProcessState();
        eng::Engine local;
        eng::GameObject& o = local.CreateObject("Thing");
        // Tagged before the case runs, so that a case can replace the tag.
        o.SetTag("Sol");
        c.make(o);
        auto& surface = local.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
        surface.include = [](const eng::GameObject& g) { return g.CompareTag("Sol"); };
        surface.BuildNavMesh();
        EXPECT_EQ(surface.IsOnNavMesh(c.probe, 0.5f), c.walkable);
        // The thing is the only collider in its engine, so when it is not walkable there must be
        // no mesh at all.
        EXPECT_EQ(surface.HasData(), c.walkable);
    }
}

TEST_F(SurfaceTest, WithoutARuleEverySolidBoxAndMeshIsAFloor) {
    // Takes away the tag that Platform sets, to show that tags count for nothing without a rule.
    Platform({0.0f, 0.0f, 0.0f}).SetTag("Untagged");
    eng::GameObject& quad = engine.CreateObject("Quad");
    quad.transform().SetPosition({30.0f, 2.0f, 0.0f});
    quad.AddComponent<eng::MeshCollider>().SetMesh(Quad(0.0f), {0, 2, 1, 0, 3, 2});
    // Made by hand because the fixture's Surface installs the tag rule.
    auto& surface = engine.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
    surface.BuildNavMesh();
    EXPECT_TRUE(surface.IsOnNavMesh({0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(surface.IsOnNavMesh({30.0f, 2.0f, 0.0f}));
    EXPECT_EQ(surface.IslandCount(), 2);
}

TEST_F(SurfaceTest, NothingWalkableLeavesNoMesh) {
    // No floor was created, so the build finds nothing to walk on. Queries must then answer with
    // -1, false or an empty result, however wide the search.
    auto& surface = Surface();
    EXPECT_FALSE(surface.HasData());
    EXPECT_EQ(surface.IslandCount(), 0);
    EXPECT_FALSE(surface.IsOnNavMesh({0.0f, 0.0f, 0.0f}, 100.0f));
    EXPECT_EQ(surface.IslandOf({0.0f, 0.0f, 0.0f}), -1);
    EXPECT_FALSE(surface.ClosestPoint({0.0f, 0.0f, 0.0f}, 100.0f).has_value());
    EXPECT_TRUE(LogHas("nothing is walkable", eng::LogLevel::Warning));
}

TEST_F(SurfaceTest, ARebuildFollowsPlatformsThatMovedGrewOrWent) {
    auto course = Course();
    auto& surface = Surface();
    const std::uint64_t first = surface.revision();

    // CourseTop is the top face while the object's position is the box's centre, 0.5 lower. The
    // offset keeps the height, and the platform moves only sideways.
    course[1]->transform().SetPosition(CourseTop(1) + glm::vec3(30.0f, -0.5f, 0.0f));
    // Doubling x takes the half width from 7 to 14, so the probe 12 to the side below is on the
    // floor only if the rebuild saw the scale.
    course[2]->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    course[3]->SetActive(false);
    // Not yet: the mesh is what the last build saw.
    EXPECT_TRUE(surface.IsOnNavMesh(CourseTop(1)));
    surface.BuildNavMesh();
    EXPECT_NE(surface.revision(), first);

    EXPECT_FALSE(surface.IsOnNavMesh(CourseTop(1)));
    EXPECT_TRUE(surface.IsOnNavMesh(CourseTop(1) + glm::vec3(30.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(surface.IsOnNavMesh(CourseTop(2) + glm::vec3(12.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(surface.IsOnNavMesh(CourseTop(3)));
    // Moving and growing keep a platform as an island; only the inactive one is gone from the
    // five.
    EXPECT_EQ(surface.IslandCount(), 4);
}

TEST_F(SurfaceTest, BuildingTwiceOverTheSameCourseKeepsTheMesh) {
    Course();
    auto& surface = Surface();
    // The pointer and the revision are both kept, to show that an unchanged build neither replaces
    // the mesh nor counts as a new one.
    const eng::NavMesh* mesh = surface.navMesh();
    const std::uint64_t revision = surface.revision();
    surface.BuildNavMesh();
    EXPECT_EQ(surface.navMesh(), mesh);
    EXPECT_EQ(surface.revision(), revision);
    // A changed setting is a change.
    surface.agentRadius = 0.6f;
    surface.BuildNavMesh();
    EXPECT_NE(surface.revision(), revision);
    // With a radius of 0.6 the edge moves in to about 5.4, roughly 0.9 from this probe and within
    // the reach of 1.5.
    const auto edge = surface.ClosestPoint({0.0f, 0.0f, 6.3f}, 1.5f);
    ASSERT_TRUE(edge.has_value());
    EXPECT_NEAR(edge->z, 6.0f - 0.6f, 0.21f);
}

TEST_F(SurfaceTest, ALongCourseSpansManyTilesAsOneIslandPerPlatform) {
    // 150 long and 60 wide: several tiles each way, seams included.
    Platform({0.0f, 0.0f, 60.0f}, {60.0f, 150.0f});
    // Begins at z = 140, 5 beyond the end of the large platform and 3 higher, so it must remain a
    // second island.
    Platform({0.0f, 3.0f, 160.0f}, {14.0f, 40.0f});
    auto& surface = Surface();
    EXPECT_EQ(surface.IslandCount(), 2);
    // Opposite corners share an island only if the tiles between them are linked across their
    // seams.
    EXPECT_EQ(surface.IslandOf({-25.0f, 0.0f, -10.0f}), surface.IslandOf({25.0f, 0.0f, 130.0f}));
    // Steps of 3.7 sample the length of the platform, staying 1 inside its ends. The reach of 0.05
    // is small, so a crack at a seam is not bridged by the search.
    for (float z = -14.0f; z <= 134.0f; z += 0.37f * 10.0f) {
        EXPECT_TRUE(surface.IsOnNavMesh({3.1f, 0.0f, z}, 0.05f)) << z;
    }
}

// Built at once or on the worker, a build with bad settings gives nothing and says why, and the
// next good build goes ahead.
TEST_F(SurfaceTest, BadSettingsBuildNothingAndSaySo) {
    Course();
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on the worker" : "at once");
        // Clears the first pass's error, which would otherwise satisfy the log check of the
        // second.
        eng::Log::Clear();
        // Made by hand because the fixture's Surface would build with good settings before the bad
        // one could be set.
        auto& surface = engine.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
        surface.buildOnWorker = onWorker;
        surface.cellSize = 0.0f;
        surface.BuildNavMesh();
        // Asked before the log is read: the question waits for the worker, so the failed build is
        // over by then.
        EXPECT_FALSE(surface.HasData());
        EXPECT_TRUE(LogHas("NavMeshSurface on 'Navigation'", eng::LogLevel::Error));
        surface.cellSize = 0.2f;
        surface.BuildNavMesh();
        EXPECT_TRUE(surface.HasData());
        engine.Destroy(surface.gameObject());
        // Lets the destroyed surface go before the next pass creates another of the same name.
        Frames(1);
    }
}

// A surface that builds on a worker thread gives every answer the build made at once gives,
// through a rebuild too: whatever asks waits for the worker.
TEST_F(SurfaceTest, AWorkerBuildAnswersAsABuildMadeAtOnce) {
    auto course = Course();
    auto& now = Surface();
    auto& worker = engine.CreateObject("Worker").AddComponent<eng::NavMeshSurface>();
    worker.include = now.include;
    worker.buildOnWorker = true;
    const auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        // Asked first, while the build may still be running, so the revision itself has to wait
        // for the worker.
        EXPECT_EQ(worker.revision(), now.revision());
        // A failure here returns from the lambda only, and the test goes on to its next stage.
        ASSERT_TRUE(worker.HasData());
        EXPECT_EQ(worker.IslandCount(), now.IslandCount());
        for (int i = 0; i < 5; ++i) {
            // The offsets try the centre, a point near the corner and slightly raised, a place 30
            // to the side that is empty until platform 1 moves there, and the gap before the next
            // platform.
            for (const glm::vec3 off : {glm::vec3(0.0f), glm::vec3(6.6f, 0.3f, 5.5f),
                                        glm::vec3(30.0f, 0.0f, 0.0f), glm::vec3(0, 0, 10)}) {
                const glm::vec3 p = CourseTop(i) + off;
                EXPECT_EQ(worker.IslandOf(p), now.IslandOf(p));
                // Compared without a tolerance: the same input must give the same floats on either
                // thread.
                EXPECT_EQ(worker.ClosestPoint(p, 1.5f), now.ClosestPoint(p, 1.5f));
            }
        }
    };
    worker.BuildNavMesh();
    same("first build");
    // The same course again is no new build, even while the first is still on the worker.
    worker.RemoveData();
    // Both surfaces drop their data so that the next build is a real one. The worker is then asked
    // twice and the other once, and equal revisions show that the repeat was not counted.
    now.RemoveData();
    worker.BuildNavMesh();
    worker.BuildNavMesh();
    now.BuildNavMesh();
    same("built twice");

    course[1]->transform().SetPosition(CourseTop(1) + glm::vec3(30.0f, -0.5f, 0.0f));
    course[3]->SetActive(false);
    worker.BuildNavMesh();
    now.BuildNavMesh();
    same("after the course changed");
}

TEST_F(SurfaceTest, AWorkerBuildIsMadeAtOnceForAgentsAndWaitedForByNewOnes) {
    Platform({0.0f, 0.0f, 0.0f});
    Platform({0.0f, 0.0f, 40.0f});
    auto& waiting = Agent({0.0f, 0.0f, 0.0f}, "Waiting");
    // The agent is created before any surface exists, so it cannot have found a mesh yet.
    ASSERT_FALSE(waiting.isOnNavMesh());
    auto& surface = engine.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
    surface.buildOnWorker = true;
    surface.BuildNavMesh();
    // An agent on the world is told of the mesh as it is built: it is on it at once.
    EXPECT_TRUE(waiting.isOnNavMesh());

    // An agent in the world makes the build finish at once, so this one has to be gone before the
    // next build can stay on the worker.
    engine.Destroy(waiting.gameObject());
    Frames(1);
    // A changed cell size forces a new build; with the same settings the old mesh would be kept
    // and nothing would be left to wait for.
    surface.cellSize = 0.25f;
    surface.BuildNavMesh();
    // One switched on while the build is on the worker finds its place on the new mesh.
    auto& late = Agent({0.0f, 0.0f, 40.0f}, "Late");
    EXPECT_TRUE(late.isOnNavMesh());
    // The goal is on the agent's own platform, which runs from z = 34 to 46; the other one is
    // across a gap of 28.
    EXPECT_TRUE(late.SetDestination({2.0f, 0.0f, 41.0f}));
}

TEST_F(SurfaceTest, AWorkerBuildGoesWithItsSurface) {
    Course();
    auto& surface = engine.CreateObject("Navigation").AddComponent<eng::NavMeshSurface>();
    surface.buildOnWorker = true;
    surface.BuildNavMesh();
    // Waits for the first build to end, so that the one started below is the only one running when
    // the surface is destroyed.
    EXPECT_TRUE(surface.HasData());
    // Destroyed while its next build is still on the worker.
    surface.agentRadius = 0.5f;
    // The new radius makes this a real build and not a repeat that is skipped.
    surface.BuildNavMesh();
    engine.Destroy(surface.gameObject());
    Frames(1);
    // Getting here shows that the destruction completed with a build pending, and the lookup that
    // no surface was left behind.
    EXPECT_EQ(engine.FindObjectOfType<eng::NavMeshSurface>(), nullptr);
}

}  // namespace
}  // namespace nav_test
