/*
 * Holds one scene object: its state flags, its transform and the components it owns, with typed
 * lookups over them. AddComponent builds a component, notes which frame hooks its type has and
 * hands it to Attach. The lookups test the component list by dynamic type and reach other objects
 * through the transform's children or the parent chain. Components marked destroyed can still sit
 * in the list, so the typed lookups skip them.
 */
#pragma once
// An object of the scene: name, tag, layer, active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace eng {

class Engine;

class GameObject : public Lifetime {
public:
    GameObject(Engine& engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    [[nodiscard]] bool ActiveSelf() const { return active_self_; }
    // Reads a stored flag and does not walk the parents, so it has to be refreshed whenever an
    // ancestor's state or the parent link changes.
    [[nodiscard]] bool ActiveInHierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }
    // Its tree's OnDisable/OnDestroy are running; it is destroyed when they are done.
    [[nodiscard]] bool IsBeingDestroyed() const { return dying_ && !destroyed_; }
    [[nodiscard]] bool IsPersistent() const;  // kept across scene loads

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return *engine_; }

    // A new child object (convenience for prefabs and scene builders).
    GameObject& AddChild(std::string name);
    [[nodiscard]] GameObject* Child(int index) const;
    [[nodiscard]] GameObject* Parent() const;
    [[nodiscard]] std::string Path() const;  // "Root/Child/Grandchild"

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        // Taken before the move below empties the pointer; the component itself stays at the same
        // address.
        T& ref = *owned;
        // The concrete type is known only here, since Attach receives a plain Component. Set it
        // before Attach, so the hooks are in place by the time the component is handed over.
        static_cast<Component&>(ref).frame_hooks_ = FrameHooksOf<T>();
        Attach(std::move(owned));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            // Matches by dynamic type, so T may be a base class or an interface. The first match
            // in list order wins.
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->destroyed_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    // Searches this object, then its descendants depth-first in child order.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch: a button under a hidden panel
        // is not found, even if its own flag is on.
        if (!includeInactive && !active_in_hierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        // Each child's branch is finished before the next child. With children A and B, and A1
        // under A, the order is A, A1, B.
        for (Transform* child : transform_.Children()) {
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const {
        // Starts with this object itself and ignores active state, unlike the searches downwards.
        for (const GameObject* o = this; o; o = o->Parent()) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    [[nodiscard]] Component* GetComponentByName(std::string_view typeName) const;
    // The raw list, including components already marked destroyed; callers must check for those
    // themselves.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        // Prunes the branch as GetComponentInChildren does; every level appends to the same
        // vector, parents before children.
        if (!includeInactive && !active_in_hierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.Children()) {
            child->gameObject().CollectInChildren<T>(out, includeInactive);
        }
    }
    void Attach(std::unique_ptr<Component> component);
    void OnHierarchyChanged(bool wasActiveInHierarchy);
    void RefreshActivation();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroyed_ = false;
    bool destroy_queued_ = false;
    bool dying_ = false;  // a destroy walk over its tree is running
    int scene_ = 0;       // 0: kept across loads; otherwise the load it belongs to
    Transform transform_;
    // Sole owner of the components; pointers returned by the lookups are borrowed and do not keep
    // a component alive.
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined down here because the body needs the complete GameObject. The owner is dereferenced
// unchecked, so the component must already belong to an object.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace eng
