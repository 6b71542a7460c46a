#pragma once
// World-space triangles, the input of a navigation build. A triangle's upper side is the one
// its vertices turn around counter-clockwise by the right-hand rule: cross(b - a, c - a) points
// out of it, as in the engine's generated meshes. Only triangles whose upper side faces up
// steeply enough become floors; the rest are solid obstacles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class NavGeometry {
public:
    // Triangles with a non-finite corner are left out: they have no place on a grid.
    void AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    // The six faces of a box of `size` around `center` in the space `localToWorld` maps from,
    // each turned to face out of the box (mirroring transforms included).
    void AddBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size);
    // Indexed triangles in local space; a triangle naming a missing vertex is skipped. A
    // mirroring transform keeps each triangle's upper side the one it had.
    void AddMesh(const glm::mat4& localToWorld, const std::vector<glm::vec3>& vertices,
                 const std::vector<std::uint32_t>& indices);

    // Three corners per triangle.
    const std::vector<glm::vec3>& corners() const { return corners_; }
    std::size_t TriangleCount() const { return corners_.size() / 3; }
    bool Empty() const { return corners_.empty(); }

    bool operator==(const NavGeometry&) const = default;

private:
    std::vector<glm::vec3> corners_;
};

}  // namespace eng
