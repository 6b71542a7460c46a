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

Side WorldImpl::SideOf(const ColliderRec& c) const {
    Side s;
    s.collider.Reset(c.collider);
    s.uid = c.uid;
    Refresh(s, c);
    return s;
}

// A pair that goes on touching keeps its sides: only what can change under the same uid is
// read again, and the body's handle is only renewed when the collider moved to another body.
void WorldImpl::Refresh(Side& s, const ColliderRec& c) {
    s.trigger = c.trigger;
    Rigidbody* rb = c.body ? c.body->rb : nullptr;
    if (s.body.get() != rb) s.body.Reset(rb);
    s.rank = c.body ? (c.body->kinematic ? 1 : 2) : 0;
    s.velocity = c.body ? c.body->preStepVelocity : glm::vec3(0.0f);
}

// Comparing uids also catches a collider that was switched off and on again: it has a record, but
// under a new uid, so it counts as a different collider here.
bool WorldImpl::StillOn(const Side& s) const {
    const Collider* c = s.collider.get();
    return c && c->rec_ && c->rec_->uid == s.uid;
}

void WorldImpl::Gather() {
    hits_.clear();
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
            if (a->body && a->body == b->body) continue;
            if (!BitsCollide(a->layerBit, b->layerBit)) continue;
            const EventKind kind =
                a->trigger || b->trigger ? EventKind::Trigger : EventKind::Collision;
            const bool counts =
                kind == EventKind::Trigger ? (a->body || b->body) : (Moving(*a) || Moving(*b));
            if (!counts) continue;
            ContactPoint cp;
            cp.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            cp.normal = ToGlm(p.m_normalWorldOnB);  // from body 1 towards body 0
            cp.separation = p.getDistance();
            if (a->uid > b->uid) {
                std::swap(a, b);
                cp.normal = -cp.normal;
            }
            const auto seq = static_cast<std::uint32_t>(hits_.size());
            hits_.push_back({{kind, a->uid, b->uid}, seq, a, b, cp});
        }
    }
    std::sort(hits_.begin(), hits_.end(), [](const Hit& x, const Hit& y) {
        return std::tie(x.key, x.seq) < std::tie(y.key, y.seq);
    });
}

// Merges this step's points into the records of the last step's pairs, both sorted by key. A
// pair that goes on touching moves its record over and refreshes it; only a pair that begins
// builds one, and only a pair that ended is looked at for an exit.
void WorldImpl::Diff() {
    ended_.clear();
    std::swap(ended_, touching_);
    // No more pairs than points: the records stay put while the list fills.
    touching_.reserve(hits_.size());
    exits_.clear();
    enters_.clear();
    stays_.clear();
    auto gone = [this](const Touch& t) {
        // A side switched off (or destroyed) meanwhile sends nothing.
        if (StillOn(t.lo) && StillOn(t.hi)) exits_.push_back(&t);
    };
    std::size_t i = 0;
    for (std::size_t h = 0; h < hits_.size();) {
        const Hit& first = hits_[h];
        for (; i < ended_.size() && ended_[i].key < first.key; ++i) gone(ended_[i]);
        if (i < ended_.size() && ended_[i].key == first.key) {
            Touch& t = touching_.emplace_back(std::move(ended_[i++]));
            Refresh(t.lo, *first.lo);
            Refresh(t.hi, *first.hi);
            t.contacts.clear();
            stays_.push_back(&t);
        } else {
            touching_.push_back({first.key, SideOf(*first.lo), SideOf(*first.hi), {}});
            enters_.push_back(&touching_.back());
        }
        Touch& t = touching_.back();
        for (; h < hits_.size() && hits_[h].key == first.key; ++h) {
            if (first.key.kind == EventKind::Collision) t.contacts.push_back(hits_[h].point);
        }
    }
    for (; i < ended_.size(); ++i) gone(ended_[i]);
}

void WorldImpl::GatherAndDeliver() {
    Gather();
    Diff();
    // Only the next step changes these lists, so receivers cannot pull them from under us.
    for (const Touch* t : exits_) Deliver(*t, Phase::Exit);
    for (const Touch* t : enters_) Deliver(*t, Phase::Enter);
    for (const Touch* t : stays_) Deliver(*t, Phase::Stay);
    // The records of ended pairs let go of their handles now, not a step later.
    ended_.clear();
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
    // Plain pointers are safe here: what a receiver destroys keeps its memory until the engine
    // reclaims it outside every callback, at the end of the frame; it only reads as destroyed.
    GameObject* objects[2] = {&mine->gameObject(), nullptr};
    if (Rigidbody* rb = self.body.get(); rb && &rb->gameObject() != objects[0]) {
        objects[1] = &rb->gameObject();
    }
    const char* hook = HookName(kind, phase);
    std::optional<Collision> collision;
    auto hear = [&](Component& receiver, Collider& theirs) {
        if (kind == EventKind::Trigger) {
            engine_.SafeCall(receiver, hook, [&] {
                if (phase == Phase::Enter)
                    receiver.OnTriggerEnter(theirs);
                else if (phase == Phase::Stay)
                    receiver.OnTriggerStay(theirs);
                else
                    receiver.OnTriggerExit(theirs);
            });
            return;
        }
        if (!collision) {
            // The contacts go out in a buffer kept from event to event.
            seen_.clear();
            if (phase != Phase::Exit) {
                seen_.assign(contacts.begin(), contacts.end());
                if (flip) {
                    for (ContactPoint& cp : seen_) cp.normal = -cp.normal;
                }
            }
            collision.emplace(theirs, other.body.get(), std::move(seen_),
                              other.velocity - self.velocity);
        }
        engine_.SafeCall(receiver, hook, [&] {
            if (phase == Phase::Enter)
                receiver.OnCollisionEnter(*collision);
            else if (phase == Phase::Stay)
                receiver.OnCollisionStay(*collision);
            else
                receiver.OnCollisionExit(*collision);
        });
    };
    auto walk = [&] {
        for (GameObject* object : objects) {
            if (!object || object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
            // A receiver may add components: the ones there now hear it, newcomers do not.
            // Only the reclaim at the end of the frame takes components out of the list.
            const auto& components = object->Components();
            const std::size_t count = components.size();
            for (std::size_t i = 0; i < count; ++i) {
                Component& receiver = *components[i];
                if (receiver.IsDestroyed() || !receiver.gameObject().ActiveInHierarchy()) continue;
                Collider* theirs = other.collider.get();
                if (!theirs) return;  // destroyed by an earlier receiver
                hear(receiver, *theirs);
            }
        }
    };
    walk();
    if (collision) seen_ = std::move(collision->contacts_);
}

}  // namespace eng::physics_detail
