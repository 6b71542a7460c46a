#pragma once
// Lifetimes and weak references. Every object and component carries a life token; a Ref holds
// a weak view of that token, so it reads as empty the moment its target is destroyed (or its
// scene unloaded), even though the memory itself is reclaimed later in the frame.
#include <cstddef>
#include <memory>

namespace eng {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    // A copy is a new thing with a new identity, never an alias of the original.
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    bool Alive() const { return token_ != nullptr; }
    std::weak_ptr<const void> LifeToken() const { return token_; }

protected:
    void EndLifetime() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? LifeTokenOf(target) : std::weak_ptr<const void>{};
    }

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Two refs are equal when they name the same live target (empty refs are all equal).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    bool operator==(const T* other) const { return get() == other; }

private:
    template <class U>
    friend class Ref;
    template <class U>
    static std::weak_ptr<const void> LifeTokenOf(U* target) {
        return target->LifeToken();
    }

    std::weak_ptr<const void> token_;
    T* ptr_ = nullptr;
};

}  // namespace eng
