/*
 * Finds the body a collider moves with, and reports the collider's switching on, off and
 * destruction to the physics world, which OnEnable looks up once and keeps.
 */
#include "engine/physics/collider.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/world_impl.h"

namespace eng {

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* o = &gameObject(); o; o = o->Parent()) {
        Rigidbody* rb = o->GetComponent<Rigidbody>();
        // A body that is off is passed over, and the search goes on upwards.
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

Json Collider::Describe() const { return Json{{"isTrigger", isTrigger}}; }

void Collider::OnEnable() {
    if (!world_) world_ = &PhysicsWorld::Of(engine());
    world_->impl_->EnableCollider(*this);
}

void Collider::OnDisable() {
    // Null until the collider is first switched on.
    if (world_) world_->impl_->DisableCollider(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->impl_->RemoveCollider(*this);
}

}  // namespace eng
