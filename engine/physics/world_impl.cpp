// The physics world's records: switching colliders and bodies on and off, the layer matrix, the
// pair filter and ray queries.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"

namespace eng::physics_detail {

// Keeps one record per collider and rigid body, and answers from those records which Bullet
// objects may meet and what a ray hits. Switching on makes or reuses a record and marks it dirty;
// the shape, object and place in the world come later, when Sync runs at the next step or ray.
// Switching off takes things out of Bullet at once, while the record stays until removal. Each
// Bullet object's user pointer leads to a SimObject, through which the pair filter, the ray
// callback and ColliderAt find the record behind it.
BodyRec::BodyRec(Rigidbody& r, std::uint64_t registered)
    : rb(&r), order(registered), compound(std::make_unique<btCompoundShape>()) {
    self.body = this;
    // Mass 1 and inertia (1, 1, 1) only last until ApplyMass, which Rebuild calls before it adds
    // the body to the world.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, compound.get(),
                                                  btVector3(1.0f, 1.0f, 1.0f));
    body = std::make_unique<btRigidBody>(info);
    // Bullet keeps this raw address, so the record must not move: the world holds records by
    // unique_ptr, and growing the vector leaves them in place.
    body->setUserPointer(&self);
    // Gravity is set per body at every step (it can be switched off per body).
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // No sleeping: a resting body must still notice a trigger moved onto it.
    body->forceActivationState(DISABLE_DEACTIVATION);
}

ColliderRec::ColliderRec(Collider& c, std::uint64_t registered)
    : collider(&c), owner(&c.gameObject()), transform(&c.transform()), order(registered) {
    // self.body stays null even when the collider moves with a body; that is how a collider's own
    // object is told from a body's compound.
    self.collider = this;
}

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 4 MB made
// up front; a race uses a few hundred, and past its pools Bullet allocates as it goes.
static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

WorldImpl::WorldImpl(Engine& engine, PhysicsWorld& owner)
    : engine_(engine),
      owner_(owner),
      config_(std::make_unique<btDefaultCollisionConfiguration>(SmallPools())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      filter_(*this),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get(), [this] { PreSolve(); })) {
    // Every layer collides with every layer until SetLayerCollision clears a bit.
    matrix_.fill(0xffffffffu);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    // PrepareMotion gives each moving body its gravity, so the world's own stays zero.
    world_->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    // Static objects only move when their transform does; their bounds are refreshed then.
    world_->setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    // Bullet's world still lists our objects; take them out before the records go.
    for (auto& c : colliders_) {
        // An object with addPending set is still waiting in adding_ and was never given to Bullet.
        // Compound children need no removal here; they leave with their body below.
        if (c->placement == Placement::Own && c->object && !c->addPending) {
            world_->removeCollisionObject(c->object.get());
        }
        // The component may live on, so it must not keep pointers to a freed record or world.
        c->collider->rec_ = nullptr;
        c->collider->world_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->body.get());
        b->rb->rec_ = nullptr;
        b->rb->world_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
}

// ---------------------------------------------------------------------------------------------
// Switching on and off

void WorldImpl::EnableCollider(Collider& c) {
    // A collider switched on again keeps its record, and with it its registration order and its
    // shape, which Place checks against the current key.
    if (!c.rec_) {
        colliders_.push_back(std::make_unique<ColliderRec>(c, next_order_++));
        c.rec_ = colliders_.back().get();
    }
    ColliderRec& r = *c.rec_;
    // With a fresh uid, events treat a collider switched off and on as a new one, so its old pairs
    // do not carry on.
    r.uid = next_uid_++;
    r.placementDirty = true;
    any_placement_dirty_ = true;
}

void WorldImpl::DisableCollider(Collider& c) {
    if (!c.rec_) return;
    Unplace(*c.rec_);
    // A uid of 0 makes Detect and Sync pass the record over and rays reject it.
    c.rec_->uid = 0;
    c.rec_->placementDirty = true;
}

void WorldImpl::RemoveCollider(Collider& c) {
    if (!c.rec_) return;
    ColliderRec* r = c.rec_;
    // Must come before the erase: it takes the object out of Bullet and the record out of its
    // body's lists, which would otherwise point to freed memory.
    Unplace(*r);
    c.rec_ = nullptr;
    std::erase_if(colliders_, [r](const std::unique_ptr<ColliderRec>& p) { return p.get() == r; });
}

void WorldImpl::EnableBody(Rigidbody& rb) {
    if (!rb.rec_) {
        bodies_.push_back(std::make_unique<BodyRec>(rb, next_order_++));
        rb.rec_ = bodies_.back().get();
    }
    BodyRec& b = *rb.rec_;
    b.simulating = true;
    b.dirty = true;
    b.watch.Reset();
    // The colliders below it may now move with it.
    for (auto& c : colliders_) {
        // Colliders that are off are skipped, since switching on marks them anyway. One with a
        // nearer simulating body is marked too, but Place finds that same body again and leaves it
        // there.
        if (c->uid && c->collider->transform().IsChildOf(rb.transform())) {
            c->placementDirty = true;
            any_placement_dirty_ = true;
        }
    }
}

void WorldImpl::DisableBody(Rigidbody& rb) {
    if (!rb.rec_) return;
    BodyRec& b = *rb.rec_;
    // Cleared first, so that NearestBody passes this body over when its colliders are next placed.
    b.simulating = false;
    // Its colliders fall back to a body further up, or become static.
    const std::vector<ColliderRec*> members = b.members;
    // Walks a copy, because Unplace erases each collider from b.members.
    for (ColliderRec* m : members) {
        Unplace(*m);
        m->placementDirty = true;
        any_placement_dirty_ = true;
    }
    if (b.inWorld) {
        world_->removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    b.dirty = true;
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
    if (!rb.rec_) return;
    DisableBody(rb);
    BodyRec* b = rb.rec_;
    rb.rec_ = nullptr;
    std::erase_if(bodies_, [b](const std::unique_ptr<BodyRec>& p) { return p.get() == b; });
}

// ---------------------------------------------------------------------------------------------
// Layers and pairs

void WorldImpl::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) {
        Log::Warning("Layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                     " ignored: layers are 0 to 31");
        return;
    }
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    if (collide) {
        // Both rows are written to keep the matrix symmetric, which lets BitsCollide read the rows
        // of one side only. Turning off 3/5 clears bit 5 of row 3 and bit 3 of row 5.
        matrix_[ua] |= 1u << b;
        matrix_[ub] |= 1u << a;
    } else {
        matrix_[ua] &= ~(1u << b);
        matrix_[ub] &= ~(1u << a);
    }
    // Bullet keeps pairs it has already filtered; the next Sync sees this flag and refreshes the
    // proxies so that they are filtered again.
    matrix_changed_ = true;
}

bool WorldImpl::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LayerTable::kCount || b < 0 || b >= LayerTable::kCount) return false;
    return (matrix_[static_cast<std::size_t>(a)] >> b) & 1u;
}

bool WorldImpl::BitsCollide(std::uint32_t a, std::uint32_t b) const {
    // Takes the set bits of a from the lowest up. For a = 0b1010 it reads row 1, then a becomes
    // 0b1000 and it reads row 3, then a is 0. An empty mask on either side collides with nothing.
    for (; a; a &= a - 1) {
        if (matrix_[static_cast<std::size_t>(std::countr_zero(a))] & b) return true;
    }
    return false;
}

std::uint32_t WorldImpl::LayerBit(ColliderRec& c, int layer) {
    if (layer >= 0 && layer < LayerTable::kCount) return 1u << layer;
    if (!c.warnedLayer) {
        c.warnedLayer = true;
        Log::Warning("'" + c.collider->gameObject().name() + "' is on layer " +
                     std::to_string(layer) + ", outside 0 to 31: its collider meets nothing");
    }
    return 0;
}

bool WorldImpl::Wanted(const SimObject& a, const SimObject& b) const {
    // A body stands for all layers of its solids, so a pair passes if any two of them collide;
    // PreSolve then drops the contacts whose own layers do not.
    const std::uint32_t bitsA = a.body ? a.body->layerBits : a.collider->layerBit;
    const std::uint32_t bitsB = b.body ? b.body->layerBits : b.collider->layerBit;
    if (!BitsCollide(bitsA, bitsB)) return false;
    const BodyRec* bodyA = a.body ? a.body : a.collider->body;
    const BodyRec* bodyB = b.body ? b.body : b.collider->body;
    // Colliders of one body never meet each other. The null test matters: two static objects both
    // have no body, yet do not share one.
    if (bodyA && bodyA == bodyB) return false;
    const bool triggerA = a.collider && a.collider->trigger;
    const bool triggerB = b.collider && b.collider->trigger;
    // A trigger needs a body on at least one side, and a kinematic one is enough.
    if (triggerA || triggerB) return bodyA || bodyB;
    // Solid pairs need a body that contacts can push: kinematic against static or kinematic is not
    // tested.
    return (bodyA && !bodyA->kinematic) || (bodyB && !bodyB->kinematic);
}

// Once installed, this takes the place of Bullet's group and mask test, which is why objects are
// added with -1 for both.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
    const auto* simA = static_cast<const SimObject*>(objectA->getUserPointer());
    const auto* simB = static_cast<const SimObject*>(objectB->getUserPointer());
    return simA && simB && world_.Wanted(*simA, *simB);
}

// Turns a Bullet object and child index into a collider record. It relies on solids having the
// order of the compound's children, as Rebuild leaves them.
ColliderRec* WorldImpl::ColliderAt(const btCollisionObject* object, int childIndex) {
    const auto* sim = static_cast<const SimObject*>(object->getUserPointer());
    if (!sim) return nullptr;
    if (sim->collider) return sim->collider;
    const std::vector<ColliderRec*>& solids = sim->body->solids;
    if (childIndex >= 0 && childIndex < static_cast<int>(solids.size())) {
        return solids[static_cast<std::size_t>(childIndex)];
    }
    // Without a usable index the answer is only certain for a single solid; otherwise callers get
    // null and skip the contact or hit.
    return solids.size() == 1 ? solids.front() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Rays

namespace {

// An "infinite" ray reaches this far.
constexpr float kFarAway = 1e6f;

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(std::uint32_t mask, bool triggers) : mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* sim = static_cast<const SimObject*>(object->getUserPointer());
        if (!sim) return false;
        if (sim->collider) return Accepts(*sim->collider);
        // A coarse test on the union of the solids' layers; addSingleResult checks the child that
        // was really hit.
        return (sim->body->layerBits & mask_) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Compound children arrive with their index in the shape info.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = WorldImpl::ColliderAt(r.m_collisionObject, child);
        // A refused hit returns the old fraction, so the ray is not shortened and can still find
        // an accepted collider behind it.
        if (!c || !Accepts(*c) || r.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    ColliderRec* hit = nullptr;
    btVector3 normal{0.0f, 0.0f, 0.0f};

private:
    bool Accepts(const ColliderRec& c) const {
        return c.uid && (c.layerBit & mask_) && (triggers_ || !c.trigger);
    }
    std::uint32_t mask_;
    bool triggers_;
};

}  // namespace

RaycastHit WorldImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                              float maxDistance, std::uint32_t layerMask, bool hitTriggers) {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN also ends here, as a miss.
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return {};
    // The query sees the scene as scripts left it, not as the last step did.
    Sync();
    world_->updateAabbs();
    const float reach = std::isfinite(maxDistance) ? maxDistance : kFarAway;
    const glm::vec3 dir = direction / length;
    RayCallback callback(layerMask, hitTriggers);
    world_->rayTest(ToBt(origin), ToBt(origin + dir * reach), callback);
    if (!callback.hit) return {};
    RaycastHit hit;
    hit.collider = callback.hit->collider;
    // The fraction is of the ray's reach, not of the direction's length: with maxDistance 10, a
    // fraction of 0.25 gives a distance of 2.5 whatever the length of direction.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToGlm(callback.normal));
    return hit;
}

}  // namespace eng::physics_detail
