#pragma once
// A list of listeners bound in the scene or by code (button clicks, toggle changes, spline
// end events). Invoking runs them in order over a copy, so a listener may add or remove others.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener fn) { listeners_.push_back({std::move(fn), {}, false}); }
    // Bound to something with a life token: skipped (and dropped) once that target is gone.
    template <class Owner>
    void AddListener(const Owner& owner, Listener fn) {
        listeners_.push_back({std::move(fn), owner.LifeToken(), true});
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) {
        auto snapshot = listeners_;
        bool dropped = false;
        for (auto& l : snapshot) {
            if (l.bound && l.owner.expired()) {
                dropped = true;
                continue;
            }
            l.fn(args...);
        }
        if (dropped) {
            std::erase_if(listeners_, [](const Entry& e) { return e.bound && e.owner.expired(); });
        }
    }

private:
    struct Entry {
        Listener fn;
        std::weak_ptr<const void> owner;
        bool bound;
    };
    std::vector<Entry> listeners_;
};

}  // namespace eng
