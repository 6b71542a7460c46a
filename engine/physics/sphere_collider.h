#pragma once
// A sphere around `center`. Under a non-uniform scale its radius follows the largest axis.
#include "engine/physics/collider.h"

namespace eng {

class SphereCollider final : public Collider {
    ENG_COMPONENT(SphereCollider)
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;

    Json Describe() const override;

protected:
    ShapeKey Key() const override;
    glm::vec3 LocalCenter() const override { return center; }
    std::unique_ptr<physics_detail::Shape> MakeShape(const glm::vec3& scale) const override;
    bool FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const override;
};

}  // namespace eng
