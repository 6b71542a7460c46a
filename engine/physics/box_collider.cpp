/*
 * Turns a box's size and the scale it is handed into a Bullet box. A new shape starts as a unit
 * cube and takes the same fitting as a later refit, so both end with equal dimensions. The center
 * plays no part in the fitting.
 */
#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/physics/shape.h"

namespace eng {
namespace {

// Bullet's default margin, kept inside the box; thin boxes get a thinner one.
constexpr float kMargin = 0.04f;

class BoxShape final : public physics_detail::Shape {
public:
    BoxShape() : box_(btVector3(0.5f, 0.5f, 0.5f)) {}
    btCollisionShape& bullet() override { return box_; }

    void Fit(const glm::vec3& halfExtents) {
        const btVector3 he(std::max(halfExtents.x, physics_detail::kMinExtent),
                           std::max(halfExtents.y, physics_detail::kMinExtent),
                           std::max(halfExtents.z, physics_detail::kMinExtent));
        // Half the thinnest half extent caps the margin, so the core stays positive: 0.05 gives a
        // margin of 0.025 and a core of 0.025, together 0.05 again.
        const float margin = std::min(kMargin, 0.5f * std::min({he.x(), he.y(), he.z()}));
        // Set outright rather than through Bullet's relative rescaling, which cannot come back
        // from a zero scale.
        box_.btConvexInternalShape::setMargin(margin);
        box_.setImplicitShapeDimensions(he - btVector3(margin, margin, margin));
    }

private:
    btBoxShape box_;
};

Json ToJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

Collider::ShapeKey BoxCollider::Key() const {
    return {.kind = 1, .values = {center.x, center.y, center.z, size.x, size.y, size.z, 0.0f}};
}

std::unique_ptr<physics_detail::Shape> BoxCollider::MakeShape(const glm::vec3& scale) const {
    auto shape = std::make_unique<BoxShape>();
    FitShape(*shape, scale);
    return shape;
}

bool BoxCollider::FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const {
    // The cast is unchecked, so the shape must come from MakeShape. A negative size counts as its
    // absolute value.
    static_cast<BoxShape&>(shape).Fit(glm::abs(size) * scale * 0.5f);
    return true;
}

Json BoxCollider::Describe() const {
    Json j = Collider::Describe();
    j["center"] = ToJson(center);
    j["size"] = ToJson(size);
    return j;
}

}  // namespace eng
