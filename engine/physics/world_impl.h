#pragma once
// The inside of the physics world: Bullet's objects and our records of what each of them stands
// for. Shared by the world's and the components' sources; nothing outside engine/physics
// includes it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ref.h"
#include "engine/physics/bullet.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape.h"
#include "engine/physics/transform_watch.h"

namespace eng {
class Engine;
class GameObject;
class Transform;
}  // namespace eng

namespace eng::physics_detail {

// Two shapes closer than this touch (they may also overlap): the contact offset of events.
inline constexpr float kContactOffset = 0.01f;

struct BodyRec;
struct ColliderRec;

// What a Bullet collision object stands for (its user pointer): a body's compound of solid
// colliders, or one collider's own object.
struct SimObject {
    BodyRec* body = nullptr;
    ColliderRec* collider = nullptr;
};

enum class Placement {
    None,      // switched off, nothing to collide with, or a mesh under a moving body
    Compound,  // a child of its body's compound
    Own        // its own Bullet object: static, a trigger, or a mesh of a kinematic body
};

// On a cache line of its own: the fields read at every step then start a line.
struct alignas(64) ColliderRec {
    ColliderRec(Collider& c, std::uint64_t registered);
    // Read at every step for every collider: kept together.
    Collider* collider;
    const GameObject* owner;
    const Transform* transform;
    std::uint64_t uid = 0;  // new at every switch-on, 0 while off; names the collider in events
    int layer = 0;
    std::uint32_t layerBit = 1;
    bool trigger = false;  // as placed
    bool placementDirty = true;
    bool queued = false;      // in this step's list of colliders to refit and pose
    bool addPending = false;  // an own object waiting for its first pose
    Placement placement = Placement::None;
    unsigned change = 0;      // what the last look at the transform found
    BodyRec* body = nullptr;  // the body it moves with; null when static
    ShapeKey key;
    TransformWatch watch;

    std::uint64_t order;  // registration order: compounds list their children in it
    bool warnedConcave = false;
    bool warnedLayer = false;
    int childIndex = -1;                             // in the body's compound
    glm::vec3 scale{1.0f};                           // the world scale the shape is fitted to
    btTransform local = btTransform::getIdentity();  // pose in the body's frame, centre included
    SimObject self;
    std::unique_ptr<Shape> shape;
    // Own placement. Declared after the shape it borrows, so it goes first.
    std::unique_ptr<btCollisionObject> object;
};

struct BodyRec {
    BodyRec(Rigidbody& r, std::uint64_t registered);
    Rigidbody* rb;
    std::uint64_t order;
    bool simulating = false;
    bool inWorld = false;
    bool dirty = true;       // compound, flags and mass to rebuild
    bool kinematic = false;  // as built
    bool childrenChanged = false;
    bool massDirty = true;
    unsigned change = 0;
    // A kinematic body left where it was sleeps in Bullet with its own objects: pairs of two
    // sleeping or static objects are not tested again and keep their contacts, as for statics.
    bool touched = true;  // rebuilt, moved or a member changed in this step's sync
    int restingSteps = 0;
    bool asleep = false;
    std::vector<ColliderRec*> members;  // every collider placed with this body
    std::vector<ColliderRec*> solids;   // compound child i is solids[i]
    std::uint32_t layerBits = 0;        // the layers of its solids
    bool mixedLayers = false;
    TransformWatch watch;
    float builtMass = -1.0f;
    float builtDrag = -1.0f;
    float builtAngularDrag = -1.0f;
    float builtDt = 0.0f;
    btTransform pose = btTransform::getIdentity();  // last exchanged with the transform
    glm::vec3 preStepVelocity{0.0f};
    SimObject self;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;  // declared after the compound it borrows
};

// Bullet's world with one hook: between contact generation and the solver, contacts are
// adjusted (materials, layers inside mixed compounds).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config,
                  std::function<void()> beforeSolve)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config),
          before_solve_(std::move(beforeSolve)) {}
    void solveConstraints(btContactSolverInfo& info) override {
        before_solve_();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    std::function<void()> before_solve_;
};

class WorldImpl;

// Decides which pairs of Bullet objects are worth testing at all.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const WorldImpl& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    const WorldImpl& world_;
};

enum class EventKind : std::uint8_t { Trigger, Collision };
enum class Phase : std::uint8_t { Exit, Enter, Stay };

struct PairKey {
    EventKind kind;
    std::uint64_t lo, hi;  // the two colliders' uids, lower first
    auto operator<=>(const PairKey&) const = default;
};

// One side of a touching pair, as it was at the step.
struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
    std::uint64_t uid = 0;
    bool trigger = false;
    int rank = 0;  // 0 static, 1 kinematic, 2 moving
    glm::vec3 velocity{0.0f};
};

struct Touch {
    PairKey key;
    Side lo, hi;
    std::vector<ContactPoint> contacts;  // as the lo side sees them
};

// One near contact point of this step, or one trigger overlap.
struct Hit {
    PairKey key;
    std::uint32_t seq;  // order of gathering: a pair's points keep Bullet's order
    const ColliderRec* lo;
    const ColliderRec* hi;
    ContactPoint point;  // as the lo side sees it
};

class WorldImpl {
public:
    WorldImpl(Engine& engine, PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    void EnableCollider(Collider& c);
    void DisableCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void EnableBody(Rigidbody& rb);
    void DisableBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);

    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    bool BitsCollide(std::uint32_t a, std::uint32_t b) const;
    bool Wanted(const SimObject& a, const SimObject& b) const;

    void Step(float dt);
    RaycastHit Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                       std::uint32_t layerMask, bool hitTriggers);

    static ColliderRec* ColliderAt(const btCollisionObject* object, int childIndex);

private:
    // Taking in the scene (world_sync.cpp).
    void Sync();
    void Detect();
    void Place(ColliderRec& c);
    void Unplace(ColliderRec& c);
    BodyRec* NearestBody(const Collider& c) const;
    void Queue(ColliderRec& c);
    void FitAndPose(ColliderRec& c);
    void Rebuild(BodyRec& b);
    void ApplyMass(BodyRec& b);
    void UpdateBodies();
    void UpdateOwnObjects();
    void PrepareMotion(float dt);
    void UpdateSleep();
    static void SetAwake(BodyRec& b, bool awake);
    void NoteStaticChange(const btBroadphaseProxy& proxy);
    void WriteBack();
    void PreSolve();
    std::uint32_t LayerBit(ColliderRec& c, int layer);

    // Events (world_events.cpp).
    void GatherAndDeliver();
    void Gather();
    void Diff();
    Side SideOf(const ColliderRec& c) const;
    static void Refresh(Side& s, const ColliderRec& c);
    bool StillOn(const Side& s) const;
    void Deliver(const Touch& touch, Phase phase);
    void DeliverTo(const Side& self, const Side& other, EventKind kind, Phase phase,
                   const std::vector<ContactPoint>& contacts, bool flip);

    Engine& engine_;
    PhysicsWorld& owner_;
    std::array<std::uint32_t, 32> matrix_;  // bit j of matrix_[i]: layers i and j collide
    bool matrix_changed_ = false;
    bool any_placement_dirty_ = false;
    // Where static objects moved, came or met anew in this sync (their bounds before and
    // after), and whether everything may meet anew (the layer matrix changed).
    std::vector<std::pair<btVector3, btVector3>> static_changes_;
    bool wake_all_ = false;
    std::uint64_t next_order_ = 1;
    std::uint64_t next_uid_ = 1;

    // Bullet, built in this order and torn down in reverse: the world goes first.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    PairFilter filter_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;

    std::vector<std::unique_ptr<BodyRec>> bodies_;
    std::vector<std::unique_ptr<ColliderRec>> colliders_;
    std::vector<ColliderRec*> queued_;  // this step's colliders to refit and pose
    std::vector<ColliderRec*> adding_;  // own objects to add once posed
    std::vector<Touch> touching_;       // the last step's pairs, sorted by key

    // Kept from step to step so that a step of resting contacts allocates nothing.
    std::vector<Hit> hits_;     // this step's points, sorted by key
    std::vector<Touch> ended_;  // the last step's records, those that ended among them
    std::vector<const Touch*> exits_, enters_, stays_;
    std::vector<ContactPoint> seen_;  // the contacts handed to one side
};

}  // namespace eng::physics_detail
