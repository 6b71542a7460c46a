// Between the scene and Bullet: what scripts changed goes in before a step, the poses of moving
// bodies come out after it.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/world_impl.h"

namespace eng::physics_detail {
namespace {

// Bullet's damping factor that slows a body by v / (1 + drag * dt) in one step of dt.
float DampingFor(float drag, float dt) {
    // Written as negated comparisons so that NaN, like zero or a negative value, gives no damping.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    // Bullet multiplies velocity by (1 - damping)^dt, so the exponent -1/dt cancels that power.
    // With drag 1 and dt 0.02 this gives 1 - 1.02^-50, about 0.628, and Bullet's factor is then
    // 0.372^0.02, about 0.980, which is 1/1.02.
    return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
}

float Combine(float a, float b, MaterialCombine mode) {
    switch (mode) {
        case MaterialCombine::Minimum: return std::min(a, b);
        case MaterialCombine::Multiply: return a * b;
        case MaterialCombine::Maximum: return std::max(a, b);
        case MaterialCombine::Average: break;
    }
    return 0.5f * (a + b);
}

// Asks for the cache lines of `size` bytes at `p`.
void Prefetch(const void* p, std::size_t size) {
    const char* bytes = static_cast<const char*>(p);
    for (std::size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(bytes + offset);
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

}  // namespace

void WorldImpl::Step(float dt) {
    Sync();
    UpdateSleep();
    PrepareMotion(dt);
    // One Bullet step per fixed step: no sub-stepping, no interpolation.
    world_->stepSimulation(dt, 0, dt);
    WriteBack();
    GatherAndDeliver();
}

// Works in stages that feed each other: Detect flags and queues, Place decides what a collider
// becomes and queues it too, FitAndPose computes shapes and offsets, and only then do the bodies
// and the own objects take them over. Records with a zero uid are not placed.
void WorldImpl::Sync() {
    Detect();
    if (any_placement_dirty_) {
        any_placement_dirty_ = false;
        for (auto& c : colliders_) {
            if (c->uid && c->placementDirty) Place(*c);
        }
    }
    for (ColliderRec* c : queued_) {
        c->queued = false;
        // With no placement there may be no shape either, and FitAndPose dereferences it.
        if (c->placement != Placement::None) FitAndPose(*c);
    }
    queued_.clear();
    UpdateBodies();
    UpdateOwnObjects();
    // Cleared last, because both update passes above read it to refresh their broadphase proxies.
    matrix_changed_ = false;
}

// The flag keeps a record in the list once, even when its body was scaled and the collider itself
// changed in the same step.
void WorldImpl::Queue(ColliderRec& c) {
    if (c.queued) return;
    c.queued = true;
    queued_.push_back(&c);
}

// One pass over everything, every step: it only compares, and queues what changed.
void WorldImpl::Detect() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.simulating) continue;
        if (b.rb->kinematic_ != b.kinematic) {
            // Flags and mass change, and a mesh may join or leave.
            b.dirty = true;
            for (ColliderRec* m : b.members) m->placementDirty = true;
            any_placement_dirty_ = any_placement_dirty_ || !b.members.empty();
        }
        b.change = b.watch.Check(b.rb->transform(), nullptr);
        if (b.change & TransformWatch::kScaled) {
            for (ColliderRec* m : b.members) Queue(*m);  // sizes and offsets follow the body
        }
    }
    const std::size_t count = colliders_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The records, components and objects lie all over the heap: ask for them ahead.
        // The hot fields, the key and the watch's quick look.
        if (i + 8 < count) Prefetch(colliders_[i + 8].get(), 128);
        if (i + 4 < count) {
            const ColliderRec& ahead = *colliders_[i + 4];
            Prefetch(ahead.owner, sizeof(GameObject));  // its layer and its transform
            Prefetch(ahead.collider, 128);              // the switch and the sizes
        }
        ColliderRec& c = *colliders_[i];
        if (!c.uid) continue;
        const int layer = c.owner->layer();
        if (layer != c.layer) {
            c.layer = layer;
            c.layerBit = LayerBit(c, layer);
            if (c.placement == Placement::Own && !c.addPending) {
                world_->refreshBroadphaseProxy(c.object.get());
                if (c.body) {
                    c.body->touched = true;
                } else {
                    NoteStaticChange(*c.object->getBroadphaseHandle());
                }
            }
        }
        if (c.placementDirty) continue;  // placed from scratch below
        const Collider& col = *c.collider;
        bool dirty = col.isTrigger != c.trigger;
        if (!dirty) {
            const Transform* stop = c.body ? &c.body->rb->transform() : nullptr;
            c.change = c.watch.Check(*c.transform, stop);
            dirty = (c.change & TransformWatch::kReparented) != 0;
        }
        if (!dirty && !(col.Key() == c.key)) {
            c.key = col.Key();
            if (c.shape && col.FitShape(*c.shape, c.scale)) {
                c.change |= TransformWatch::kScaled;  // refit and pose again below
            } else {
                Unplace(c);
                c.shape.reset();
                dirty = true;
            }
        }
        if (dirty) {
            c.placementDirty = true;
            any_placement_dirty_ = true;
        } else if (c.change) {
            Queue(c);
        }
    }
}

// Starts at the collider's own object and walks up. Rigidbodies without a record or not simulating
// are passed over, so a collider below such a body belongs to the next simulating one further up,
// or to none.
BodyRec* WorldImpl::NearestBody(const Collider& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->Parent()) {
        const Rigidbody* rb = o->GetComponent<Rigidbody>();
        if (rb && rb->rec_ && rb->rec_->simulating) return rb->rec_;
    }
    return nullptr;
}

void WorldImpl::Place(ColliderRec& c) {
    c.placementDirty = false;
    Collider& col = *c.collider;
    BodyRec* body = NearestBody(col);
    // A shape kept from before the collider was switched off may be out of date.
    if (c.shape && !(col.Key() == c.key)) {
        c.key = col.Key();
        if (!col.FitShape(*c.shape, c.scale)) {
            Unplace(c);
            c.shape.reset();
        }
    }
    if (!c.shape) {
        c.scale = glm::abs(col.transform().LossyScale());
        c.shape = col.MakeShape(c.scale);
        c.key = col.Key();
    }
    const bool trigger = col.isTrigger;
    Placement want = Placement::Own;
    if (!c.shape) {
        want = Placement::None;
    } else if (!trigger && col.IsConcave()) {
        want = body && !body->rb->kinematic_ ? Placement::None : Placement::Own;
    } else if (!trigger && body) {
        want = Placement::Compound;
    }
    if (body) body->touched = true;
    if (want != c.placement || body != c.body || trigger != c.trigger) {
        Unplace(c);
        c.trigger = trigger;
        c.body = body;
        c.placement = want;
        if (body) body->members.push_back(&c);
        if (want == Placement::Compound) {
            body->solids.push_back(&c);
            body->dirty = true;
        } else if (want == Placement::Own) {
            if (body) {
                // Moves with its body: a kinematic Bullet body, so that contacts see its speed.
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &c.shape->bullet());
                c.object = std::make_unique<btRigidBody>(info);
                c.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
                c.object->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                c.object = std::make_unique<btCollisionObject>();
                c.object->setCollisionShape(&c.shape->bullet());
                c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                // Resting static objects are never revisited by Bullet; we refresh them on a move.
                c.object->forceActivationState(ISLAND_SLEEPING);
            }
            if (trigger) {
                c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
            }
            c.object->setUserPointer(&c.self);
            c.addPending = true;
            adding_.push_back(&c);
        } else if (c.shape && !c.warnedConcave) {
            c.warnedConcave = true;
            Log::Warning("MeshCollider on '" + col.gameObject().name() +
                         "' is ignored: it is under a moving rigid body");
        }
    }
    c.watch.Reset();
    c.change =
        c.watch.Check(*c.transform, body ? &body->rb->transform() : nullptr) | TransformWatch::kAll;
    Queue(c);
}

void WorldImpl::Unplace(ColliderRec& c) {
    if (c.placement == Placement::Compound && c.body) {
        c.body->compound->removeChildShape(&c.shape->bullet());
        std::erase(c.body->solids, &c);
        c.body->dirty = true;
    } else if (c.placement == Placement::Own && c.object) {
        if (c.addPending) {
            std::erase(adding_, &c);
        } else {
            world_->removeCollisionObject(c.object.get());
        }
        c.object.reset();
        c.addPending = false;
    }
    if (c.body) {
        std::erase(c.body->members, &c);
        c.body->touched = true;
    }
    c.body = nullptr;
    c.placement = Placement::None;
    c.childIndex = -1;
}

void WorldImpl::FitAndPose(ColliderRec& c) {
    BodyRec* body = c.body;
    const bool bodyScaled = body && (body->change & TransformWatch::kScaled);
    const Collider& col = *c.collider;
    const Transform& t = *c.transform;
    if ((c.change & TransformWatch::kScaled) || bodyScaled) {
        const glm::vec3 scale = glm::abs(t.LossyScale());
        if (scale != c.scale) {
            c.scale = scale;
            col.FitShape(*c.shape, scale);
        }
    }
    const glm::vec3 center = col.LocalCenter();
    if (body) {
        const Transform& bt = body->rb->transform();
        if (&t == &bt) {
            c.local = btTransform(btQuaternion::getIdentity(), ToBt(center * t.LossyScale()));
        } else {
            const glm::quat inverse = glm::inverse(bt.Rotation());
            c.local = btTransform(ToBt(glm::normalize(inverse * t.Rotation())),
                                  ToBt(inverse * (t.TransformPoint(center) - bt.Position())));
        }
        body->touched = true;
        if (c.placement == Placement::Compound && !body->dirty) {
            body->compound->updateChildTransform(c.childIndex, c.local, false);
            body->childrenChanged = true;
        }
    } else if (c.placement == Placement::Own) {
        c.object->setWorldTransform(
            btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(center))));
        if (!c.addPending) {
            // Both where it was and where it is now: it may leave a sleeping object too.
            NoteStaticChange(*c.object->getBroadphaseHandle());
            world_->updateSingleAabb(c.object.get());
            NoteStaticChange(*c.object->getBroadphaseHandle());
        }
    }
    c.change = 0;
}

void WorldImpl::ApplyMass(BodyRec& b) {
    const Rigidbody& rb = *b.rb;
    if (b.kinematic) {
        b.body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        const float mass = std::max(rb.mass, Rigidbody::kMinMass);
        // A body with no solid collider turns like a ball of half a unit across.
        btVector3 inertia(1.0f, 1.0f, 1.0f);
        inertia *= 0.1f * mass;
        // Bullet derives a compound's inertia from its bounds, so the children and the local
        // bounds must be current before this call.
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
        b.body->setMassProps(mass, inertia);
    }
    b.body->updateInertiaTensor();
    // Stores the mass as the script set it, not the clamped one. Otherwise a mass below kMinMass
    // would differ from it at every step and be applied again each time.
    b.builtMass = rb.mass;
    b.massDirty = false;
}

void WorldImpl::Rebuild(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    const bool entering = !b.inWorld;
    if (b.inWorld) world_->removeRigidBody(b.body.get());
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    std::sort(b.solids.begin(), b.solids.end(),
              [](const ColliderRec* x, const ColliderRec* y) { return x->order < y->order; });
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec& s = *b.solids[i];
        compound.addChildShape(s.local, &s.shape->bullet());
        s.childIndex = static_cast<int>(i);
    }
    b.kinematic = rb.kinematic_;
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    ApplyMass(b);
    const btTransform pose = PoseOf(rb.transform());
    b.body->setCenterOfMassTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.pose = pose;
    if (entering) {
        b.body->setLinearVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(rb.velocity_));
        b.body->setAngularVelocity(b.kinematic ? btVector3(0, 0, 0) : ToBt(rb.angular_velocity_));
        b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
        b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
    }
    b.layerBits = 0;
    b.mixedLayers = false;
    for (const ColliderRec* s : b.solids) {
        b.mixedLayers = b.mixedLayers || (b.layerBits && s->layerBit != b.layerBits);
        b.layerBits |= s->layerBit;
    }
    world_->addRigidBody(b.body.get(), -1, -1);  // the pair filter decides
    b.inWorld = true;
    b.touched = true;
    b.dirty = false;
    b.childrenChanged = false;
}

void WorldImpl::UpdateBodies() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.simulating) continue;
        if (b.dirty) {
            Rebuild(b);
            continue;
        }
        if (b.change & (TransformWatch::kMoved | TransformWatch::kReparented)) {
            const btTransform pose = PoseOf(b.rb->transform());
            if (b.kinematic) {
                // Bullet reads the motion as the kinematic body's speed.
                b.body->setWorldTransform(pose);
            } else {
                b.body->setCenterOfMassTransform(pose);  // a teleport: velocities stay
            }
            b.pose = pose;
            b.touched = true;  // also when a ray's sync took the move in before the step
        }
        if (b.childrenChanged) {
            b.compound->recalculateLocalAabb();
            b.massDirty = true;
            b.childrenChanged = false;
        }
        std::uint32_t bits = 0;
        bool mixed = false;
        for (const ColliderRec* s : b.solids) {
            mixed = mixed || (bits && s->layerBit != bits);
            bits |= s->layerBit;
        }
        b.mixedLayers = mixed;
        if (bits != b.layerBits || matrix_changed_) {
            b.layerBits = bits;
            world_->refreshBroadphaseProxy(b.body.get());
            b.touched = true;
        }
        if (b.massDirty || b.rb->mass != b.builtMass) ApplyMass(b);
    }
}

void WorldImpl::UpdateOwnObjects() {
    // Own objects of a body follow it at every step.
    for (auto& bp : bodies_) {
        if (!bp->inWorld) continue;
        const btTransform& bodyPose = bp->body->getWorldTransform();
        for (ColliderRec* m : bp->members) {
            if (m->placement != Placement::Own) continue;
            const btTransform pose = bodyPose * m->local;
            m->object->setWorldTransform(pose);
            // Added now: no motion from where it was made to where it starts.
            if (m->addPending) m->object->setInterpolationWorldTransform(pose);
        }
    }
    for (ColliderRec* c : adding_) {
        c->addPending = false;
        if (auto* body = btRigidBody::upcast(c->object.get())) {
            world_->addRigidBody(body, -1, -1);  // the pair filter decides
        } else {
            world_->addCollisionObject(c->object.get(), -1, -1);
        }
        if (c->body) {
            c->body->touched = true;
        } else {
            NoteStaticChange(*c->object->getBroadphaseHandle());
        }
    }
    adding_.clear();
    if (matrix_changed_) {
        for (auto& c : colliders_) {
            if (c->placement == Placement::Own) world_->refreshBroadphaseProxy(c->object.get());
        }
        wake_all_ = true;
    }
}

// A kinematic body sleeps from its second step in place on: by then Bullet has seen it stand
// still for a step (its speed reads zero) and has tested its pairs at the pose it keeps. Its
// pairs with static and other sleeping objects then keep their contacts without a test, the
// way two static objects do; pairs with anything awake are tested as ever. Anything that
// could change those contacts wakes it first: its own move or change, or any static object
// near it that moved, came or met anew (they sleep too, and would not be tested against it).
void WorldImpl::UpdateSleep() {
    const bool wakeAll = wake_all_;
    wake_all_ = false;
    if (!wakeAll) {
        // Whatever rests within the bounds of a static change wakes up, or stays awake.
        struct Waker final : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                const auto* sim = static_cast<const SimObject*>(object->getUserPointer());
                BodyRec* body = !sim ? nullptr : sim->body ? sim->body : sim->collider->body;
                if (body) body->touched = true;
                return true;
            }
        } waker;
        for (const auto& [lo, hi] : static_changes_) broadphase_->aabbTest(lo, hi, waker);
    }
    static_changes_.clear();
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld) continue;
        const bool rests = b.kinematic && !b.touched && !b.change && !wakeAll;
        b.touched = false;
        b.restingSteps = rests ? b.restingSteps + 1 : 0;
        const bool sleep = b.restingSteps >= 2;
        if (sleep != b.asleep) SetAwake(b, !sleep);
    }
}

void WorldImpl::NoteStaticChange(const btBroadphaseProxy& proxy) {
    static_changes_.emplace_back(proxy.m_aabbMin, proxy.m_aabbMax);
}

void WorldImpl::SetAwake(BodyRec& b, bool awake) {
    // Forced: Bullet's own rule would never wake a kinematic body, nor let a moving one sleep.
    const int state = awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
    b.body->forceActivationState(state);
    for (ColliderRec* m : b.members) {
        if (m->placement == Placement::Own && m->object) m->object->forceActivationState(state);
    }
    b.asleep = !awake;
}

// Turns what scripts accumulated into velocities, just before the Bullet step, and then clears it
// so that it counts once.
void WorldImpl::PrepareMotion(float dt) {
    const btVector3 gravity = ToBt(owner_.gravity);
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld) continue;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            // Dropped, not kept, so that forces added while kinematic do not burst out when the
            // body becomes dynamic.
            rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocity_change_ = glm::vec3(0.0f);
            rb.torque_ = rb.angular_acceleration_ = rb.angular_impulse_ =
                rb.angular_velocity_change_ = glm::vec3(0.0f);
            b.preStepVelocity = ToGlm(body.getLinearVelocity());
            continue;
        }
        // Set at every step, as Bullet overwrites a body's gravity with that of the world when
        // Rebuild adds it.
        body.setGravity(rb.use_gravity_ ? gravity : zero);
        // The damping depends on dt as well as on drag, so a new step length also calls for a new
        // value. Otherwise the two powers are saved.
        if (rb.drag != b.builtDrag || rb.angularDrag != b.builtAngularDrag || dt != b.builtDt) {
            body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
            b.builtDrag = rb.drag;
            b.builtAngularDrag = rb.angularDrag;
            b.builtDt = dt;
        }
        const btVector3 turn(rb.freeze_.x ? 0.0f : 1.0f, rb.freeze_.y ? 0.0f : 1.0f,
                             rb.freeze_.z ? 0.0f : 1.0f);
        body.setAngularFactor(turn);
        // What scripts added since the last step, as one change of velocity.
        const float invMass = body.getInvMass();
        // Force and acceleration act over dt, impulse and velocity change at once. For mass 2 and
        // dt 0.02, a force of 10 adds 0.1 to the speed and an impulse of 10 adds 5.
        const glm::vec3 dv = (rb.force_ * invMass + rb.acceleration_) * dt + rb.impulse_ * invMass +
                             rb.velocity_change_;
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(dv));
        const btVector3 angularImpulse = ToBt(rb.torque_ * dt + rb.angular_impulse_);
        const btVector3 dw = body.getInvInertiaTensorWorld() * angularImpulse +
                             ToBt(rb.angular_acceleration_ * dt + rb.angular_velocity_change_);
        // The angular factor limits only what Bullet adds later, so spin already present on a
        // frozen axis is removed here.
        body.setAngularVelocity((body.getAngularVelocity() + dw) * turn);
        rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocity_change_ = glm::vec3(0.0f);
        rb.torque_ = rb.angular_acceleration_ = rb.angular_impulse_ = rb.angular_velocity_change_ =
            glm::vec3(0.0f);
        b.preStepVelocity = ToGlm(body.getLinearVelocity());
    }
}

void WorldImpl::WriteBack() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematic) continue;
        const btTransform& pose = b.body->getWorldTransform();
        // Compared exactly, with no tolerance. Writing an unmoved pose back would send the
        // rotation through a matrix and a quaternion and could shift it slightly each step.
        if (pose.getOrigin() == b.pose.getOrigin() && pose.getBasis() == b.pose.getBasis()) {
            continue;  // at rest: leave the transform exactly as scripts left it
        }
        Transform& t = b.rb->transform();
        t.SetPosition(ToGlm(pose.getOrigin()));
        t.SetRotation(ToGlm(pose.getRotation()));
        b.pose = pose;
        b.watch.Check(t, nullptr);  // our own write is no news at the next step
    }
}

// Filters the contact points and sets their friction and bounce from the two colliders. The values
// are written again on each call, so a script's change also reaches contacts that already exist.
void WorldImpl::PreSolve() {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!a->hasContactResponse() || !b->hasContactResponse()) continue;
        const auto* simA = static_cast<const SimObject*>(a->getUserPointer());
        const auto* simB = static_cast<const SimObject*>(b->getUserPointer());
        if (!simA || !simB) continue;
        // Only a compound whose colliders sit on different layers needs a look per contact.
        const bool mixed =
            (simA->body && simA->body->mixedLayers) || (simB->body && simB->body->mixedLayers);
        // Counts down because Bullet fills a removed slot with the last point. Removing point 1 of
        // 4 moves point 3 there, which has already been handled.
        for (int k = count - 1; k >= 0; --k) {
            btManifoldPoint& p = m->getContactPoint(k);
            const ColliderRec* ca = ColliderAt(a, p.m_index0);
            const ColliderRec* cb = ColliderAt(b, p.m_index1);
            if (!ca || !cb) continue;
            if (mixed && !BitsCollide(ca->layerBit, cb->layerBit)) {
                m->removeContactPoint(k);
                continue;
            }
            const Collider& x = *ca->collider;
            const Collider& y = *cb->collider;
            // When the modes differ, the one with the larger enum value wins, so both colliders
            // need not agree and their order is irrelevant.
            p.m_combinedFriction =
                Combine(x.friction, y.friction, std::max(x.frictionCombine, y.frictionCombine));
            p.m_combinedRestitution =
                Combine(x.bounciness, y.bounciness, std::max(x.bounceCombine, y.bounceCombine));
        }
    }
}

}  // namespace eng::physics_detail
