#pragma once
// Lifetimes and weak references. Every object and component carries a life token; a Ref holds
// a weak view of that token, so it reads as empty the moment its target is destroyed (or its
// scene unloaded), even though the memory itself is reclaimed later in the frame.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace eng {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    // A copy is a new thing with a new identity, never an alias of the original.
    Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    [[nodiscard]] bool Alive() const { return token_ != nullptr; }
    [[nodiscard]] std::weak_ptr<const void> LifeToken() const { return token_; }

protected:
    void EndLifetime() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

// Thrown when code reaches through a Ref whose target is gone. The engine catches it at the
// component-callback boundary and logs it with the object's name, so the frame goes on.
class EmptyRefError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace ref_detail {
// "eng::GameObject" from a type's mangled name.
std::string Demangle(const char* mangled);
// Writes the error line and throws EmptyRefError; `expired` tells a destroyed target from a
// Ref that was never set.
[[noreturn]] void ReportEmpty(std::string_view typeName, bool expired);

template <class T>
std::string TypeName() {
    if constexpr (requires { T::kTypeName; }) {
        return std::string(T::kTypeName);
    } else {
        return Demangle(typeid(T).name());
    }
}
}  // namespace ref_detail

template <class T>
class [[nodiscard]] Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* target) { Reset(target); }
    explicit Ref(T& target) { Reset(&target); }
    // Assigning a target is a plain, visible act (scene wiring); only the silent conversion of a
    // pointer into a handle, in an argument or a capture, must be written out.
    Ref& operator=(std::nullptr_t) {
        ptr_ = nullptr;
        token_.reset();
        return *this;
    }
    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }
    Ref& operator=(T& target) {
        Reset(&target);
        return *this;
    }
    template <class U>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? LifeTokenOf(target) : std::weak_ptr<const void>{};
    }

    [[nodiscard]] T* get() const { return token_.expired() ? nullptr : ptr_; }
    // Reaching through an empty Ref is a fault in the caller (test `if (ref)` first): it is
    // reported and thrown, never a null dereference.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    [[nodiscard]] explicit operator bool() const { return get() != nullptr; }

    // Two refs are equal when they name the same live target (empty refs are all equal).
    template <class U>
    [[nodiscard]] bool operator==(const Ref<U>& other) const {
        return get() == other.get();
    }
    [[nodiscard]] bool operator==(const T* other) const { return get() == other; }

private:
    template <class U>
    friend class Ref;
    template <class U>
    static std::weak_ptr<const void> LifeTokenOf(U* target) {
        return target->LifeToken();
    }
    T* Checked() const {
        T* target = get();
        if (!target) ref_detail::ReportEmpty(ref_detail::TypeName<T>(), ptr_ != nullptr);
        return target;
    }

    std::weak_ptr<const void> token_;
    T* ptr_ = nullptr;
};

}  // namespace eng
