#pragma once
// A capsule around `center`, along local x, y or z (`direction` 0, 1 or 2; anything else reads as
// y). `height` is the whole length, caps included; a height below twice the radius gives a
// sphere. The radius follows the larger scale of the two other axes, the height the scale of
// its own axis.
#include "engine/physics/collider.h"

namespace eng {

class CapsuleCollider final : public Collider {
    ENG_COMPONENT(CapsuleCollider)
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    Json Describe() const override;

protected:
    ShapeKey Key() const override;
    glm::vec3 LocalCenter() const override { return center; }
    std::unique_ptr<physics_detail::Shape> MakeShape(const glm::vec3& scale) const override;
    bool FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const override;
};

}  // namespace eng
