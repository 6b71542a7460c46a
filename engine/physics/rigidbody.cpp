/*
 * Keeps a body's motion in two places: Bullet's body while it is in the world, the component's own
 * fields while it is not. Setters write the fields and, when in the world, Bullet too; getters
 * read whichever is in charge. Forces and torques only add up here until a step uses them.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/world_impl.h"

namespace eng {
namespace {

Json ToJson(const glm::vec3& v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

using physics_detail::ToBt;
using physics_detail::ToGlm;

Rigidbody::~Rigidbody() = default;

// A record alone is not enough: it can exist while its body is out of the simulation.
bool Rigidbody::InWorld() const { return rec_ && rec_->inWorld; }

glm::vec3 Rigidbody::velocity() const {
    return InWorld() ? ToGlm(rec_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    velocity_ = v;
    if (InWorld()) rec_->body->setLinearVelocity(ToBt(v));
}

glm::vec3 Rigidbody::angularVelocity() const {
    return InWorld() ? ToGlm(rec_->body->getAngularVelocity()) : angular_velocity_;
}

void Rigidbody::SetAngularVelocity(glm::vec3 w) {
    // Filtered before both writes, so neither copy turns about a frozen axis: with y frozen, (1,
    // 2, 3) becomes (1, 0, 3).
    if (freeze_.x) w.x = 0.0f;
    if (freeze_.y) w.y = 0.0f;
    if (freeze_.z) w.z = 0.0f;
    angular_velocity_ = w;
    if (InWorld()) rec_->body->setAngularVelocity(ToBt(w));
}

void Rigidbody::SetFreezeRotationAxes(bool x, bool y, bool z) {
    // Must be set first, since SetAngularVelocity filters by it.
    freeze_ = glm::bvec3(x, y, z);
    SetAngularVelocity(angularVelocity());  // drops the turning about frozen axes
    // A factor of 0 keeps later torques and contacts from turning the body about that axis.
    if (InWorld())
        rec_->body->setAngularFactor(btVector3(x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f));
}

// One sum for each mode, as mass and step length count differently in each. Two calls with the
// same mode add up.
void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force_ += force; break;
        case ForceMode::Acceleration: acceleration_ += force; break;
        case ForceMode::Impulse: impulse_ += force; break;
        case ForceMode::VelocityChange: velocity_change_ += force; break;
    }
}

void Rigidbody::AddRelativeForce(glm::vec3 force, ForceMode mode) {
    // Turned to world axes now, so rotating the object before the step does not redirect the
    // force. After a quarter turn about y, a push along local z acts along world x.
    AddForce(transform().Rotation() * force, mode);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: torque_ += torque; break;
        case ForceMode::Acceleration: angular_acceleration_ += torque; break;
        case ForceMode::Impulse: angular_impulse_ += torque; break;
        case ForceMode::VelocityChange: angular_velocity_change_ += torque; break;
    }
}

void Rigidbody::MovePosition(glm::vec3 position) {
    transform().SetPosition(position);
    // Only velocities are cleared; forces already added stay pending.
    if (!kinematic_) {
        SetVelocity(glm::vec3(0.0f));
        SetAngularVelocity(glm::vec3(0.0f));
    }
}

// Clears the component's fields only and leaves Bullet's body alone, which is why OnDisable calls
// it after DisableBody.
void Rigidbody::ForgetMotion() {
    velocity_ = angular_velocity_ = glm::vec3(0.0f);
    force_ = acceleration_ = impulse_ = velocity_change_ = glm::vec3(0.0f);
    torque_ = angular_acceleration_ = angular_impulse_ = angular_velocity_change_ = glm::vec3(0.0f);
}

void Rigidbody::OnEnable() {
    if (!world_) world_ = &PhysicsWorld::Of(engine());
    world_->impl_->EnableBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->impl_->DisableBody(*this);
    ForgetMotion();
}

void Rigidbody::OnDestroy() {
    // A body that was never switched on has no world to leave.
    if (world_) world_->impl_->RemoveBody(*this);
}

Json Rigidbody::Describe() const {
    // The getters give the live motion here, not the stored fields, while the body is simulated.
    return Json{{"velocity", ToJson(velocity())},
                {"angularVelocity", ToJson(angularVelocity())},
                {"useGravity", use_gravity_},
                {"isKinematic", kinematic_},
                {"mass", mass}};
}

}  // namespace eng
