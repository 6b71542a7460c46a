/*
 * Keeps an object's placement as a local position, rotation and scale, and derives world values
 * from them through the parent chain. The world matrix and world rotation are worked out on first
 * read and remembered; ForgetWorld drops both and passes the change on to the children. World
 * setters turn their argument into a local value under the current parent, then call Changed.
 * SetParent and DetachFromParent keep the two sides of the link, parent_ and the parent's
 * children_, in step.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/log.h"
#include "engine/core/game_object.h"

namespace eng {
namespace {

// Brings an angle into [0, 360): 725 gives 5, and -90, which fmod leaves negative, gives 270.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // fmod of a value just below 0 can round up to exactly 360.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

}  // namespace

glm::quat QuatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: a vector turns about Z, then X, then Y. EulerFromQuat
    // relies on this order, so the two must change together.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element is -sin(x). A pitch of -30 gives 0.5 here, asin gives back -30 and the wrap
    // returns 330. The clamp keeps rounding just past 1 from turning asin into NaN.
    const float r12 = m[2][1];
    float x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
    float y = 0.0f;
    float z = 0.0f;
    // Both atan2 pairs share a factor cos(x), which nearly vanishes beyond about 89.2 degrees of
    // pitch. There only the combined turn can be recovered: pitch 90, yaw 30, roll 10 reads back
    // as yaw 20, roll 0.
    if (std::abs(r12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// Turns +Z onto forward and +Y as near to up as that allows. Forward need not be unit length; one
// of almost no length gives the identity.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) {
        // Up is parallel to forward: any perpendicular axis will do.
        x = glm::cross(std::abs(z.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0), z);
    }
    x = glm::normalize(x);
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

// Borrows the owner's token, so a Ref to a transform empties together with its object.
std::weak_ptr<const void> Transform::LifeToken() const { return owner_->LifeToken(); }

glm::vec3 Transform::LocalEulerAngles() const { return EulerFromQuat(local_rotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    local_rotation_ = QuatFromEuler(degrees);
    Changed();
}

void Transform::ForgetWorld() {
    world_matrix_valid_ = false;
    world_rotation_valid_ = false;
    for (Transform* child : children_) child->Changed();
}

glm::mat4 Transform::LocalToWorld() const {
    // Read many times a frame (physics, navigation, game code) and changed far less often.
    if (world_matrix_valid_) return world_matrix_;
    // Scale acts first, then rotation, then translation, then the parent: under an unrotated
    // parent at x 10 with scale 2, a child at local x 1 lands at 12.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), local_position_) *
                      glm::mat4_cast(local_rotation_) * glm::scale(glm::mat4(1.0f), local_scale_);
    world_matrix_ = parent_ ? parent_->LocalToWorld() * local : local;
    world_matrix_valid_ = true;
    return world_matrix_;
}

glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

// A transform's own rotation and scale do not move its origin, so the parent's matrix is enough.
glm::vec3 Transform::Position() const {
    if (!parent_) return local_position_;
    return glm::vec3(parent_->LocalToWorld() * glm::vec4(local_position_, 1.0f));
}

void Transform::SetPosition(const glm::vec3& p) {
    if (!parent_) {
        local_position_ = p;
        Changed();
        return;
    }
    // Under a parent scaled to nothing there is no local point for a world one: keep the local.
    const glm::mat4 m = parent_->LocalToWorld();
    // A uniform scale s has determinant s cubed, so the cut-off lies near a scale of 0.0001.
    if (std::abs(glm::determinant(m)) < 1e-12f) return;
    local_position_ = glm::vec3(glm::inverse(m) * glm::vec4(p, 1.0f));
    Changed();
}

glm::quat Transform::Rotation() const {
    // Remembered at the root too, so that a change there reaches what its children remember.
    if (!world_rotation_valid_) {
        world_rotation_ =
            parent_ ? glm::normalize(parent_->Rotation() * local_rotation_) : local_rotation_;
        world_rotation_valid_ = true;
    }
    return world_rotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // Solves parent * local = q: with the parent at yaw 90, asking for yaw 120 stores a local yaw
    // of 30.
    local_rotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : glm::normalize(q);
    Changed();
}

glm::vec3 Transform::EulerAngles() const { return EulerFromQuat(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

// Multiplies scales axis by axis and ignores rotations between levels, so it is inexact under a
// rotated child of an unevenly scaled parent.
glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

// Applies rotation only, so position and scale have no effect and the length is kept.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 d = target - Position();
    // Without this, LookRotation would answer the identity for a target at our own position and
    // wipe the current rotation.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(LookRotation(d, up));
}

Transform* Transform::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the erase, so the upper bound is the last place: among three siblings, index 5
    // becomes 2.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

const Transform* Transform::Root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself, which is how SetParent also refuses to parent an object
// to itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    Changed();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // A destroyed object's memory is reclaimed at the end of the frame, so neither side of a
    // move may be one. An object whose destruction is under way has already said goodbye to
    // its components; moving it out of its tree would leave it half destroyed.
    const GameObject* dead = owner_->destroyed_                     ? owner_
                             : parent && parent->owner_->destroyed_ ? parent->owner_
                                                                    : nullptr;
    if (dead) {
        Log::Error(
            "Cannot move '" + owner_->name() + "'" +
            (parent ? " under '" + parent->owner_->name() + "'" : std::string(" to the root")) +
            ": '" + dead->name() + "' is destroyed");
        return;
    }
    if (owner_->dying_) {
        Log::Error("Cannot move '" + owner_->name() + "' while it is being destroyed");
        return;
    }
    // Activity and world placement depend on the old parent, so they are read before the link is
    // cut.
    const bool wasActive = owner_->ActiveInHierarchy();
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    Changed();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 stores 0.5.
        // An axis where the parent is zero takes the world scale itself, avoiding a division by
        // zero.
        local_scale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                 ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                 ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
        Changed();
    }
    // Comes last, so the owner compares its earlier activity with a finished hierarchy.
    owner_->OnHierarchyChanged(wasActive);
}

}  // namespace eng
