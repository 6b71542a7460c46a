#pragma once
// Position, rotation and scale of an object relative to its parent, and the ordered children.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    // Lets a Ref<Transform> read empty once its object is destroyed.
    std::weak_ptr<const void> LifeToken() const;

    // Local space.
    const glm::vec3& LocalPosition() const { return local_position_; }
    const glm::quat& LocalRotation() const { return local_rotation_; }
    const glm::vec3& LocalScale() const { return local_scale_; }
    void SetLocalPosition(const glm::vec3& p) {
        local_position_ = p;
        Changed();
    }
    void SetLocalRotation(const glm::quat& q) {
        local_rotation_ = glm::normalize(q);
        Changed();
    }
    void SetLocalScale(const glm::vec3& s) {
        local_scale_ = s;
        Changed();
    }
    glm::vec3 LocalEulerAngles() const;  // degrees, each in [0, 360)
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World space.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 Forward() const { return TransformDirection({0, 0, 1}); }
    glm::vec3 Right() const { return TransformDirection({1, 0, 0}); }
    glm::vec3 Up() const { return TransformDirection({0, 1, 0}); }

    void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    // Faces `target` (world point) with `up` as the up hint; no change when target is here.
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // Hierarchy.
    [[nodiscard]] Transform* Parent() const { return parent_; }
    // Keeps the world position, rotation and scale when `worldPositionStays` is true.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* Child(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    [[nodiscard]] Transform* Root();
    [[nodiscard]] const Transform* Root() const;
    [[nodiscard]] bool IsChildOf(const Transform& other) const;

    // A number that moves on whenever this transform's world values may have changed: an edit
    // of its own, a new parent, or any change of an ancestor. Reading it remembers the world
    // values, which is what carries a later change of an ancestor down to it (see Changed()),
    // so "changed since a read" is "reads differently now". Watchers of many resting objects
    // compare it instead of walking their ancestors.
    [[nodiscard]] std::uint64_t ChangeStamp() const {
        if (!world_matrix_valid_ && !world_rotation_valid_) (void)Rotation();
        return stamp_;
    }

private:
    friend class GameObject;
    friend class Engine;
    void DetachFromParent();
    // The world values below are remembered until this transform or an ancestor changes. A
    // transform's are only ever remembered after its parent's, so one that has none remembered
    // has no descendant with any either, and forgetting stops there: a descendant that has
    // nothing remembered has not handed out its stamp since its last change.
    void Changed() {
        ++stamp_;
        if (world_matrix_valid_ || world_rotation_valid_) ForgetWorld();
    }
    void ForgetWorld();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;  // not owned: objects are owned by the engine
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    mutable glm::mat4 world_matrix_{1.0f};
    mutable glm::quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    // Next to the flags it is read with.
    std::uint64_t stamp_ = 0;
    mutable bool world_matrix_valid_ = false;
    mutable bool world_rotation_valid_ = false;
};

// Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw), and read back with
// each angle in [0, 360): the one decomposition every caller relies on.
glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);
// A rotation looking along `forward` with `up` as the up hint.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

}  // namespace eng
