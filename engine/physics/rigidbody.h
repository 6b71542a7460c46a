#pragma once
// A rigid body: moves its object under gravity, forces and contacts. Its colliders are the ones
// on its object and on descendants that have no nearer body; its centre of mass is the object's
// origin.
//
// The transform stays the authority between steps: a script, a tween or a look-at may write the
// transform of an object with a moving body, and the body takes the new pose at the next step
// (a teleport: no sweep, velocities kept). After each step the body's pose is written back to
// the transform. A kinematic body is moved only by its transform; contacts see the speed of
// that motion.
//
// Forces, torques and velocity changes add up and are applied at the next step; velocity()
// reads the body as the last step left it, plus any SetVelocity since. When its object is
// deactivated (or the body switched off) the body leaves the simulation and forgets its
// velocities and pending forces, so a pooled object comes back at rest.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
class WorldImpl;
struct BodyRec;
}  // namespace physics_detail

enum class ForceMode {
    Force,          // mass-dependent, over the step (newtons)
    Acceleration,   // mass-independent, over the step
    Impulse,        // mass-dependent, at once
    VelocityChange  // mass-independent, at once
};

class Rigidbody final : public Component {
    ENG_COMPONENT(Rigidbody)
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    glm::vec3 velocity() const;
    void SetVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(glm::vec3 w);

    bool useGravity() const { return use_gravity_; }
    void SetUseGravity(bool on) { use_gravity_ = on; }
    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool on) { kinematic_ = on; }

    // Frozen rotation, per world axis. Freezing an axis also stops any turning about it.
    bool freezeRotation() const { return freeze_.x && freeze_.y && freeze_.z; }
    void SetFreezeRotation(bool on) { SetFreezeRotationAxes(on, on, on); }
    void SetFreezeRotationAxes(bool x, bool y, bool z);

    // Read at every step. Drag slows the body by v / (1 + drag * dt) each step; a mass below
    // kMinMass counts as kMinMass.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    static constexpr float kMinMass = 1e-7f;

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);          // world axes
    void AddRelativeForce(glm::vec3 force, ForceMode mode = ForceMode::Force);  // own axes
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);        // world axes

    // Places the body at `position` (world) at once, transform included. A moving body stops
    // there: its velocities are cleared. A kinematic body is simply moved.
    void MovePosition(glm::vec3 position);

    Json Describe() const override;

private:
    friend class physics_detail::WorldImpl;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool InWorld() const;
    void ForgetMotion();

    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRec* rec_ = nullptr;

    // The motion while the body is outside the simulation; Bullet holds it while inside.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angular_velocity_{0.0f};
    bool use_gravity_ = true;
    bool kinematic_ = false;
    glm::bvec3 freeze_{false};

    // Added since the last step.
    glm::vec3 force_{0.0f}, acceleration_{0.0f}, impulse_{0.0f}, velocity_change_{0.0f};
    glm::vec3 torque_{0.0f}, angular_acceleration_{0.0f}, angular_impulse_{0.0f},
        angular_velocity_change_{0.0f};
};

}  // namespace eng
