/*
 * Generates meshes from formulas: solids, flat sheets, and strips and tubes swept along a path,
 * with helpers for splines, bounds, smoothed normals and painting. A shape starts as a named empty
 * mesh and hands Grid a function from grid coordinates to a vertex; Grid stores the vertices and
 * picks the winding from their normals. Disc adds flat round ends, while Strip and Tube first turn
 * their path into Frames. Pieces are appended to the same mesh, so room is reserved for the sum of
 * their counts before they are added.
 */
#include "engine/render/mesh_generators.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace eng::meshes {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Appends to all three arrays together, so one index addresses a vertex's position, normal and uv.
// The returned index is what the triangles refer to.
std::uint32_t Push(Mesh& m, const Vertex& v) {
    m.positions.push_back(v.position);
    m.normals.push_back(v.normal);
    m.uvs.push_back(v.uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Triangle a, b, c, or a, c, b when `flip`.
void Tri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, bool flip) {
    m.indices.insert(m.indices.end(), {a, flip ? c : b, flip ? b : c});
}

// A (nu + 1) x (nv + 1) grid of vertices from `at(i, j)`, joined into quads. Which way the
// parameters run differs per surface, so the grid takes the winding that agrees with the
// normals it was given.
template <class F>
void Grid(Mesh& m, int nu, int nv, F&& at) {
    // The mesh may already hold vertices, as when Box adds its six faces, so this grid's indices
    // start after them.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) Push(m, at(i, j));
    }
    // Rows of nu + 1 vertices, one after another: with nu = 2, vertex (1, 1) is base + 1 * 3 + 1 =
    // base + 4.
    auto index = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (nu + 1) + i); };
    // Sums, over the quads, how far the unflipped winding points along the vertex normals. For a 1
    // x 1 Plane the two cross products add to (0, -2, 0) and the two normals to (0, 2, 0), giving
    // -4, so it is flipped. Triangles collapsed at a pole or apex add nothing. One choice serves
    // the whole grid, so the normals passed in must consistently face the same side of the
    // surface.
    float agreement = 0.0f;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            const glm::vec3 a = m.positions[index(i, j)], b = m.positions[index(i + 1, j)];
            const glm::vec3 c = m.positions[index(i + 1, j + 1)], d = m.positions[index(i, j + 1)];
            const glm::vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
            agreement += glm::dot(n, m.normals[index(i, j)] + m.normals[index(i + 1, j + 1)]);
        }
    }
    const bool flip = agreement < 0.0f;
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            Tri(m, index(i, j), index(i + 1, j), index(i + 1, j + 1), flip);
            Tri(m, index(i, j), index(i + 1, j + 1), index(i, j + 1), flip);
        }
    }
}

// A flat disc facing `normal` (+Y or -Y) at height y: a fan around its centre.
void Disc(Mesh& m, float radius, float y, float normalY, int segments) {
    const glm::vec3 n(0.0f, normalY, 0.0f);
    const std::uint32_t centre = Push(m, {{0.0f, y, 0.0f}, n, {0.5f, 0.5f}});
    // The rim has segments + 1 vertices, the last repeating the first, so the fan can use s + 1
    // without wrapping. With 4 segments that makes 5 rim vertices and the centre, the 6 that
    // DiscVertices counts.
    const auto first = static_cast<std::uint32_t>(m.positions.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        Push(m, {{radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn}});
    }
    // Going round from +X to +Z: (b - centre) x (c - centre) points down.
    const bool flip = normalY > 0.0f;
    for (int s = 0; s < segments; ++s) {
        Tri(m, centre, first + static_cast<std::uint32_t>(s),
            first + static_cast<std::uint32_t>(s + 1), flip);
    }
}

// Room for exactly `vertices` and `indices` more: a scene holds hundreds of generated meshes
// for its whole life, and growing them one push at a time would leave each with up to twice
// the memory it uses.
void Reserve(Mesh& m, std::size_t vertices, std::size_t indices) {
    // The counts are added to the present size, so a mesh that already holds geometry keeps it and
    // gains room for the new piece.
    m.positions.reserve(m.positions.size() + vertices);
    m.normals.reserve(m.normals.size() + vertices);
    m.uvs.reserve(m.uvs.size() + vertices);
    m.indices.reserve(m.indices.size() + indices);
}

// A mesh named `name`, with room for what its shape will add.
SharedMesh Named(const char* name, std::size_t vertices = 0, std::size_t indices = 0) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    Reserve(*m, vertices, indices);
    return m;
}

// What Grid(nu, nv) and Disc(segments) add.
constexpr std::size_t GridVertices(int nu, int nv) {
    return static_cast<std::size_t>(nu + 1) * static_cast<std::size_t>(nv + 1);
}
constexpr std::size_t GridIndices(int nu, int nv) {
    // Two triangles of three indices per quad.
    return static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv) * 6;
}
constexpr std::size_t DiscVertices(int segments) { return static_cast<std::size_t>(segments) + 2; }
constexpr std::size_t DiscIndices(int segments) { return static_cast<std::size_t>(segments) * 3; }

// One cross-section of a swept path. `distance` is the length walked from the first point, which
// Strip and Tube use as the v texture coordinate.
struct Frame {
    glm::vec3 point, tangent, right, normal;
    float distance;
};

// A frame at every distinct point of the path: the tangent along it, `right` across it
// (up x tangent, as a look rotation has it) and the normal (tangent x right).
std::vector<Frame> Frames(std::span<const glm::vec3> path, glm::vec3 up) {
    std::vector<glm::vec3> pts;
    for (const glm::vec3& p : path) {
        // A repeated point at either end of the path would make the tangent there zero, which
        // cannot be normalized.
        if (pts.empty() || glm::distance(pts.back(), p) > 1e-6f) pts.push_back(p);
    }
    std::vector<Frame> out;
    // A single point has no direction; callers take the empty result as nothing to sweep.
    if (pts.size() < 2) return out;
    float distance = 0.0f;
    // Used when the path starts out parallel to `up`: climbing +Y, the side is +X and the normal
    // comes out as -Z.
    glm::vec3 lastRight(1.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // An inner point looks from its previous neighbour to its next, an end point only along
        // its one segment. For (0,0,0), (1,0,0), (1,0,1) the middle tangent is (1,0,1) normalized,
        // halfway round the corner.
        const glm::vec3 prev = pts[i == 0 ? 0 : i - 1];
        const glm::vec3 next = pts[std::min(i + 1, pts.size() - 1)];
        const glm::vec3 t = glm::normalize(next - prev);
        glm::vec3 r = glm::cross(up, t);
        if (glm::dot(r, r) < 1e-10f) r = lastRight;  // climbing straight up: keep the last side
        r = glm::normalize(r);
        lastRight = r;
        if (i > 0) distance += glm::distance(pts[i - 1], pts[i]);
        // Tangent x right gives `up` less its part along the tangent, so the normal stays on the
        // `up` side. Going along +Z with up +Y, right is +X and the normal +Y.
        out.push_back({pts[i], t, r, glm::normalize(glm::cross(t, r)), distance});
    }
    return out;
}

}  // namespace

SharedMesh Box(glm::vec3 size) {
    // Faces share no corners, since each needs its own flat normal: 24 vertices and 36 indices.
    auto m = Named("Box", 6 * GridVertices(1, 1), 6 * GridIndices(1, 1));
    const glm::vec3 h = size * 0.5f;
    // Each face: its normal and two axes across it.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        Grid(*m, 1, 1, [&](int i, int j) {
            const float u = static_cast<float>(i) * 2.0f - 1.0f,
                        v = static_cast<float>(j) * 2.0f - 1.0f;
            // The normal moves the point out to the face, and u and v run from -1 to 1 across it.
            // For size (2, 4, 6), h is (1, 2, 3), and on the +X face i = 1, j = 0 gives (1, -1, 1)
            // * h = (1, -2, 3).
            const glm::vec3 p = (f[0] + f[1] * u + f[2] * v) * h;
            return Vertex{p, f[0], {static_cast<float>(i), static_cast<float>(j)}};
        });
    }
    return m;
}

// Lies at y = 0 around the origin, facing +Y; size.y is its extent along Z.
SharedMesh Plane(glm::vec2 size) {
    auto m = Named("Plane", GridVertices(1, 1), GridIndices(1, 1));
    Grid(*m, 1, 1, [&](int i, int j) {
        const float u = static_cast<float>(i), v = static_cast<float>(j);
        return Vertex{{(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v}};
    });
    return m;
}

// Stands upright around the origin and faces -Z, so it is seen from the negative Z side.
SharedMesh Quad(glm::vec2 size) {
    auto m = Named("Quad", GridVertices(1, 1), GridIndices(1, 1));
    Grid(*m, 1, 1, [&](int i, int j) {
        const float u = static_cast<float>(i), v = static_cast<float>(j);
        return Vertex{{(u - 0.5f) * size.x, (v - 0.5f) * size.y, 0.0f}, {0, 0, -1}, {u, v}};
    });
    return m;
}

SharedMesh Cylinder(float radius, float height, int segments) {
    // Fewer than three sides would enclose no volume.
    segments = std::max(segments, 3);
    auto m = Named("Cylinder", GridVertices(segments, 1) + 2 * DiscVertices(segments),
                   GridIndices(segments, 1) + 2 * DiscIndices(segments));
    const float h = height * 0.5f;
    Grid(*m, segments, 1, [&](int i, int j) {
        // The column i = segments repeats the first one's positions with u = 1 instead of 0.
        // Sharing those vertices would run the texture backwards across the last segment.
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float a = 2.0f * kPi * u;
        const glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
        return Vertex{
            n * radius + glm::vec3(0.0f, j == 0 ? -h : h, 0.0f), n, {u, static_cast<float>(j)}};
    });
    // The caps have rim vertices of their own: the side's normals point outwards and the caps'
    // straight up or down, which keeps the edge hard.
    Disc(*m, radius, h, 1.0f, segments);
    Disc(*m, radius, -h, -1.0f, segments);
    return m;
}

SharedMesh Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    auto m = Named("Cone", GridVertices(segments, 1) + DiscVertices(segments),
                   GridIndices(segments, 1) + DiscIndices(segments));
    const float h = height * 0.5f;
    // The side's normal leans up by the slope; the apex repeats per segment so each keeps it.
    const float slope = std::atan2(radius, height);
    Grid(*m, segments, 1, [&](int i, int j) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float a = 2.0f * kPi * u;
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        const glm::vec3 n =
            glm::normalize(out * std::cos(slope) + glm::vec3(0, std::sin(slope), 0));
        // Row 1 collapses onto the apex, so one of the two triangles in each quad has no area.
        const glm::vec3 p = j == 0 ? out * radius + glm::vec3(0, -h, 0) : glm::vec3(0, h, 0);
        return Vertex{p, n, {u, static_cast<float>(j)}};
    });
    Disc(*m, radius, -h, -1.0f, segments);
    return m;
}

namespace {
// A sphere whose upper half is lifted by `lift` and lower half lowered by it: a sphere when
// lift is 0, a capsule otherwise.
void StretchedSphere(Mesh& m, float radius, float lift, int segments, int halfRings) {
    const int rings = halfRings * 2;
    // Ring j runs from the south pole (0) to the north pole (rings); the equator appears twice
    // when lifted, once for each half.
    const int rows = lift > 0.0f ? rings + 1 : rings;
    // Reserved here rather than in Named, because the row count depends on whether the equator is
    // doubled.
    Reserve(m, GridVertices(segments, rows), GridIndices(segments, rows));
    Grid(m, segments, rows, [&](int i, int j) {
        int ring = j;
        float shift = -lift;
        // With halfRings = 2 and a lift there are 5 rows of quads: j = 0, 1, 2 are rings 0, 1, 2
        // lowered, and j = 3, 4, 5 are rings 2, 3, 4 raised. The quads between j = 2 and j = 3
        // form the straight side.
        if (lift > 0.0f && j > halfRings) {
            ring = j - 1;
            shift = lift;
        } else if (lift <= 0.0f) {
            shift = 0.0f;
        }
        const float lat = -kPi / 2.0f + kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float lon = 2.0f * kPi * u;
        const glm::vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat),
                          std::cos(lat) * std::sin(lon));
        // Counted by row, not by length: the straight side gets one row's share of the texture
        // however tall it is.
        const float v = static_cast<float>(j) / static_cast<float>(rows);
        return Vertex{n * radius + glm::vec3(0.0f, shift, 0.0f), n, {u, v}};
    });
}
}  // namespace

SharedMesh Capsule(float radius, float height, int segments, int capRings) {
    auto m = Named("Capsule");
    // `height` includes both caps: radius 0.5 and height 2 give a lift of 0.5, reaching 1 above
    // and below the origin. A height of no more than twice the radius gives a plain sphere of that
    // radius.
    const float lift = std::max(0.0f, height * 0.5f - radius);
    StretchedSphere(*m, radius, lift > 0.0f ? lift : 0.0f, std::max(segments, 3),
                    std::max(capRings, 2));
    return m;
}

SharedMesh Sphere(float radius, int segments, int rings) {
    auto m = Named("Sphere");
    // The halves must match, so an odd count loses a ring: 9 becomes 4 per half, 8 in all. The
    // least is 4.
    StretchedSphere(*m, radius, 0.0f, std::max(segments, 3), std::max(rings / 2, 2));
    return m;
}

SharedMesh Torus(float radius, float tube, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    auto m = Named("Torus", GridVertices(segments, sides), GridIndices(segments, sides));
    Grid(*m, segments, sides, [&](int i, int j) {
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        const float v = static_cast<float>(j) / static_cast<float>(sides);
        const float s = 2.0f * kPi * u, t = 2.0f * kPi * v;
        const glm::vec3 n(std::cos(t) * std::cos(s), std::sin(t), std::cos(t) * std::sin(s));
        // `radius` reaches to the middle of the tube and `tube` is the tube's own radius, so the
        // outer edge lies at radius + tube. The first row and column are repeated at the end to
        // close both seams in the texture.
        const glm::vec3 centre(radius * std::cos(s), 0.0f, radius * std::sin(s));
        return Vertex{centre + n * tube, n, {u, v}};
    });
    return m;
}

SharedMesh Strip(std::span<const glm::vec3> path, float width, glm::vec3 up) {
    auto m = Named("Strip");
    const auto frames = Frames(path, up);
    // A path with fewer than two distinct points yields a named mesh without geometry, not a null
    // pointer.
    if (frames.size() < 2) return m;
    const int rows = static_cast<int>(frames.size()) - 1;
    Reserve(*m, GridVertices(1, rows), GridIndices(1, rows));
    Grid(*m, 1, rows, [&](int i, int j) {
        const Frame& f = frames[static_cast<std::size_t>(j)];
        // Half the width goes to each side of the path. Across it u runs from 0 to 1, while v is
        // the distance in units, so texture density does not depend on the path's length.
        const float side = static_cast<float>(i) - 0.5f;
        return Vertex{
            f.point + f.right * (side * width), f.normal, {static_cast<float>(i), f.distance}};
    });
    return m;
}

SharedMesh Tube(std::span<const glm::vec3> path, float radius, int sides, glm::vec3 up) {
    auto m = Named("Tube");
    const auto frames = Frames(path, up);
    if (frames.size() < 2) return m;
    sides = std::max(sides, 3);
    const int rows = static_cast<int>(frames.size()) - 1;
    Reserve(*m, GridVertices(sides, rows), GridIndices(sides, rows));
    // Only the wall is built; both ends stay open.
    Grid(*m, sides, rows, [&](int i, int j) {
        const Frame& f = frames[static_cast<std::size_t>(j)];
        const float u = static_cast<float>(i) / static_cast<float>(sides);
        const float a = 2.0f * kPi * u;
        // `right` and `normal` are perpendicular unit vectors, so this is a unit circle around the
        // path, starting on the right side.
        const glm::vec3 n = f.right * std::cos(a) + f.normal * std::sin(a);
        return Vertex{f.point + n * radius, n, {u, f.distance}};
    });
    return m;
}

std::vector<glm::vec3> CatmullRom(std::span<const glm::vec3> controls, int perSegment) {
    std::vector<glm::vec3> out;
    if (controls.empty()) return out;
    perSegment = std::max(perSegment, 1);
    const std::size_t n = controls.size();
    // Indices past either end give the end point again, so the first and last segments have the
    // neighbours the formula needs. The index is signed because the first segment asks for -1.
    auto at = [&](std::ptrdiff_t i) {
        return controls[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    for (std::size_t s = 0; s + 1 < n; ++s) {
        const auto i = static_cast<std::ptrdiff_t>(s);
        const glm::vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Stops short of t = 1, because that point is the next segment's t = 0 and would appear
        // twice; the last control is added after the loop. Four controls at 8 per segment give 3 *
        // 8 + 1 = 25 points, and a single control gives just itself.
        for (int k = 0; k < perSegment; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(perSegment);
            const float t2 = t * t, t3 = t2 * t;
            // The curve passes through the controls: t = 0 gives p1. Halfway along, the weights
            // are -1/16, 9/16, 9/16 and -1/16.
            out.push_back(0.5f * ((2.0f * p1) + (-p0 + p2) * t +
                                  (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                                  (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3));
        }
    }
    out.push_back(controls.back());
    return out;
}

Bounds ComputeBounds(const Mesh& mesh) {
    if (mesh.positions.empty()) return {};
    // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh
    // that lies away from it.
    Bounds b{mesh.positions.front(), mesh.positions.front()};
    for (const glm::vec3& p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Gives vertices at the same place the same normal, even where the mesh splits them for hard
// edges. The 24 vertices of a Box fall on 8 corners, each with three directions; the corner at +X
// +Y +Z gets (1, 1, 1) normalized. The result is parallel to `positions`, and the mesh is not
// changed.
std::vector<glm::vec3> SmoothNormals(const Mesh& mesh) {
    // Vertices meet where their positions agree to a ten-thousandth of a unit.
    using Key = std::tuple<long, long, long>;
    auto key = [](const glm::vec3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    // Each distinct direction counts once, so a face split into many vertices does not
    // outweigh its neighbours.
    std::map<Key, std::vector<glm::vec3>> directions;
    for (std::size_t i = 0; i < mesh.positions.size() && i < mesh.normals.size(); ++i) {
        auto& list = directions[key(mesh.positions[i])];
        const glm::vec3 n = mesh.normals[i];
        const bool seen = std::any_of(list.begin(), list.end(),
                                      [&](const glm::vec3& d) { return glm::dot(d, n) > 0.9999f; });
        if (!seen) list.push_back(n);
    }
    // Points up where no vertex at that position has a normal.
    std::vector<glm::vec3> out(mesh.positions.size(), glm::vec3(0, 1, 0));
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto it = directions.find(key(mesh.positions[i]));
        if (it == directions.end()) continue;
        glm::vec3 sum(0.0f);
        for (const glm::vec3& d : it->second) sum += d;
        // Opposite directions, as on the two sides of a thin sheet, cancel to nothing that can be
        // normalized, so such a vertex keeps its own normal.
        if (glm::dot(sum, sum) > 1e-12f)
            out[i] = glm::normalize(sum);
        else if (i < mesh.normals.size())
            out[i] = mesh.normals[i];
    }
    return out;
}

void Paint(Mesh& mesh, Color32 color) {
    // Replaces earlier colours and sizes the array to the present vertices, so paint after the
    // geometry is complete: vertices added later would have no colour.
    mesh.colors.assign(mesh.positions.size(), color);
    mesh.Touch();
}

}  // namespace eng::meshes
