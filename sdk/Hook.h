#pragma once
// An ordered list of callbacks of one signature. SDK modules subscribe their handlers to the
// facades' hooks and the game's calls raise them, synchronously, on the main thread (nothing
// is locked). Hooks are process-wide, while scene components that subscribe to them die with
// every scene reload: a handler bound to an eng::Lifetime object is never called once that
// object is gone.
#include <algorithm>
#include <any>
#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/ref.h"

namespace KiteflySdk {

enum class HookKind {
    List,    // every subscriber is called, in subscription order
    Single,  // holds one handler at most: subscribing replaces it
};

template <class... Args>
class Hook {
public:
    using Function = std::function<void(Args...)>;

    // The name ("KFAnalytics.ProgressionEvent") must outlive the hook: pass a literal.
    constexpr explicit Hook(std::string_view name, HookKind kind = HookKind::List)
        : name_(name), kind_(kind) {}
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    std::string_view Name() const { return name_; }
    HookKind Kind() const { return kind_; }

    // Bound to an object; (target, method) is the identity Unsubscribe looks for. The method
    // may be declared in a base class of the target.
    template <class T, class U>
    requires std::derived_from<T, U>
    void Subscribe(T* target, void (U::*method)(Args...)) {
        if (target == nullptr || method == nullptr) {
            eng::Log::Error(std::string(name_) + ": a subscription without target was ignored");
            return;
        }
        U* self = target;
        Entry entry;
        entry.fn = [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); };
        entry.key = static_cast<const void*>(self);
        entry.method = method;
        if constexpr (std::derived_from<T, eng::Lifetime>) {
            entry.life = static_cast<const eng::Lifetime&>(*target).LifeToken();
            entry.watched = true;
        }
        Add(std::move(entry));
    }

    // A free function or lambda. The key is its identity for Unsubscribe; a null key never
    // matches, so such a subscription stays for good.
    void Subscribe(Function fn, const void* key = nullptr) {
        if (!fn) return;
        Entry entry;
        entry.fn = std::move(fn);
        entry.key = key;
        Add(std::move(entry));
    }

    // Both remove the most recently appended equal callback, if any.
    template <class T, class U>
    requires std::derived_from<T, U>
    void Unsubscribe(T* target, void (U::*method)(Args...)) {
        if (target == nullptr) return;
        const void* key = static_cast<const void*>(static_cast<U*>(target));
        RemoveLast([&](const Entry& e) {
            const auto* held = std::any_cast<void (U::*)(Args...)>(&e.method);
            return held != nullptr && *held == method && e.key == key;
        });
    }

    void Unsubscribe(const void* key) {
        if (key == nullptr) return;
        RemoveLast([&](const Entry& e) { return !e.method.has_value() && e.key == key; });
    }

    // Calls every live callback over a copy of the list taken now: callbacks added meanwhile
    // wait for the next raise, removed ones are still called this time. A callback that throws
    // ends the raise; the failure is logged and goes no further.
    void Raise(Args... args) {
        Prune();
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& entry : snapshot) {
            // A handler earlier in this raise may have ended this one's target.
            if (entry.Dead()) continue;
            try {
                entry.fn(args...);
            } catch (const std::exception& error) {
                Fail(error.what());
                break;
            } catch (...) {
                Fail("unknown exception");
                break;
            }
        }
        Prune();
    }

    bool Empty() const { return size() == 0; }
    // Live handlers only: one whose target is gone no longer counts.
    std::size_t size() const {
        return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                      [](const Entry& e) { return !e.Dead(); }));
    }

    // Process reset for tests; in a running game hooks are never cleared.
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        Function fn;
        const void* key = nullptr;
        std::any method;  // empty for function subscriptions
        std::weak_ptr<const void> life;
        bool watched = false;

        bool Dead() const { return watched && life.expired(); }
    };

    void Add(Entry entry) {
        if (kind_ == HookKind::Single) entries_.clear();
        entries_.push_back(std::move(entry));
    }

    template <class Pred>
    void RemoveLast(Pred matches) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            // A dead entry may share its address with a newer object: never let it match.
            if (!it->Dead() && matches(*it)) {
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    void Prune() {
        std::erase_if(entries_, [](const Entry& e) { return e.Dead(); });
    }

    void Fail(std::string_view what) const {
        eng::Log::Error(
            std::string(name_) +
            ": a handler failed, the remaining ones were not called: " + std::string(what));
    }

    std::string_view name_;
    HookKind kind_;
    std::vector<Entry> entries_;
};

}  // namespace KiteflySdk
