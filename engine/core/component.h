#pragma once
// A component: behaviour attached to an object and driven by the engine's callbacks.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class GameObject;
class Transform;
class Time;
class Random;
class Collider;
class Collision;
using Json = nlohmann::ordered_json;

// The per-frame callbacks a component type overrides. The frame loop walks only the components
// whose type has the callback it runs: most of a scene (interface pieces, meshes, colliders)
// has none, and visiting them every frame would cost more than the game logic itself.
enum FrameHook : std::uint8_t {
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kAllFrameHooks = kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
};

// Declares the type's name, used in logs, lookups by name and the scenario report.
#define ENG_COMPONENT(Type)                              \
public:                                                  \
    static constexpr std::string_view kTypeName = #Type; \
    std::string_view TypeName() const override { return kTypeName; }

class Component : public Lifetime {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual std::string_view TypeName() const = 0;
    // Lower runs earlier, for every callback (the game hub runs before everything else).
    virtual int ExecutionOrder() const { return 0; }
    // This component's own fields for the scenario report.
    virtual Json Describe() const { return Json::object(); }

    GameObject& gameObject() { return *owner_; }
    const GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;
    Time& time() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    [[nodiscard]] bool IsActiveAndEnabled() const;
    [[nodiscard]] bool IsDestroyed() const { return destroyed_; }

    template <class T>
    [[nodiscard]] T* GetComponent() const;

    // Runs the routine up to its first wait now; it then resumes from the frame loop until it
    // ends, is stopped, or this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    [[nodiscard]] bool IsRoutineRunning(RoutineHandle handle) const;

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts (from the physics step). They reach disabled components too.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionStay(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}

    // Application notifications (focus loss counts as a pause on the desktop).
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    std::uint64_t sequence_ = 0;  // creation order, breaks ties in execution order
    int order_ = 0;               // ExecutionOrder(), read once when awoken
    bool enabled_ = true;
    bool awoken_ = false;
    bool enable_called_ = false;   // OnEnable ran and OnDisable has not yet
    bool destroy_called_ = false;  // OnDestroy ran
    bool started_ = false;
    bool destroyed_ = false;
    bool awake_queued_ = false;
    std::uint8_t frame_hooks_ = kAllFrameHooks;  // narrowed by AddComponent<T>
};

// The frame hooks of T. A callback counts as overridden unless T's name for it is plainly
// Component's own (a private override, an overload or an ambiguous name all count as one),
// so a component is never skipped by mistake, only visited for nothing.
template <class T>
constexpr std::uint8_t FrameHooksOf() {
    using Hook = void (Component::*)();
    std::uint8_t hooks = kAllFrameHooks;
    if constexpr (requires { requires std::is_same_v<decltype(&T::FixedUpdate), Hook>; })
        hooks = static_cast<std::uint8_t>(hooks & ~kHookFixedUpdate);
    if constexpr (requires { requires std::is_same_v<decltype(&T::Update), Hook>; })
        hooks = static_cast<std::uint8_t>(hooks & ~kHookUpdate);
    if constexpr (requires { requires std::is_same_v<decltype(&T::LateUpdate), Hook>; })
        hooks = static_cast<std::uint8_t>(hooks & ~kHookLateUpdate);
    return hooks;
}

}  // namespace eng
