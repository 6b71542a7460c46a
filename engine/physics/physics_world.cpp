/*
 * Passes layer rules, ray casts and the fixed step on to WorldImpl, which keeps Bullet out of the
 * public header.
 */
#include "engine/physics/physics_world.h"

#include "engine/core/engine.h"
#include "engine/physics/world_impl.h"

namespace eng {

// WorldImpl receives this world half built: `gravity` is declared before `impl_` and has its
// value, but `impl_` is not set yet.
PhysicsWorld::PhysicsWorld(Engine& engine)
    : impl_(std::make_unique<physics_detail::WorldImpl>(engine, *this)) {}

// Defined here because unique_ptr needs the complete WorldImpl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    // Looking first keeps later calls from adding a second world.
    if (auto* world = engine.GetSystem<PhysicsWorld>()) return *world;
    return engine.AddSystem<PhysicsWorld>(engine);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    impl_->SetLayerCollision(a, b, collide);
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->LayersCollide(a, b); }

RaycastHit PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                 float maxDistance, std::uint32_t layerMask, bool hitTriggers) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
}

void PhysicsWorld::OnFixedStep(float dt) { impl_->Step(dt); }

}  // namespace eng
