/*
 * Stores the other side of a contact; object and transform are reached through the collider, a
 * plain pointer, so both calls need that collider to be still alive.
 */
#include "engine/physics/collision.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"

namespace eng {

Collision::Collision(Collider& other, Rigidbody* otherBody, std::vector<ContactPoint> contacts,
                     glm::vec3 relativeVelocity)
    : collider_(&other),
      rigidbody_(otherBody),
      contacts_(std::move(contacts)),
      relative_velocity_(relativeVelocity) {}

GameObject& Collision::gameObject() const { return collider_->gameObject(); }

Transform& Collision::transform() const { return collider_->gameObject().transform(); }

}  // namespace eng
