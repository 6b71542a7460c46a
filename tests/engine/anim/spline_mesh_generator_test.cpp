// The spline mesh generator: shapes that face outwards, the vertex layout painters rely on,
// and vertex colours that survive frames until the spline is rebuilt.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/spline.h"
#include "engine/anim/spline_mesh_generator.h"
#include "engine/base/process_state.h"
#include "engine/core/engine.h"

namespace {

using eng::Color32;
using eng::SplineMeshGenerator;

// Builds meshes along a curved spline and checks their geometry, their vertex order and the
// lifetime of their colours. Make puts a spline and then a generator on one object, and the mesh
// can be read straight away, without running a frame. Layout ties the two together: dividing a
// vertex index by segmentVertexCount gives the sample or copy it belongs to. The mesh is shared,
// so tests write colours into it directly and then watch which calls replace them. Those calls are
// a rebuild of the spline and ResetColors; frames alone leave the colours as they are.
const std::vector<glm::vec3> kSlide = {{0, 0, 0}, {1, -1, 6}, {-2, -3, 12}, {0, -4, 18}};
constexpr Color32 kBase{200, 200, 200, 255};
constexpr Color32 kPaint{255, 0, 0, 255};

// A unit box segment from z 0 to 1: 24 vertices with flat normals.
eng::SharedMesh BoxSegment() {
    auto m = std::make_shared<eng::Mesh>();
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& normal : n) {
        // Two axes across the face, chosen so that the winding faces along the normal.
        const glm::vec3 a = std::abs(normal.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        // Crossing a with this b gives the normal back, so corners taken first along a and then
        // along b wind to face outwards.
        const glm::vec3 b = glm::cross(normal, a);
        // Taken before the face's corners are added, so the indices below refer to its own four
        // vertices.
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        // The box is centred on the axis in x and y but runs from 0 to 1 in z: the +z face has its
        // centre at z 1, the -z face at z 0.
        const glm::vec3 centre = glm::vec3(0, 0, 0.5f) + normal * 0.5f;
        for (const glm::vec2 c :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            m->positions.push_back(centre + (a * c.x + b * c.y) * 0.5f);
            m->normals.push_back(normal);
            m->uvs.emplace_back(c * 0.5f + 0.5f);
        }
        // Two triangles share the diagonal from the first corner to the third, giving 36 indices
        // for the six faces.
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

class SplineMeshGeneratorTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;
    SplineMeshGeneratorTest() { eng::ResetProcessState(); }

    SplineMeshGenerator& Make(SplineMeshGenerator::Shape shape) {
        auto& o = engine.CreateObject("Slide");
        // Added before the generator, which builds its mesh from the spline on the same object.
        spline = &o.AddComponent<eng::Spline>(kSlide);
        return o.AddComponent<SplineMeshGenerator>(std::move(shape), kBase);
    }

    eng::Engine engine;
    eng::Spline* spline = nullptr;
};

struct ShapeCase {
    const char* name;
    SplineMeshGenerator::Shape shape;
};

// Makes fresh shapes on each call, so a test may move them out of the list.
std::vector<ShapeCase> Shapes() {
    return {{"flat strip", eng::SplineStrip{2.0f, 0.0f}},
            {"thick strip", eng::SplineStrip{2.0f, 0.4f}},
            {"tube", eng::SplineTube{0.5f, 8}},
            {"segments", std::vector<eng::SplineMeshChannel>{{{BoxSegment()}, 6}}}};
}

TEST_F(SplineMeshGeneratorTest, EveryShapeIsWoundToFaceTheWayItsNormalsPoint) {
    for (ShapeCase& c : Shapes()) {
        SCOPED_TRACE(c.name);
        eng::ResetProcessState();
        SplineMeshGenerator& generator = Make(std::move(c.shape));
        const eng::Mesh& m = *generator.mesh();
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.normals.size(), m.VertexCount());
        ASSERT_EQ(m.colors.size(), m.VertexCount());
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3& a = m.positions[m.indices[t]];
            const glm::vec3& b = m.positions[m.indices[t + 1]];
            const glm::vec3& d = m.positions[m.indices[t + 2]];
            // The cross product points to the side the triangle faces, and its length is twice the
            // area. A triangle with next to no area has no usable direction and is passed over.
            const glm::vec3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-8f) continue;
            // Being above zero means less than a right angle apart, so smooth normals that lean
            // away from the flat face still pass.
            EXPECT_GT(glm::dot(face, m.normals[m.indices[t]]), 0.0f) << "triangle " << t / 3;
        }
        // The mesh reference is not used past this point. The step after it lets the destruction
        // take effect before the next shape makes another object of the same name.
        engine.Destroy(generator.gameObject());
        engine.Step(kFrame);
    }
}

// The flat strip is left out: its vertices lie sideways from the spline, at right angles to their
// normals, so the dot product would be zero.
TEST_F(SplineMeshGeneratorTest, ClosedShapesHaveTheirNormalsPointingAwayFromTheSpline) {
    for (SplineMeshGenerator::Shape shape :
         {SplineMeshGenerator::Shape(eng::SplineStrip{2.0f, 0.4f}),
          SplineMeshGenerator::Shape(eng::SplineTube{0.5f, 8})}) {
        eng::ResetProcessState();
        SplineMeshGenerator& generator = Make(std::move(shape));
        const eng::Mesh& m = *generator.mesh();
        const auto layout = generator.Layout();
        for (std::size_t v = 0; v < m.VertexCount(); ++v) {
            // Whole-number division finds the sample: with 8 vertices to a sample, vertex 19
            // belongs to sample 2.
            const glm::vec3 centre = spline->Samples()[v / layout.segmentVertexCount].position;
            EXPECT_GT(glm::dot(m.normals[v], m.positions[v] - centre), 0.0f) << v;
        }
        engine.Destroy(generator.gameObject());
        engine.Step(kFrame);
    }
}

TEST_F(SplineMeshGeneratorTest, EachSampleOwnsItsRunOfVertices) {
    SplineMeshGenerator& generator = Make(eng::SplineStrip{2.0f, 0.0f});
    const eng::Mesh& m = *generator.mesh();
    const eng::SplineMeshLayout layout = generator.Layout();
    const auto& samples = spline->Samples();
    ASSERT_EQ(layout.segmentVertexCount * samples.size(), m.VertexCount());
    // The step divides by the number of samples and not by the gaps between them: ten samples give
    // 0.1, not a ninth.
    EXPECT_DOUBLE_EQ(layout.step, 1.0 / double(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t k = 0; k < layout.segmentVertexCount; ++k) {
            const glm::vec3 v = m.positions[i * layout.segmentVertexCount + k];
            // A strip 2 units wide puts each of its vertices 1 unit from the sample in the middle.
            EXPECT_NEAR(glm::length(v - samples[i].position), 1.0f, 1e-4f) << i << "/" << k;
        }
    }
}

TEST_F(SplineMeshGeneratorTest, RepeatedSegmentsCoverTheSplineCopyAfterCopy) {
    const eng::SharedMesh box = BoxSegment();
    SplineMeshGenerator& generator = Make(std::vector<eng::SplineMeshChannel>{{{box}, 6}});
    ASSERT_TRUE(generator.RepeatsSegments());
    const eng::SplineMeshLayout layout = generator.Layout();
    EXPECT_EQ(layout.segmentVertexCount, box->VertexCount());
    EXPECT_DOUBLE_EQ(layout.step, 1.0 / 6.0);
    const eng::Mesh& m = *generator.mesh();
    ASSERT_EQ(m.VertexCount(), 6 * box->VertexCount());
    // Copy k starts at percent k / 6 and ends at (k + 1) / 6: the centre of its front and back
    // faces lies on the spline there.
    for (int k = 0; k < 6; ++k) {
        for (int end = 0; end < 2; ++end) {
            glm::vec3 sum(0.0f);
            int n = 0;
            for (std::size_t v = 0; v < box->VertexCount(); ++v) {
                // Side faces also have corners at z 0 and 1, so the normal is tested too, which
                // leaves the four corners of one end face. Comparing z exactly works because the
                // box is built from halves.
                if (box->positions[v].z != float(end) || box->normals[v].z == 0.0f) continue;
                sum += m.positions[k * box->VertexCount() + v];
                ++n;
            }
            // The far end of copy k and the near end of copy k + 1 ask for the same percent, so
            // passing for both also proves that the copies meet without a gap.
            const glm::vec3 onSpline = spline->Curve().Evaluate((k + end) / 6.0).position;
            EXPECT_LT(glm::length(sum / float(n) - onSpline), 1e-4f) << k << "/" << end;
        }
    }
}

TEST_F(SplineMeshGeneratorTest, PaintedColoursSurviveFramesAndGoOnlyWithARebuild) {
    SplineMeshGenerator& generator = Make(eng::SplineStrip{2.0f, 0.0f});
    // Held so that later checks can tell this same mesh, refilled, from a new one with equal
    // contents.
    const eng::SharedMesh mesh = generator.mesh();
    for (const Color32& c : mesh->colors) ASSERT_EQ(c, kBase);

    // A painter's frame: read all colours, paint a range, write them back.
    std::vector<Color32> colours = mesh->colors;
    // Six vertices, 4 to 9. The rest keep the base colour, so losing either part would show in the
    // comparison.
    std::fill(colours.begin() + 4, colours.begin() + 10, kPaint);
    mesh->colors = colours;
    mesh->Touch();
    engine.RunFrames(10, kFrame);
    EXPECT_EQ(generator.mesh(), mesh);
    EXPECT_EQ(mesh->colors, colours);

    int notices = 0;
    std::uint64_t versionSeen = 0;
    // Reads the version while the event is being raised, which shows whether the mesh was refilled
    // before the listeners ran. A check after SetPoints could not tell.
    spline->onRebuild.AddListener([&] {
        ++notices;
        versionSeen = generator.mesh()->version;
    });
    // Taken after the painter's Touch and the ten frames, so the rise checked below belongs to the
    // rebuild.
    const std::uint64_t before = mesh->version;
    spline->SetPoints({{0, 0, 0}, {0, -2, 9}});
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(generator.mesh(), mesh);  // the same mesh, refilled
    EXPECT_GT(versionSeen, before);     // before the listeners heard of it
    // The new spline may have a different number of vertices, so the colours must be resized as
    // well as repainted.
    ASSERT_EQ(mesh->colors.size(), mesh->VertexCount());
    for (const Color32& c : mesh->colors) EXPECT_EQ(c, kBase);
}

TEST_F(SplineMeshGeneratorTest, ShapeChangesWaitForTheNextRebuild) {
    SplineMeshGenerator& generator = Make(eng::SplineStrip{2.0f, 0.0f});
    const std::size_t flat = generator.mesh()->VertexCount();
    generator.SetShape(eng::SplineTube{0.5f, 8});
    generator.SetBaseColor(kPaint);
    // Neither setter marks the mesh for rebuilding, so these frames leave the old strip in place.
    engine.RunFrames(3, kFrame);
    EXPECT_EQ(generator.mesh()->VertexCount(), flat);
    spline->Rebuild();
    EXPECT_NE(generator.mesh()->VertexCount(), flat);
    // The new base colour arrives with the same rebuild as the new shape.
    EXPECT_EQ(generator.mesh()->colors.front(), kPaint);
}

TEST_F(SplineMeshGeneratorTest, ResetColorsRepaintsTheBaseWithoutRebuilding) {
    SplineMeshGenerator& generator = Make(eng::SplineStrip{2.0f, 0.0f});
    const eng::SharedMesh mesh = generator.mesh();
    // A copy, because the mesh itself is changed in place.
    const std::vector<glm::vec3> positions = mesh->positions;
    std::fill(mesh->colors.begin(), mesh->colors.end(), kPaint);
    generator.ResetColors();
    for (const Color32& c : mesh->colors) EXPECT_EQ(c, kBase);
    EXPECT_EQ(mesh->positions, positions);
}

TEST_F(SplineMeshGeneratorTest, AWorldSplineIsBuiltInItsObjectsLocalSpace) {
    auto& o = engine.CreateObject("Slide");
    o.transform().SetPosition({0, 10, 0});
    spline = &o.AddComponent<eng::Spline>(std::vector<glm::vec3>{{0, 10, 0}, {0, 10, 5}},
                                          eng::SplineSpace::World);
    auto& generator = o.AddComponent<SplineMeshGenerator>(eng::SplineStrip{2.0f, 0.0f});
    // The object and the spline are both at world height 10, so the local height is 0. World
    // positions written straight into the mesh would read 10 here and be drawn at 20.
    for (const glm::vec3& p : generator.mesh()->positions) EXPECT_NEAR(p.y, 0.0f, 1e-5f);
}

}  // namespace
