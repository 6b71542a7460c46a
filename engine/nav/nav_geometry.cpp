#include "engine/nav/nav_geometry.h"

#include <array>
#include <cmath>

namespace eng {
namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

}  // namespace

void NavGeometry::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    if (!Finite(a) || !Finite(b) || !Finite(c)) return;
    corners_.insert(corners_.end(), {a, b, c});
}

void NavGeometry::AddBox(const glm::mat4& localToWorld, const glm::vec3& center,
                         const glm::vec3& size) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    std::array<glm::vec3, 8> w{};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        w[static_cast<std::size_t>(i)] = Apply(localToWorld, center + local);
    }
    const glm::vec3 middle = Apply(localToWorld, center);
    // Each face by its four corners, turning so that the face looks out of an unmirrored box:
    // -x, +x, -y, +y, -z, +z. A box flattened to nothing along y keeps its top looking up.
    static constexpr int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        const glm::vec3 &a = w[f[0]], &b = w[f[1]], &c = w[f[2]], &d = w[f[3]];
        // Whichever way the transform turned the face, make its upper side look outwards.
        const glm::vec3 n = glm::cross(b - a, c - a);
        const bool outward = glm::dot(n, (a + c) * 0.5f - middle) >= 0.0f;
        if (outward) {
            AddTriangle(a, b, c);
            AddTriangle(a, c, d);
        } else {
            AddTriangle(a, c, b);
            AddTriangle(a, d, c);
        }
    }
}

void NavGeometry::AddMesh(const glm::mat4& localToWorld, const std::vector<glm::vec3>& vertices,
                          const std::vector<std::uint32_t>& indices) {
    const bool mirrored = glm::determinant(glm::mat3(localToWorld)) < 0.0f;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertices.size() || ib >= vertices.size() || ic >= vertices.size()) continue;
        const glm::vec3 a = Apply(localToWorld, vertices[ia]);
        const glm::vec3 b = Apply(localToWorld, vertices[ib]);
        const glm::vec3 c = Apply(localToWorld, vertices[ic]);
        if (mirrored) {
            AddTriangle(a, c, b);
        } else {
            AddTriangle(a, b, c);
        }
    }
}

}  // namespace eng
