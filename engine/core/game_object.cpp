/*
 * Keeps each object's effective active state in step with its ancestors and takes ownership of its
 * components. SetActive changes the object's own flag, OnHierarchyChanged recomputes the subtree
 * and tells the engine if the result flipped, and RefreshActivation does the recursive work.
 * Parent and child lookups go through the transform, which holds the tree links.
 */
#include "engine/core/game_object.h"

#include "engine/base/log.h"
#include "engine/core/engine.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// The root's scene decides, so a child answers for its whole tree whatever its own scene_ holds.
bool GameObject::IsPersistent() const { return transform_.Root()->gameObject().scene_ == 0; }

void GameObject::SetActive(bool active) {
    if (active_self_ == active || destroyed_) return;
    // Saved first because the refresh overwrites the value the comparison needs.
    const bool was = active_in_hierarchy_;
    active_self_ = active;
    OnHierarchyChanged(was);
}

// Reports at most one change, for the top object of the subtree. The caller must pass the value
// from before the change; if an inactive parent keeps the object inactive, nothing is reported.
void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    RefreshActivation();
    if (active_in_hierarchy_ != wasActiveInHierarchy) {
        engine_->ActivationChanged(*this, active_in_hierarchy_);
    }
}

void GameObject::RefreshActivation() {
    const Transform* p = transform_.Parent();
    // With active_self_ true under an inactive parent this gives false. The parent's value is
    // read, not recomputed, so it must be current, and this line must run before the children are
    // visited.
    active_in_hierarchy_ = active_self_ && (!p || p->gameObject().active_in_hierarchy_);
    for (Transform* child : transform_.Children()) child->gameObject().RefreshActivation();
}

GameObject& GameObject::AddChild(std::string name) {
    return engine_->CreateObject(std::move(name), &transform_);
}

GameObject* GameObject::Child(int index) const {
    Transform* t = transform_.Child(index);
    return t ? &t->gameObject() : nullptr;
}

GameObject* GameObject::Parent() const {
    Transform* p = transform_.Parent();
    return p ? &p->gameObject() : nullptr;
}

std::string GameObject::Path() const {
    const GameObject* p = Parent();
    return p ? p->Path() + "/" + name_ : name_;
}

Component* GameObject::GetComponentByName(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (!c->destroyed_ && c->TypeName() == typeName) return c.get();
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The owner is set before the component is registered or ended, so both steps see an attached
    // component.
    c.owner_ = this;
    components_.push_back(std::move(component));
    if (destroyed_) {
        // Its memory goes with the object's at the end of the frame: a Ref to it must not
        // outlive that, so it is born destroyed.
        Log::Error("Cannot add " + std::string(c.TypeName()) + " to '" + name_ +
                   "': the object is destroyed");
        c.destroyed_ = true;
        c.EndLifetime();
        return;
    }
    engine_->RegisterComponent(c);
}

}  // namespace eng
