#pragma once
// The physics world: Bullet behind the engine's rigid bodies and colliders, stepped once per
// fixed step after every FixedUpdate. A step:
//   1. takes in what scripts changed: switches, hierarchy, transforms, sizes, layers, kinds;
//   2. applies gravity, drag and the forces added since the last step, and steps Bullet once;
//   3. writes the poses of moving bodies back to their transforms;
//   4. diffs this step's overlaps and contacts with the last step's and delivers the events.
//
// Events. A trigger event needs a trigger on at least one side (two triggers count) and a rigid
// body on at least one side (kinematic counts); a collision event needs two solid colliders and a
// moving body on at least one side. Two colliders of one body never meet. Two colliders touch
// when they overlap or their surfaces are less than 0.01 apart. Enter comes on the first step two
// colliders touch, stay on every step they go on touching, exit on the first step they no longer
// do. A collider that is switched off, deactivated or destroyed just stops: no exit is sent.
//
// Delivery. Each event reaches every component, disabled ones included, of the collider's object
// and, when it is another object, of its rigid body's object; the argument is the other side.
// Within a step exits come first, then enters, then stays; triggers before collisions. Of the two
// sides of one event, a trigger hears before a solid collider, then a static side before a
// kinematic body before a moving body, then the collider switched on earlier. An event that has
// begun reaches both sides; one not yet begun is dropped when an earlier receiver switched off,
// deactivated or destroyed either collider. Exceptions are logged and delivery goes on.
//
// Layers: every pair of the 32 layers collides until told otherwise; an object's layer is read
// at every step.
#include <cstdint>
#include <limits>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/engine_system.h"

namespace eng {

class Collider;
class Engine;
namespace physics_detail {
class WorldImpl;
}

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld final : public EngineSystem {
public:
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // The engine's physics world, added on first use.
    static PhysicsWorld& Of(Engine& engine);

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};

    // Symmetric. Layers outside 0..31 are ignored with a warning.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The nearest collider along the ray on a layer in `layerMask` (bit i: layer i), within
    // `maxDistance`; triggers only when asked. Sees the scene as it is now.
    RaycastHit Raycast(const glm::vec3& origin, const glm::vec3& direction,
                       float maxDistance = std::numeric_limits<float>::infinity(),
                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);

    void OnFixedStep(float dt) override;

private:
    friend class Collider;
    friend class Rigidbody;

    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng
