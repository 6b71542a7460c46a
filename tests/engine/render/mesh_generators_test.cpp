// Generated meshes: sizes, vertex counts, outward normals and the winding that matches them.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/mesh_generators.h"

namespace {

using eng::SharedMesh;
namespace meshes = eng::meshes;

// `make` is a callable rather than a finished mesh, so generation runs inside the test body, where
// a failure is reported under that shape's name. `size` is the full extent along each axis, not
// half of it.
struct Shape {
    const char* name;
    std::function<SharedMesh()> make;
    // Repeated vertices count too: a cylinder of 16 segments has a side grid of 17 x 2, whose last
    // column repeats the first at the seam, and two discs of 18, which makes 34 + 36 = 70.
    std::size_t vertices;
    glm::vec3 size;
};

class MeshShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(MeshShapeTest, HasItsSizeCountsUnitNormalsAndOutwardWinding) {
    const Shape& s = GetParam();
    const SharedMesh m = s.make();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->VertexCount(), s.vertices);
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    // This has to stop the test, because the loop below reads i + 1 and i + 2 and would run past
    // the end on a leftover index.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    const meshes::Bounds b = meshes::ComputeBounds(*m);
    EXPECT_NEAR(b.Size().x, s.size.x, 1e-3f);
    EXPECT_NEAR(b.Size().y, s.size.y, 1e-3f);
    EXPECT_NEAR(b.Size().z, s.size.z, 1e-3f);
    // Together with the sizes this fixes both ends of each axis: the 2 x 3 x 4 box must span
    // -1..1, -1.5..1.5 and -2..2.
    EXPECT_NEAR(glm::length(b.Center()), 0.0f, 1e-3f);
    for (const glm::vec3& n : m->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
    int faces = 0;
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const auto a = m->indices[i], bi = m->indices[i + 1], c = m->indices[i + 2];
        // Checked before the positions are read, since an index past the vertices would read
        // outside the vectors.
        ASSERT_LT(std::max({a, bi, c}), m->VertexCount());
        // The cross product of two edges points to the side from which a, bi, c run
        // counter-clockwise, so swapping two indices flips its sign.
        const glm::vec3 face =
            glm::cross(m->positions[bi] - m->positions[a], m->positions[c] - m->positions[a]);
        // A triangle without area has no direction: its zero vector would fail the comparison
        // below whatever its winding.
        if (glm::length(face) < 1e-7f) continue;  // the poles' collapsed triangles
        // The sum stands for the normal of the whole face. It needs no normalising, as only the
        // sign of the dot product is used.
        const glm::vec3 n = m->normals[a] + m->normals[bi] + m->normals[c];
        EXPECT_GT(glm::dot(face, n), 0.0f) << s.name << " triangle " << i / 3;
        ++faces;
    }
    // Without this a mesh with no triangles, or with collapsed ones only, would pass the loop
    // untested.
    EXPECT_GT(faces, 0);
}

// A scene keeps hundreds of generated meshes: each holds its data and no spare room (a count
// reserved too small grows the vectors to twice their size, one too large wastes the rest).
TEST_P(MeshShapeTest, HoldsExactlyItsData) {
    const SharedMesh m = GetParam().make();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->positions.capacity(), m->positions.size());
    EXPECT_EQ(m->normals.capacity(), m->normals.size());
    EXPECT_EQ(m->uvs.capacity(), m->uvs.size());
    EXPECT_EQ(m->indices.capacity(), m->indices.size());
}

// Vertex counts: grids of (u + 1) x (v + 1), discs of a centre and (segments + 1) rim points.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshShapeTest,
    ::testing::Values(
        Shape{"Box",
              [] {
                  // 24 is six faces of four corners: each corner is stored three times, since each
                  // face needs its own normal there.
                  return meshes::Box({2, 3, 4});
              },
              24,
              {2, 3, 4}},
        Shape{"Plane",
              [] {
                  // The second number is the depth: the plane lies flat, so 6 appears along z and
                  // y has no extent.
                  return meshes::Plane({10, 6});
              },
              4,
              {10, 0, 6}},
        Shape{"Quad",
              [] {
                  // Unlike the plane, the quad stands upright in x and y, with no depth.
                  return meshes::Quad({2, 1});
              },
              4,
              {2, 1, 0}},
        Shape{"Cylinder",
              [] { return meshes::Cylinder(0.5f, 2.0f, 16); },
              17 * 2 + 2 * 18,
              {1, 2, 1}},
        Shape{"Cone", [] { return meshes::Cone(1.0f, 2.0f, 12); }, 13 * 2 + 14, {2, 2, 2}},
        Shape{"Sphere", [] { return meshes::Sphere(0.5f, 12, 8); }, 13 * 9, {1, 1, 1}},
        Shape{"Capsule", [] { return meshes::Capsule(0.5f, 3.0f, 12, 4); }, 13 * 10, {1, 3, 1}},
        Shape{
            "Torus", [] { return meshes::Torus(1.0f, 0.25f, 16, 8); }, 17 * 9, {2.5f, 0.5f, 2.5f}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(MeshPathTest, StripsAndTubesFollowTheirPathAndSkipRepeatedPoints) {
    const glm::vec3 path[] = {{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}};
    const SharedMesh strip = meshes::Strip(path, 4.0f);
    // Four points with one repeated leave three distinct ones, and each gives a left and a right
    // vertex.
    EXPECT_EQ(strip->VertexCount(), 2u * 3u);
    meshes::Bounds b = meshes::ComputeBounds(*strip);
    EXPECT_NEAR(b.Size().x, 4.0f, 1e-4f);
    EXPECT_NEAR(b.Size().z, 10.0f, 1e-4f);
    for (const glm::vec3& n : strip->normals) EXPECT_NEAR(n.y, 1.0f, 1e-4f);  // the floor faces up
    EXPECT_NEAR(strip->uvs.back().y, 10.0f, 1e-4f);  // v runs the distance along the path

    const SharedMesh tube = meshes::Tube(path, 1.0f, 8);
    // A ring of 8 sides has 9 vertices, the first repeated to close the seam, and there are three
    // rings.
    EXPECT_EQ(tube->VertexCount(), 9u * 3u);
    b = meshes::ComputeBounds(*tube);
    // Eight sides put a vertex every 45 degrees, so the ring reaches both axes and measures the
    // full diameter. Six sides would fall short on one of them.
    EXPECT_NEAR(b.Size().x, 2.0f, 1e-3f);
    EXPECT_NEAR(b.Size().y, 2.0f, 1e-3f);

    for (const SharedMesh& m : {strip, tube}) {
        EXPECT_EQ(m->positions.capacity(), m->positions.size()) << m->name;
        EXPECT_EQ(m->indices.capacity(), m->indices.size()) << m->name;
    }

    // A path too short to have a direction yields a mesh without vertices, not a null pointer: the
    // results are dereferenced unchecked.
    const glm::vec3 single[] = {{1, 2, 3}};
    EXPECT_EQ(meshes::Strip(single, 1.0f)->VertexCount(), 0u);
    EXPECT_EQ(meshes::Tube({}, 1.0f)->VertexCount(), 0u);
}

TEST(MeshPathTest, CatmullRomPassesThroughEveryControlPoint) {
    const glm::vec3 controls[] = {{0, 0, 0}, {2, 1, 4}, {-3, 0, 9}, {1, 2, 15}};
    const auto points = meshes::CatmullRom(controls, 5);
    // Four controls bound three spans of five points, and the last control is added at the end.
    // Control k therefore sits at index 5k, the last one at 15.
    ASSERT_EQ(points.size(), 3u * 5u + 1u);
    for (int k = 0; k < 4; ++k) {
        const glm::vec3 p = points[static_cast<std::size_t>(k * 5)];
        EXPECT_NEAR(glm::distance(p, controls[k]), 0.0f, 1e-5f) << k;
    }
}

TEST(MeshNormalsTest, SmoothNormalsJoinTheFacesMeetingAtACorner) {
    const SharedMesh box = meshes::Box({2, 2, 2});
    // The corner (1, 1, 1) is stored with the normals +x, +y and +z. Joining them needs a match by
    // position, as the faces share no indices, and gives (1, 1, 1) / sqrt(3).
    const auto smooth = meshes::SmoothNormals(*box);
    ASSERT_EQ(smooth.size(), box->VertexCount());
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        // Every box vertex is a corner where three faces meet: the normal points out along
        // the diagonal through it.
        const glm::vec3 expected = glm::normalize(box->positions[i]);
        EXPECT_NEAR(glm::dot(smooth[i], expected), 1.0f, 1e-4f);
    }
    // A sphere's seam and poles repeat vertices with the same normal: nothing changes.
    const SharedMesh sphere = meshes::Sphere(1.0f, 8, 6);
    const auto round = meshes::SmoothNormals(*sphere);
    for (std::size_t i = 0; i < round.size(); ++i)
        EXPECT_NEAR(glm::dot(round[i], sphere->normals[i]), 1.0f, 1e-4f);
}

TEST(MeshNormalsTest, PaintingGivesEveryVertexTheColourAndMarksTheMeshChanged) {
    const SharedMesh m = meshes::Cone();
    // Read before painting, because Paint changes the mesh in place and the old number would be
    // lost.
    const auto before = m->version;
    meshes::Paint(*m, {10, 20, 30, 255});
    EXPECT_EQ(m->colors.size(), m->VertexCount());
    EXPECT_EQ(m->colors.front(), (eng::Color32{10, 20, 30, 255}));
    EXPECT_GT(m->version, before);
}

}  // namespace
