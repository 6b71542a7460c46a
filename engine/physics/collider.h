#pragma once
// The base of every collider. A collider's sizes are in its object's own units and follow the
// object's world scale; it sits on its object's layer. Solid colliders collide; triggers only
// report overlaps. A collider moves with the nearest rigid body on its object or above it (all
// the colliders of one body form a compound); with none, it is static and follows its transform.
//
// enabled() is the on/off switch: a collider that is off, or whose object is inactive, takes no
// part in the simulation and produces no events; it starts fresh when it is back.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
class Shape;
class WorldImpl;
struct ColliderRec;

// The fields that size a collider's shape, compared every step to notice edits.
struct ShapeKey {
    // In this order it packs into 40 bytes, which keeps it on one cache line with the watch.
    std::uint64_t revision = 0;
    int kind = 0;
    std::array<float, 7> values{};
    // Bit for bit, so that a NaN field does not read as an edit at every step. Value by value:
    // a key is compared right after it was written a value at a time, and a wider read of those
    // fresh writes would wait for them.
    bool operator==(const ShapeKey& o) const {
        if (kind != o.kind || revision != o.revision) return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::bit_cast<std::uint32_t>(values[i]) !=
                std::bit_cast<std::uint32_t>(o.values[i]))
                return false;
        }
        return true;
    }
};
}  // namespace physics_detail

// How the friction or the bounciness of two touching colliders combine. When the two sides ask
// for different modes, the one later in this list wins.
enum class MaterialCombine { Average, Minimum, Multiply, Maximum };

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    bool isTrigger = false;
    // Surface response: friction 0 slides freely; bounciness 0 never bounces, 1 keeps all the
    // speed of an impact.
    float friction = 0.6f;
    float bounciness = 0.0f;
    MaterialCombine frictionCombine = MaterialCombine::Average;
    MaterialCombine bounceCombine = MaterialCombine::Average;

    // The rigid body this collider moves with: the nearest one, on this object or a parent,
    // that is switched on and on an active object. Null for a static collider.
    Rigidbody* attachedRigidbody() const;

    Json Describe() const override;

protected:
    using ShapeKey = physics_detail::ShapeKey;
    virtual ShapeKey Key() const = 0;
    // The shape's centre in the object's local space.
    virtual glm::vec3 LocalCenter() const = 0;
    // Triangle meshes: they never join a moving body's compound.
    virtual bool IsConcave() const { return false; }
    // A shape for the current fields and `scale` (the object's world scale, absolute), or null
    // when the fields describe nothing that can collide.
    virtual std::unique_ptr<physics_detail::Shape> MakeShape(const glm::vec3& scale) const = 0;
    // Resizes a shape this collider made; false when the fields now need a new one.
    virtual bool FitShape(physics_detail::Shape& shape, const glm::vec3& scale) const = 0;

private:
    friend class physics_detail::WorldImpl;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace eng
