#pragma once
// What a collision callback hears: the other side of a contact between two solid colliders.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/physics/rigidbody.h"

namespace eng {

class Collider;
class GameObject;
class Transform;
namespace physics_detail {
class WorldImpl;
}

struct ContactPoint {
    glm::vec3 point{0.0f};    // world, midway between the two surfaces
    glm::vec3 normal{0.0f};   // world, from the other collider towards the one that hears it
    float separation = 0.0f;  // negative while the shapes overlap
};

class Collision {
public:
    Collision(Collider& other, Rigidbody* otherBody, std::vector<ContactPoint> contacts,
              glm::vec3 relativeVelocity);

    // The other collider's object and transform.
    GameObject& gameObject() const;
    Transform& transform() const;
    Collider& collider() const { return *collider_; }
    // The body the other collider moved with; null for a static one (or once it is destroyed).
    Rigidbody* rigidbody() const { return rigidbody_.get(); }
    // Empty for an exit.
    const std::vector<ContactPoint>& contacts() const { return contacts_; }
    // The other side's velocity minus this side's, as they were before the step.
    glm::vec3 relativeVelocity() const { return relative_velocity_; }

private:
    friend class physics_detail::WorldImpl;  // takes its contact buffer back after delivery

    Collider* collider_;
    Ref<Rigidbody> rigidbody_;
    std::vector<ContactPoint> contacts_;
    glm::vec3 relative_velocity_;
};

}  // namespace eng
