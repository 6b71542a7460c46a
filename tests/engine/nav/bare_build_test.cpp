// The engine's build makes the mesh Recast and Detour make by themselves from the same
// triangles and settings (the benchmarks' baseline): the same polygons, the same paths.
#include <functional>
#include <ostream>
#include <vector>

#include "../../../bench/bare/recast_build.h"
#include "tests/engine/nav/nav_fixture.h"

namespace nav_test {
namespace {

// Each case lays out floors in a live engine, lets a surface build over them, and feeds the
// triangles and settings read back from that surface to nav_bare for a second mesh. The two are
// then held against each other by polygon count and by the corners of one path, found through the
// same helper on both queries. The scene has to be made before the surface, which builds as soon
// as it is created.
struct Case;

// The using lines make protected fixture members public, because the cases' lambdas are not
// members and reach the scene only through a BareBuildTest reference.
class BareBuildTest : public NavTest, public ::testing::WithParamInterface<Case> {
public:
    using NavTest::Course;
    using NavTest::engine;
    using NavTest::Platform;
};

struct Case {
    const char* name;
    std::function<void(BareBuildTest&)> make;
    glm::vec3 from, to;  // a path across the floors
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The corners of the straight path from `from` to `to`; empty when either end is off the mesh.
std::vector<glm::vec3> StraightPath(dtNavMeshQuery& query, const glm::vec3& from,
                                    const glm::vec3& to) {
    const dtQueryFilter filter;
    // Half extents: an end still counts as on the mesh up to 1 away in x and z and up to 2 in y.
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    dtPolyRef start = 0, end = 0;
    float a[3], b[3];
    // Detour reports success with a zero reference when no polygon lies in the box, so the
    // references are checked besides the status.
    if (dtStatusFailed(query.findNearestPoly(&from.x, extents, &filter, &start, a)) ||
        dtStatusFailed(query.findNearestPoly(&to.x, extents, &filter, &end, b)) || !start || !end) {
        return {};
    }
    dtPolyRef polys[256];
    int count = 0;
    query.findPath(start, end, a, b, &filter, polys, &count, 256);
    float corners[3 * 64];
    int cornerCount = 0;
    // Pulls the corridor of polygons tight into corner points, three floats each. The null
    // arguments decline the per-corner flags and polygon references.
    query.findStraightPath(a, b, polys, count, corners, nullptr, nullptr, &cornerCount, 64);
    std::vector<glm::vec3> out;
    for (int i = 0; i < cornerCount; ++i) {
        out.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    }
    return out;
}

TEST_P(BareBuildTest, TheEngineBuildsTheMeshTheLibraryBuildsFromTheSameTriangles) {
    GetParam().make(*this);
    auto& surface = Surface();
    ASSERT_TRUE(surface.HasData());
    // The scene has not changed since the surface was built, so gathering again gives the
    // triangles that build used.
    const auto input = nav_bare::MakeInput(surface.Gather(), surface.Settings());
    ASSERT_TRUE(input.has_value());
    const nav_bare::Result bare = nav_bare::Build(*input);
    ASSERT_TRUE(bare.mesh && bare.query);

    EXPECT_EQ(nav_bare::PolyCount(surface.navMesh()->mesh()), bare.polys);
    const std::vector<glm::vec3> ours =
        StraightPath(surface.navMesh()->query(), GetParam().from, GetParam().to);
    const std::vector<glm::vec3> theirs = StraightPath(*bare.query, GetParam().from, GetParam().to);
    // A path has at least its two ends. Without this, two empty paths would pass as equal.
    ASSERT_GE(ours.size(), 2u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::distance(ours[i], theirs[i]), 0.0f, 1e-4f);
    }
}

// A ramp of 4 x 4 rising 1.2 along +z, around the object's origin.
void Ramp(eng::GameObject& o) {
    o.SetTag("Sol");
    // This winding turns the normals up: the first triangle's points to (0, 16, -4.8). The slope
    // is atan(1.2 / 4), about 17 degrees.
    o.AddComponent<eng::MeshCollider>().SetMesh(
        {{-2.0f, 0.0f, -2.0f}, {2.0f, 0.0f, -2.0f}, {2.0f, 1.2f, 2.0f}, {-2.0f, 1.2f, 2.0f}},
        {0, 2, 1, 0, 3, 2});
}

INSTANTIATE_TEST_SUITE_P(
    Floors, BareBuildTest,
    ::testing::Values(Case{"FiveSteppedPlatforms",
                           [](BareBuildTest& scene) { scene.Course(); },
                           {-4.0f, 0.0f, -4.0f},
                           {4.0f, 0.0f, 5.0f}},
                      Case{"ManyTilesAndASmallerPlatform",
                           [](BareBuildTest& scene) {
                               // Covers z from -15 to 135. The smaller platform starts at z = 140
                               // and 3 higher, so it adds polygons that the path never crosses.
                               scene.Platform({0.0f, 0.0f, 60.0f}, {60.0f, 150.0f});
                               scene.Platform({0.0f, 3.0f, 160.0f}, {14.0f, 40.0f});
                           },
                           {-25.0f, 0.0f, -10.0f},
                           {25.0f, 0.0f, 130.0f}},
                      Case{"ATurnedPlatformARampToALedgeAndAWall",
                           [](BareBuildTest& scene) {
                               // Turned by 30 degrees, the square reaches z = 5 / cos 30, about
                               // 5.8, on its centre line, and so overlaps the foot of the ramp at
                               // z = 5.
                               scene.Platform({0.0f, 0.0f, 0.0f}, {10.0f, 10.0f})
                                   .transform()
                                   .SetEulerAngles({0.0f, 30.0f, 0.0f});
                               eng::GameObject& ramp = scene.engine.CreateObject("Ramp");
                               ramp.transform().SetPosition({0.0f, 0.0f, 7.0f});
                               Ramp(ramp);
                               scene.Platform({0.0f, 1.2f, 12.0f}, {8.0f, 6.0f});
                               eng::GameObject& wall = scene.engine.CreateObject("Wall");
                               wall.SetTag("Sol");
                               // The wall fills x from -1 to 3 at z = 12, where the direct line to
                               // the goal passes x = 1.7, so the path has to bend round it.
                               wall.transform().SetPosition({1.0f, 2.0f, 12.0f});
                               wall.AddComponent<eng::BoxCollider>().size = {4.0f, 2.0f, 0.5f};
                           },
                           {0.0f, 0.0f, 0.0f},
                           {2.0f, 1.2f, 14.0f}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace nav_test
