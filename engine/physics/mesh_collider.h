#pragma once
// Triangles in the object's local space, for static geometry (floors, ramps) and for
// kinematic bodies. Under a moving (dynamic) body a mesh collider takes no part, with a warning:
// triangle meshes cannot be simulated as solids.
//
// The mesh is read when the collider is first placed in the world; to change it afterwards, call
// SetMesh. Indices come in threes; a triangle naming a missing vertex is skipped with a warning.
#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"

namespace eng {

class MeshCollider final : public Collider {
    ENG_COMPONENT(MeshCollider)
public:
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;

    void SetMesh(std::vector<glm::vec3> newVertices, std::vector<std::uint32_t> newIndices);

    Json Describe() const override;

protected:
    ShapeKey Key() const override;
    glm::vec3 LocalCenter() const override { return glm::vec3(0.0f); }
    bool IsConcave() const override { return true; }
    std::unique_ptr<physics_detail::Shape> MakeShape(const glm::vec3& scale) const override;
    bool FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const override;

private:
    std::uint64_t revision_ = 0;
};

}  // namespace eng
