#pragma once
// The objects inside a trigger, each counted once: a racer carries a solid capsule and a wider
// trigger capsule, and both report entering, so a trigger that reacted to every collider would
// throw, tap or cheer twice for one racer. An object is in from its first collider's entry to
// its first collider's exit, as the racer keeps its own contacts.
#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class ContactSet {
public:
    // True when `o` was not in: the contact to react to.
    bool Enter(eng::GameObject& o) {
        std::erase_if(inside_, [](const eng::Ref<eng::GameObject>& r) { return !r; });
        if (Contains(o)) return false;
        inside_.emplace_back(&o);
        return true;
    }
    void Exit(const eng::GameObject& o) {
        std::erase_if(inside_,
                      [&](const eng::Ref<eng::GameObject>& r) { return !r || r.get() == &o; });
    }
    bool Contains(const eng::GameObject& o) const {
        return std::any_of(inside_.begin(), inside_.end(),
                           [&](const eng::Ref<eng::GameObject>& r) { return r.get() == &o; });
    }

private:
    std::vector<eng::Ref<eng::GameObject>> inside_;
};
