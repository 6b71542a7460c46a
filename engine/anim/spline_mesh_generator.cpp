/*
 * Sweeps a cross-section along a spline, or bends copies of ready-made meshes onto it, and writes
 * the result into one shared mesh. The mesh is built on first use by mesh() or Awake(), and again
 * at each call of Regenerate(), which empties the same mesh object, picks the builder from the
 * shape and then colours the vertices. Both builders place vertices through FrameOf(), which turns
 * a spline sample into axes in the mesh's space. The order in which they append vertices is what
 * Layout() reports to painters, so the two must change together.
 */
#include "engine/anim/spline_mesh_generator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/anim/spline.h"
#include "engine/base/log.h"
#include "engine/core/game_object.h"

namespace eng {
namespace {

// A sample's frame in the mesh's space.
struct Frame {
    glm::vec3 position, right, up, forward;
};

// The axes come out perpendicular even when toLocal scales unevenly, because up is straightened
// against forward after the transform, not before.
Frame FrameOf(const SplineSample& s, const glm::mat4& toLocal) {
    const glm::mat3 linear(toLocal);
    Frame f;
    f.position = glm::vec3(toLocal * glm::vec4(s.position, 1.0f));
    f.forward = glm::normalize(linear * s.direction);
    glm::vec3 up = linear * s.up;
    // Takes away the part of up that runs along forward, leaving the part perpendicular to it.
    up -= glm::dot(up, f.forward) * f.forward;
    // When up runs along forward almost nothing is left, and normalizing that would give NaN,
    // hence the length test first.
    f.up = glm::dot(up, up) > 1e-12f ? glm::normalize(up) : s.up;
    // This operand order makes right +x when up is +y and forward is +z, the axes segment meshes
    // are modelled in.
    f.right = glm::cross(f.up, f.forward);
    return f;
}

// One vertex of a cross-section, in (right, up) coordinates.
struct SectionVertex {
    glm::vec2 offset;
    glm::vec2 normal;
    float u;
};

// The section's vertices, and the pairs of them that bound one band of faces. Each pair
// (a, b) runs so that forward × (b − a) points out of the shape.
struct Section {
    std::vector<SectionVertex> vertices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bands;
};

// A width of 2 with no thickness gives vertices at x = -1 (u = 0) and x = 1 (u = 1) and one band.
// With a thickness there are four bands and eight vertices: corners are doubled so that each face
// keeps its own flat normal and its own u from 0 to 1.
Section StripSection(const SplineStrip& strip) {
    const float w = strip.width * 0.5f;
    Section s;
    auto face = [&](glm::vec2 a, glm::vec2 b, glm::vec2 n) {
        const auto i = static_cast<std::uint32_t>(s.vertices.size());
        s.vertices.push_back({a, n, 0.0f});
        s.vertices.push_back({b, n, 1.0f});
        s.bands.emplace_back(i, i + 1);
    };
    if (strip.thickness <= 0.0f) {
        face({-w, 0.0f}, {w, 0.0f}, {0.0f, 1.0f});
        return s;
    }
    const float h = strip.thickness * 0.5f;
    face({-w, h}, {w, h}, {0.0f, 1.0f});     // top
    face({w, h}, {w, -h}, {1.0f, 0.0f});     // right
    face({w, -h}, {-w, -h}, {0.0f, -1.0f});  // bottom
    face({-w, -h}, {-w, h}, {-1.0f, 0.0f});  // left
    return s;
}

Section TubeSection(const SplineTube& tube) {
    const int sides = std::max(3, tube.sides);
    Section s;
    // Clockwise seen from behind, so that the faces look outwards; the seam vertex repeats
    // with u = 1.
    for (int k = 0; k <= sides; ++k) {
        // The minus sign turns the ring clockwise. With 4 sides, k = 0 lies at (1, 0), k = 1 at
        // (0, -1), and k = 4 is back at (1, 0) with u = 1, so the texture closes without running
        // backwards over the last face.
        const float a = -2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / sides;
        const glm::vec2 n(std::cos(a), std::sin(a));
        s.vertices.push_back({n * tube.radius, n, static_cast<float>(k) / sides});
        if (k > 0) s.bands.emplace_back(k - 1, k);
    }
    return s;
}

}  // namespace

SplineMeshGenerator::SplineMeshGenerator(Shape shape, Color32 baseColor)
    : shape_(std::move(shape)), base_color_(baseColor) {}

const SharedMesh& SplineMeshGenerator::mesh() {
    if (!generated_) Regenerate();
    return mesh_;
}

// The empty list is static so that the returned reference stays valid for strips and tubes.
const std::vector<SplineMeshChannel>& SplineMeshGenerator::Channels() const {
    static const std::vector<SplineMeshChannel> kNone;
    const auto* channels = std::get_if<std::vector<SplineMeshChannel>>(&shape_);
    return channels ? *channels : kNone;
}

// Calls mesh() first so that the vertex count is that of a built mesh. A box strip over 50 samples
// has 400 vertices, giving 8 per sample and a step of 0.02. For segments, the first mesh of the
// first channel stands for all copies: 24 vertices and a count of 10 give {24, 0.1}. A zero layout
// means there is nothing to map, so check for it before dividing by the step.
SplineMeshLayout SplineMeshGenerator::Layout() {
    const Mesh& m = *mesh();
    if (RepeatsSegments()) {
        const auto& channels = Channels();
        if (channels.empty() || channels.front().meshes.empty() ||
            !channels.front().meshes.front() || channels.front().count <= 0) {
            return {};
        }
        return {channels.front().meshes.front()->VertexCount(),
                1.0 / static_cast<double>(channels.front().count)};
    }
    const Spline* spline = GetComponent<Spline>();
    const std::size_t samples = spline ? spline->SampleCount() : 0;
    if (samples == 0) return {};
    return {m.VertexCount() / samples, 1.0 / static_cast<double>(samples)};
}

void SplineMeshGenerator::ResetColors() {
    Mesh& m = *mesh();
    std::fill(m.colors.begin(), m.colors.end(), base_color_);
    m.Touch();
}

void SplineMeshGenerator::Awake() {
    if (!generated_) Regenerate();
}

void SplineMeshGenerator::Regenerate() {
    // Set even if no spline is found, so mesh() then keeps returning the empty mesh until
    // Regenerate() is called again.
    generated_ = true;
    Mesh& m = *mesh_;
    m.name = gameObject().name() + " (spline mesh)";
    // The arrays are emptied in place, not replaced by a new mesh, because others hold the same
    // SharedMesh.
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.colors.clear();
    m.indices.clear();
    if (const Spline* spline = GetComponent<Spline>()) {
        if (RepeatsSegments()) {
            BuildSegments(*spline, m);
        } else {
            BuildSections(*spline, m);
        }
    } else if (!warned_no_spline_) {
        warned_no_spline_ = true;
        Log::Warning("SplineMeshGenerator on '" + gameObject().name() + "' has no Spline");
    }
    // Sized after the builders have run, to keep one colour per vertex. Painted colours are lost
    // here.
    m.colors.assign(m.positions.size(), base_color_);
    m.Touch();
}

// Must not be called with a segment shape: std::get would throw.
void SplineMeshGenerator::BuildSections(const Spline& spline, Mesh& out) const {
    const Section section = std::holds_alternative<SplineTube>(shape_)
                                ? TubeSection(std::get<SplineTube>(shape_))
                                : StripSection(std::get<SplineStrip>(shape_));
    const auto& samples = spline.Samples();
    const glm::mat4 toLocal = spline.PointsToLocal();
    const double length = spline.Curve().Length();
    const std::size_t per = section.vertices.size();
    out.positions.reserve(samples.size() * per);
    out.normals.reserve(samples.size() * per);
    out.uvs.reserve(samples.size() * per);
    for (const SplineSample& sample : samples) {
        const Frame f = FrameOf(sample, toLocal);
        // v grows with distance along the curve, so the texture repeats instead of stretching: at
        // percent 0.25 of a curve 20 long, v is 5.
        const float v = static_cast<float>(sample.percent * length);
        for (const SectionVertex& sv : section.vertices) {
            out.positions.push_back(f.position + f.right * sv.offset.x + f.up * sv.offset.y);
            out.normals.push_back(glm::normalize(f.right * sv.normal.x + f.up * sv.normal.y));
            out.uvs.emplace_back(sv.u, v);
        }
    }
    // Written as i + 1 < size because size - 1 would wrap round when there are no samples.
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const auto here = static_cast<std::uint32_t>(i * per);
        const auto next = static_cast<std::uint32_t>((i + 1) * per);
        for (const auto& [a, b] : section.bands) {
            // Two triangles per quad, wound to face outwards. For a flat strip (per = 2) at i = 3,
            // here is 6 and next is 8, giving 6, 8, 7 and 7, 8, 9.
            out.indices.insert(out.indices.end(),
                               {here + a, next + a, here + b, here + b, next + a, next + b});
        }
    }
}

void SplineMeshGenerator::BuildSegments(const Spline& spline, Mesh& out) const {
    const glm::mat4 toLocal = spline.PointsToLocal();
    const SplineCurve& curve = spline.Curve();
    bool missing = false;
    for (const SplineMeshChannel& channel : Channels()) {
        if (channel.count <= 0 || channel.meshes.empty()) continue;
        for (int k = 0; k < channel.count; ++k) {
            const SharedMesh& piece =
                channel.meshes[static_cast<std::size_t>(k) % channel.meshes.size()];
            // A null mesh still uses up its stretch of the spline, leaving a gap; the warning
            // waits until after the loops so that it is logged once per build.
            if (!piece) {
                missing = true;
                continue;
            }
            float zMin = std::numeric_limits<float>::max();
            float zMax = std::numeric_limits<float>::lowest();
            for (const glm::vec3& p : piece->positions) {
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
            }
            const float span = zMax - zMin;
            // Read before this copy adds vertices, since the piece's own indices count from 0.
            const auto base = static_cast<std::uint32_t>(out.positions.size());
            for (std::size_t i = 0; i < piece->positions.size(); ++i) {
                const glm::vec3& p = piece->positions[i];
                // A piece with no depth along z sits wholly at the start of its stretch.
                const double t = span > 0.0f ? (p.z - zMin) / span : 0.0;
                // Each vertex gets its own frame, which is what bends the piece. With 4 copies, a
                // vertex halfway along copy 1 lands on (1 + 0.5) / 4 = 0.375. Its z is spent on
                // this, so only x and y offset it below.
                const Frame f = FrameOf(curve.Evaluate((k + t) / channel.count), toLocal);
                out.positions.push_back(f.position + f.right * p.x + f.up * p.y);
                const glm::vec3 n =
                    i < piece->normals.size() ? piece->normals[i] : glm::vec3(0, 1, 0);
                const glm::vec3 bent = f.right * n.x + f.up * n.y + f.forward * n.z;
                // A zero normal in the source mesh cannot be normalized, so the frame's up
                // replaces it.
                out.normals.push_back(glm::dot(bent, bent) > 0.0f ? glm::normalize(bent) : f.up);
                out.uvs.push_back(i < piece->uvs.size() ? piece->uvs[i] : glm::vec2(0.0f));
            }
            for (std::uint32_t index : piece->indices) out.indices.push_back(base + index);
        }
    }
    if (missing) {
        Log::Warning("SplineMeshGenerator on '" + gameObject().name() +
                     "' skips empty segment meshes");
    }
}

// Reads mesh_ directly, so describing a generator does not trigger a build.
Json SplineMeshGenerator::Describe() const {
    return {{"repeatsSegments", RepeatsSegments()},
            {"vertices", mesh_->VertexCount()},
            {"version", mesh_->version}};
}

}  // namespace eng
