#pragma once
// A Bullet shape sized from one collider's fields and its object's world scale. Each collider
// kind makes its own; the physics world refits it in place when the fields or the scale change,
// so a growing object never rebuilds anything in the world.
#include "engine/physics/bullet.h"

namespace eng::physics_detail {

// The smallest extent a shape is given: an object scaled to zero (a pop-in tween starting from
// nothing) keeps a valid, tiny shape instead of a degenerate one Bullet would divide by.
inline constexpr float kMinExtent = 1e-4f;

class Shape {
public:
    Shape() = default;
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;
    virtual ~Shape() = default;
    virtual btCollisionShape& bullet() = 0;
};

}  // namespace eng::physics_detail
