/*
 * Turns a vertex and index list into a Bullet triangle shape. MakeShape copies the usable
 * triangles, builds a bounding volume tree over them and wraps it in a scaled shape, so a later
 * change of scale touches only the wrapper. A revision count ties the steps together: SetMesh
 * raises it, Key reports it, and FitShape refuses a shape stamped with another value, which calls
 * for a new one.
 */
#include "engine/physics/mesh_collider.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/physics/shape.h"

namespace eng {
namespace {

class MeshShape final : public physics_detail::Shape {
public:
    // Members initialise in declaration order, and `mesh` is null once mesh_ has taken it, so the
    // tree has to read mesh_.get().
    MeshShape(std::unique_ptr<btTriangleMesh> mesh, const glm::vec3& scale, std::uint64_t revision)
        : revision_(revision),
          mesh_(std::move(mesh)),
          bvh_(std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true)),
          scaled_(std::make_unique<btScaledBvhTriangleMeshShape>(bvh_.get(), Clamp(scale))) {}
    btCollisionShape& bullet() override { return *scaled_; }
    // Scaling the wrapper keeps the tree of triangles as it is: no rebuild.
    void Fit(const glm::vec3& scale) { scaled_->setLocalScaling(Clamp(scale)); }
    std::uint64_t revision() const { return revision_; }

private:
    // A scale of (0, 2, 1) becomes (0.0001, 2, 1): no axis collapses to zero.
    static btVector3 Clamp(const glm::vec3& s) {
        return btVector3(std::max(s.x, physics_detail::kMinExtent),
                         std::max(s.y, physics_detail::kMinExtent),
                         std::max(s.z, physics_detail::kMinExtent));
    }
    std::uint64_t revision_;  // of the mesh it was built from
    // Each borrows the one before it, and goes before it.
    std::unique_ptr<btTriangleMesh> mesh_;
    std::unique_ptr<btBvhTriangleMeshShape> bvh_;
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled_;
};

}  // namespace

void MeshCollider::SetMesh(std::vector<glm::vec3> newVertices,
                           std::vector<std::uint32_t> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    // Key carries no vertex data, so this count is the only sign of new triangles; writing to the
    // vectors directly leaves the key as it was.
    ++revision_;
}

Collider::ShapeKey MeshCollider::Key() const { return {.revision = revision_, .kind = 4}; }

std::unique_ptr<physics_detail::Shape> MeshCollider::MakeShape(const glm::vec3& scale) const {
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    std::size_t skipped = 0;
    // With 7 indices this visits i = 0 and 3 and leaves one over. Adding to i, not subtracting
    // from the unsigned size, keeps an empty list from wrapping.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            ++skipped;
            continue;
        }
        mesh->addTriangle(physics_detail::ToBt(vertices[a]), physics_detail::ToBt(vertices[b]),
                          physics_detail::ToBt(vertices[c]));
    }
    if (skipped > 0 || indices.size() % 3 != 0) {
        Log::Warning("MeshCollider on '" + gameObject().name() + "': " + std::to_string(skipped) +
                     " triangle(s) name missing vertices, " + std::to_string(indices.size() % 3) +
                     " index(es) left over; skipped");
    }
    if (mesh->getNumTriangles() == 0) return nullptr;
    return std::make_unique<MeshShape>(std::move(mesh), scale, revision_);
}

bool MeshCollider::FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const {
    auto& mesh = static_cast<MeshShape&>(shape);
    if (mesh.revision() != revision_) return false;  // new triangles: a new tree
    mesh.Fit(scale);
    return true;
}

Json MeshCollider::Describe() const {
    Json j = Collider::Describe();
    // Counts whole index triples, including those MakeShape skips.
    j["triangles"] = indices.size() / 3;
    return j;
}

}  // namespace eng
