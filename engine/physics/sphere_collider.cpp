/*
 * Sizes a Bullet sphere from the radius and the world scale. MakeShape starts from a placeholder
 * and runs it through FitShape, so new and refitted shapes get their size the same way. The centre
 * enters the key, not the shape.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/shape.h"

namespace eng {
namespace {

class SphereShape final : public physics_detail::Shape {
public:
    SphereShape() : sphere_(0.5f) {}
    btCollisionShape& bullet() override { return sphere_; }
    void Fit(float radius) {
        sphere_.setUnscaledRadius(std::max(radius, physics_detail::kMinExtent));
    }

private:
    btSphereShape sphere_;
};

Json ToJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

Collider::ShapeKey SphereCollider::Key() const {
    return {.kind = 2, .values = {center.x, center.y, center.z, radius, 0.0f, 0.0f, 0.0f}};
}

std::unique_ptr<physics_detail::Shape> SphereCollider::MakeShape(const glm::vec3& scale) const {
    auto shape = std::make_unique<SphereShape>();
    FitShape(*shape, scale);
    return shape;
}

bool SphereCollider::FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const {
    // A radius of -0.5 under scale (1, 3, 2) gives 0.5 * 3 = 1.5; a zero product is raised to
    // kMinExtent in Fit.
    static_cast<SphereShape&>(shape).Fit(std::abs(radius) * std::max({scale.x, scale.y, scale.z}));
    return true;
}

Json SphereCollider::Describe() const {
    Json j = Collider::Describe();
    j["center"] = ToJson(center);
    j["radius"] = radius;
    return j;
}

}  // namespace eng
