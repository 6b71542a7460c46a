// Trigger and collision events: this step's touching pairs, diffed with the last step's, and
// delivered to both sides.
#include <algorithm>
#include <optional>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/world_impl.h"

namespace eng::physics_detail {
namespace {

struct Hit {
    PairKey key;
    const ColliderRec* lo;
    const ColliderRec* hi;
    ContactPoint point;  // as the lo side sees it
};

// Static and kinematic colliders both answer false.
bool Moving(const ColliderRec& c) { return c.body && !c.body->kinematic; }

const char* HookName(EventKind kind, Phase phase) {
    if (kind == EventKind::Trigger) {
        return phase == Phase::Enter  ? "OnTriggerEnter"
               : phase == Phase::Stay ? "OnTriggerStay"
                                      : "OnTriggerExit";
    }
    return phase == Phase::Enter  ? "OnCollisionEnter"
           : phase == Phase::Stay ? "OnCollisionStay"
                                  : "OnCollisionExit";
}

}  // namespace

// Copies what delivery needs, because receivers may switch off or destroy the collider, and its
// record with it, before the event goes out. Without a body, the side keeps rank 0 and zero
// velocity.
Side WorldImpl::SideOf(const ColliderRec& c) const {
    Side s;
    s.collider.Reset(c.collider);
    s.uid = c.uid;
    s.trigger = c.trigger;
    if (c.body) {
        s.body.Reset(c.body->rb);
        s.rank = c.body->kinematic ? 1 : 2;
        s.velocity = c.body->preStepVelocity;
    }
    return s;
}

// Comparing uids also catches a collider that was switched off and on again: it has a record, but
// under a new uid, so it counts as a different collider here.
bool WorldImpl::StillOn(const Side& s) const {
    const Collider* c = s.collider.get();
    return c && c->rec_ && c->rec_->uid == s.uid;
}

void WorldImpl::GatherAndDeliver() {
    std::vector<Hit> hits;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Bullet keeps points a little apart too; only near ones touch.
            if (p.getDistance() > kContactOffset) continue;
            const ColliderRec* a = ColliderAt(m->getBody0(), p.m_index0);
            const ColliderRec* b = ColliderAt(m->getBody1(), p.m_index1);
            if (!a || !b || a == b || !a->uid || !b->uid) continue;
            // Colliders of one body never touch each other. Two static ones share a null body and
            // are turned away by the check on `counts` instead.
            if (a->body && a->body == b->body) continue;
            // The pair filter tested a compound with the layers of all its solids together, so the
            // two colliders that really met are tested again here.
            if (!BitsCollide(a->layerBit, b->layerBit)) continue;
            const EventKind kind =
                a->trigger || b->trigger ? EventKind::Trigger : EventKind::Collision;
            // A trigger needs a body on either side, and a kinematic one is enough. A collision
            // needs a body that is not kinematic.
            const bool counts =
                kind == EventKind::Trigger ? (a->body || b->body) : (Moving(*a) || Moving(*b));
            if (!counts) continue;
            ContactPoint cp;
            cp.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            cp.normal = ToGlm(p.m_normalWorldOnB);  // from body 1 towards body 0
            cp.separation = p.getDistance();
            // Bullet may report the pair either way round. Uids 7 and 3 become lo 3 and hi 7, so
            // the key matches the last step's, and the normal turns with the swap to keep pointing
            // towards the lo side.
            if (a->uid > b->uid) {
                std::swap(a, b);
                cp.normal = -cp.normal;
            }
            hits.push_back({{kind, a->uid, b->uid}, a, b, cp});
        }
    }
    // One pair can have points in several manifolds, for instance when a collider has its own
    // object and the other is in a compound. Sorting brings them together for the grouping below
    // and gives the order the diff relies on; being stable, it keeps each pair's points in the
    // order they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& x, const Hit& y) { return x.key < y.key; });

    std::vector<Touch> now;
    for (std::size_t i = 0; i < hits.size();) {
        Touch t{hits[i].key, SideOf(*hits[i].lo), SideOf(*hits[i].hi), {}};
        for (; i < hits.size() && hits[i].key == t.key; ++i) {
            if (t.key.kind == EventKind::Collision) t.contacts.push_back(hits[i].point);
        }
        now.push_back(std::move(t));
    }

    // `before` has to live until the deliveries are done, as the exits point into it.
    const std::vector<Touch> before = std::move(touching_);
    touching_ = std::move(now);
    std::vector<const Touch*> exits, enters, stays;
    std::size_t i = 0, j = 0;
    // Walks both sorted lists in step. With 1-2 and 1-3 before and 1-3 and 1-4 now, all of one
    // kind, 1-2 exits, 1-3 stays and 1-4 enters. A pair whose kind changed has another key, so it
    // exits as one kind and enters as the other.
    while (i < before.size() || j < touching_.size()) {
        if (j == touching_.size() || (i < before.size() && before[i].key < touching_[j].key)) {
            // Gone. A side switched off (or destroyed) meanwhile sends nothing.
            if (StillOn(before[i].lo) && StillOn(before[i].hi)) exits.push_back(&before[i]);
            ++i;
        } else if (i == before.size() || touching_[j].key < before[i].key) {
            enters.push_back(&touching_[j++]);
        } else {
            stays.push_back(&touching_[j++]);
            ++i;
        }
    }
    // Only the next step changes these lists, so receivers cannot pull them from under us.
    for (const Touch* t : exits) Deliver(*t, Phase::Exit);
    for (const Touch* t : enters) Deliver(*t, Phase::Enter);
    for (const Touch* t : stays) Deliver(*t, Phase::Stay);
}

void WorldImpl::Deliver(const Touch& touch, Phase phase) {
    // An event not yet begun is dropped once either collider has been switched off.
    if (!StillOn(touch.lo) || !StillOn(touch.hi)) return;
    // Triggers hear first, then static, kinematic and moving sides, with the lower uid breaking
    // ties. A trigger with uid 9 gives (0, ...) and so goes before a moving solid with uid 4,
    // which gives (1, 2, 4).
    auto rank = [](const Side& s) { return std::tuple(s.trigger ? 0 : 1, s.rank, s.uid); };
    const bool loFirst = rank(touch.lo) < rank(touch.hi);
    const Side& first = loFirst ? touch.lo : touch.hi;
    const Side& second = loFirst ? touch.hi : touch.lo;
    // Contacts are stored as the lo side sees them, so whichever call has the hi side as `self`
    // asks for the flip.
    DeliverTo(first, second, touch.key.kind, phase, touch.contacts, !loFirst);
    DeliverTo(second, first, touch.key.kind, phase, touch.contacts, loFirst);
}

void WorldImpl::DeliverTo(const Side& self, const Side& other, EventKind kind, Phase phase,
                          const std::vector<ContactPoint>& contacts, bool flip) {
    Collider* mine = self.collider.get();
    if (!mine) return;
    Ref<GameObject> objects[2] = {Ref<GameObject>(&mine->gameObject()), Ref<GameObject>()};
    // The body's object hears the event too, but only when it is a different object; otherwise its
    // components would be called twice.
    if (Rigidbody* rb = self.body.get(); rb && &rb->gameObject() != &mine->gameObject()) {
        objects[1].Reset(&rb->gameObject());
    }
    const char* hook = HookName(kind, phase);
    std::optional<Collision> collision;
    for (const Ref<GameObject>& objectRef : objects) {
        GameObject* object = objectRef.get();
        if (!object || !object->ActiveInHierarchy()) continue;
        // A receiver may add or remove components: deliver to the ones there now.
        std::vector<Ref<Component>> receivers;
        receivers.reserve(object->Components().size());
        for (const auto& c : object->Components()) {
            if (!c->IsDestroyed()) receivers.emplace_back(c.get());
        }
        // Refs are looked up again before each call, since an earlier receiver may have destroyed
        // this component or deactivated its object.
        for (const Ref<Component>& receiverRef : receivers) {
            Component* receiver = receiverRef.get();
            if (!receiver || !receiver->gameObject().ActiveInHierarchy()) continue;
            Collider* theirs = other.collider.get();
            if (!theirs) return;  // destroyed by an earlier receiver
            if (kind == EventKind::Trigger) {
                engine_.SafeCall(*receiver, hook, [&] {
                    if (phase == Phase::Enter)
                        receiver->OnTriggerEnter(*theirs);
                    else if (phase == Phase::Stay)
                        receiver->OnTriggerStay(*theirs);
                    else
                        receiver->OnTriggerExit(*theirs);
                });
                continue;
            }
            // Built at the first receiver and shared by the rest of this side, on both objects.
            if (!collision) {
                std::vector<ContactPoint> seen;
                // An exit hands over no contacts: the stored ones date from the step when the pair
                // still touched.
                if (phase != Phase::Exit) {
                    seen = contacts;
                    if (flip) {
                        for (ContactPoint& cp : seen) cp.normal = -cp.normal;
                    }
                }
                // Velocity of the other side as seen from this one: self at 2 and other at -3
                // along an axis give -5.
                collision.emplace(*theirs, other.body.get(), std::move(seen),
                                  other.velocity - self.velocity);
            }
            engine_.SafeCall(*receiver, hook, [&] {
                if (phase == Phase::Enter)
                    receiver->OnCollisionEnter(*collision);
                else if (phase == Phase::Stay)
                    receiver->OnCollisionStay(*collision);
                else
                    receiver->OnCollisionExit(*collision);
            });
        }
    }
}

}  // namespace eng::physics_detail
