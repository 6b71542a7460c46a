#include "engine/physics/transform_watch.h"

#include <cstring>

#include "engine/core/transform.h"

namespace eng::physics_detail {
namespace {

// Bit for bit: cheaper than float compares, and a NaN written twice is no change.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

void TransformWatch::Append(const Level& level) {
    if (count_ < kNear) {
        near_[count_] = level;
    } else {
        deeper_.push_back(level);
    }
    ++count_;
}

bool TransformWatch::MayHaveChanged(const Transform& t, const Transform* stop) const {
    return !valid_ || stop != stop_ || t.ChangeStamp() != stamp_;
}

unsigned TransformWatch::Check(const Transform& t, const Transform* stop) {
    if (!MayHaveChanged(t, stop)) return reparented_ ? kReparented : 0u;
    // Read before the walk: the stamp handed out now covers everything the walk sees.
    stamp_ = t.ChangeStamp();
    stop_ = stop;
    unsigned change = valid_ ? 0u : kAll;
    std::size_t i = 0;
    const Transform* x = &t;
    for (; x && x != stop; x = x->Parent(), ++i) {
        if (i == count_) {
            Append({x, x->LocalPosition(), x->LocalRotation(), x->LocalScale()});
            change |= kAll;
            continue;
        }
        Level& l = At(i);
        if (l.self != x) {
            l.self = x;
            change |= kAll;
        }
        if (!Same(l.position, x->LocalPosition()) || !Same(l.rotation, x->LocalRotation())) {
            l.position = x->LocalPosition();
            l.rotation = x->LocalRotation();
            change |= kMoved;
        }
        if (!Same(l.scale, x->LocalScale())) {
            l.scale = x->LocalScale();
            // An ancestor's scale also moves everything below it.
            change |= i == 0 ? kScaled : kScaled | kMoved;
        }
    }
    if (i != count_) {
        count_ = i;
        if (count_ <= kNear) {
            deeper_.clear();
        } else {
            deeper_.resize(count_ - kNear);
        }
        change |= kAll;
    }
    reparented_ = stop && !x;
    if (reparented_) change |= kReparented;
    valid_ = true;
    return change;
}

}  // namespace eng::physics_detail
