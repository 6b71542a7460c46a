#pragma once
// A box: `size` along the object's local axes, around `center`.
#include "engine/physics/collider.h"

namespace eng {

class BoxCollider final : public Collider {
    ENG_COMPONENT(BoxCollider)
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    Json Describe() const override;

protected:
    ShapeKey Key() const override;
    glm::vec3 LocalCenter() const override { return center; }
    std::unique_ptr<physics_detail::Shape> MakeShape(const glm::vec3& scale) const override;
    bool FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const override;
};

}  // namespace eng
