/*
 * Turns a capsule's radius, full height and direction into one of Bullet's three capsule classes.
 * The axis is fixed when the shape is made, while radius and height can be refitted in place.
 * Making a shape runs the same fitting, so both ways give equal dimensions.
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/shape.h"

namespace eng {
namespace {

class CapsuleShape final : public physics_detail::Shape {
public:
    explicit CapsuleShape(int axis) : axis_(axis) {
        // Bullet's capsule height is the cylinder between the caps.
        if (axis == 0) {
            capsule_ = std::make_unique<btCapsuleShapeX>(0.5f, 1.0f);
        } else if (axis == 2) {
            capsule_ = std::make_unique<btCapsuleShapeZ>(0.5f, 1.0f);
        } else {
            capsule_ = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
        }
    }
    btCollisionShape& bullet() override { return *capsule_; }
    int axis() const { return axis_; }

    void Fit(float radius, float height) {
        const float r = std::max(radius, physics_detail::kMinExtent);
        btVector3 dims(r, r, r);
        // The caps' radii come off the half height: height 4 and radius 1.5 leave 0.5. A height
        // below twice the radius leaves 0, a sphere.
        dims[axis_] = std::max(0.0f, 0.5f * height - r);
        // Set outright; rescaling by one then refreshes the margin, which is the radius.
        capsule_->setImplicitShapeDimensions(dims);
        capsule_->setLocalScaling(btVector3(1.0f, 1.0f, 1.0f));
    }

private:
    int axis_;
    std::unique_ptr<btCapsuleShape> capsule_;
};

// Any direction other than 0 or 2 means y, so the key and the shape agree on the axis even for
// out-of-range values.
int AxisOf(int direction) { return direction == 0 || direction == 2 ? direction : 1; }

Json ToJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

Collider::ShapeKey CapsuleCollider::Key() const {
    return {.kind = 3,
            .values = {center.x, center.y, center.z, radius, height,
                       static_cast<float>(AxisOf(direction)), 0.0f}};
}

std::unique_ptr<physics_detail::Shape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
    auto shape = std::make_unique<CapsuleShape>(AxisOf(direction));
    FitShape(*shape, scale);
    return shape;
}

bool CapsuleCollider::FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const {
    auto& capsule = static_cast<CapsuleShape&>(shape);
    const int axis = AxisOf(direction);
    // A shape cannot change its axis, so it is left untouched and false tells the caller that it
    // does not fit.
    if (capsule.axis() != axis) return false;
    const auto a = static_cast<glm::length_t>(axis);
    // The caps stay round under uneven scale by taking the larger of the two scales across the
    // axis: along y, a scale of (1, 2, 3) triples the radius and doubles the height.
    const float across = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
    capsule.Fit(std::abs(radius) * across, std::abs(height) * scale[a]);
    return true;
}

Json CapsuleCollider::Describe() const {
    Json j = Collider::Describe();
    j["center"] = ToJson(center);
    j["radius"] = radius;
    j["height"] = height;
    j["direction"] = direction;
    return j;
}

}  // namespace eng
