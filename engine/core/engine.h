#pragma once
// The engine: owns the objects, the frame loop, scenes, time, routines and the systems.
//
// A frame runs: input; fixed steps (FixedUpdate, then each system's fixed step, then routines
// waiting for a fixed step); Start where due, then Update; routines; animation systems
// (tweens, animators); LateUpdate; render; end of frame (routines waiting for it, deferred
// destroys, a pending scene load, the key-value store's commit).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"

namespace eng {

class RoutineScheduler;

class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine of this process, for static game operations that act on the scene (a scene
    // reload, a global lookup). Null when no engine exists.
    static Engine* Current();

    Time& time() { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    LayerTable& layers() { return layers_; }

    // Scenes, by build index.
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int buildIndex, std::string name, SceneBuilder build);
    [[nodiscard]] bool HasScene(int buildIndex) const;
    void LoadScene(int buildIndex);     // applied at the end of the frame
    void LoadSceneNow(int buildIndex);  // boot, tests
    int ActiveSceneIndex() const { return active_scene_; }
    std::string ActiveSceneName() const;
    void DontDestroyOnLoad(GameObject& object);

    // Objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, const glm::vec3& position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    void Destroy(GameObject& object);  // at the end of the frame
    void Destroy(Component& component);
    // Leaves the hierarchy and lookups now; memory is reclaimed at the end of the frame.
    void DestroyImmediate(GameObject& object);

    // Lookups see active objects only, as game code expects.
    [[nodiscard]] GameObject* FindWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
    // By name, or by path from a root ("Canvas/Menu/Play").
    [[nodiscard]] GameObject* Find(std::string_view nameOrPath) const;
    [[nodiscard]] GameObject* FindIncludingInactive(std::string_view nameOrPath) const;
    [[nodiscard]] std::vector<GameObject*> RootObjects() const;
    template <class T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->destroyed_ || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    [[nodiscard]] std::size_t ObjectCount() const { return objects_.size(); }
    // Every live object, active or not, in creation order.
    [[nodiscard]] std::vector<GameObject*> AllObjects() const;

    // Frame loop.
    void Step(float unscaledDeltaSeconds);
    void RunFrames(int frames, float frameSeconds);

    // Application notifications, delivered to every live component.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void Quit();  // notifies components, commits the store
    [[nodiscard]] bool QuitRequested() const { return quit_requested_; }

    // Systems.
    template <class S, class... A>
    S& AddSystem(A&&... args) {
        auto owned = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *owned;
        systems_by_type_[std::type_index(typeid(S))] = owned.get();
        systems_.push_back(std::move(owned));
        SortSystems();
        return ref;
    }
    template <class S>
    [[nodiscard]] S* GetSystem() const {
        auto it = systems_by_type_.find(std::type_index(typeid(S)));
        return it == systems_by_type_.end() ? nullptr : static_cast<S*>(it->second);
    }

    RoutineScheduler& routines() { return *routines_; }

    // Runs a callback of a component, catching what it throws: the error goes to the log with
    // the object's name and the frame goes on. While any callback runs, destroyed objects keep
    // their memory (the walks that called it hold pointers into the tree).
    template <class F>
    void SafeCall(Component& c, const char* hook, F&& fn);

private:
    friend class GameObject;
    friend class Component;

    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };

    // Lifecycle plumbing.
    void RegisterComponent(Component& c);
    void Awaken(Component& c);
    void AwakenOrQueue(Component& c);
    void FlushAwakeQueue();
    void ActivationChanged(GameObject& object, bool nowActive);
    void DestroyNow(GameObject& object);
    void HearDestroy(GameObject& root, bool destroyHook);
    void DestroyRoots(bool sceneOnly);
    void DestroyComponentNow(Component& c);
    void ReclaimDestroyed();
    void RunPendingStarts();
    void UnloadScene();
    void SortSystems();
    void ReportException(Component& c, const char* hook, const char* what);
    std::vector<Component*> LiveSnapshot() const;
    static bool RunsBefore(const Component* a, const Component* b);
    void InsertLive(std::vector<Component*>& list, Component& c);
    void EraseLive(std::vector<Component*>& list, Component& c);
    static bool DueForFrame(const Component& c);
    template <class F>
    void ForEachSystem(F&& fn);
    template <class F>
    void WalkFrameList(const std::vector<Component*>& list, const char* hook, F&& fn);
    void ForgetDead();

    // Storage for the copies the frame's walks take of their lists (a callback may change a
    // list while it is walked), kept from frame to frame so that a frame allocates none. A walk
    // begun inside another (a callback stepping the engine) takes storage of its own.
    template <class T>
    class WalkCopies {
    public:
        class Lease {
        public:
            Lease(WalkCopies& owner, const std::vector<T*>& from) : owner_(owner) {
                if (owner_.depth_ == owner_.copies_.size()) owner_.copies_.emplace_back();
                copy_ = &owner_.copies_[owner_.depth_++];
                copy_->assign(from.begin(), from.end());
            }
            Lease(const Lease&) = delete;
            Lease& operator=(const Lease&) = delete;
            ~Lease() {
                copy_->clear();
                --owner_.depth_;
            }
            const std::vector<T*>& list() const { return *copy_; }

        private:
            WalkCopies& owner_;
            std::vector<T*>* copy_ = nullptr;
        };

    private:
        std::deque<std::vector<T*>> copies_;  // a deque: a new one moves none of the others
        std::size_t depth_ = 0;
    };

    Time time_;
    Random random_;
    Input input_;
    Screen screen_;
    LayerTable layers_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> live_;  // awoken, sorted by (order, sequence)
    // The members of live_ whose type has FixedUpdate, Update or LateUpdate, in its order.
    std::vector<Component*> fixed_update_live_;
    std::vector<Component*> update_live_;
    std::vector<Component*> late_update_live_;
    std::vector<Component*> pending_start_;
    // Set when a component waiting for its first frame is awoken, switched on or its object
    // activated: only then can one have become due, so the walk over the waiting ones (hidden
    // panels can be thousands) is skipped on the frames in between. Switching on what has
    // started already (effects, ring meshes: many a frame) leaves it alone.
    bool starts_maybe_due_ = false;
    std::vector<Component*> start_buffer_;  // RunPendingStarts' storage between passes
    std::vector<Component*> awake_queue_;   // deferred while a tree is being built
    int build_depth_ = 0;
    std::uint64_t next_sequence_ = 1;
    std::vector<GameObject*> destroy_queue_;
    std::vector<Component*> component_destroy_queue_;
    bool reclaim_needed_ = false;
    // What died since the last reclaim: the components, the objects, and the live objects that
    // lost a component. A reclaim after a few deaths then touches only those, not every list
    // entry of a scene of thousands.
    std::vector<Component*> dead_components_;
    std::vector<GameObject*> dead_objects_;
    std::vector<GameObject*> lost_components_;
    WalkCopies<Component> component_walks_;
    WalkCopies<EngineSystem> system_walks_;
    int callback_depth_ = 0;  // component callbacks on the stack
    std::map<int, SceneEntry> scenes_;
    int active_scene_ = -1;
    int scene_load_counter_ = 0;  // objects remember which load made them
    int pending_scene_ = -1;
    bool quit_requested_ = false;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systems_sorted_;
    std::map<std::type_index, EngineSystem*> systems_by_type_;
    std::unique_ptr<RoutineScheduler> routines_;
};

template <class F>
void Engine::SafeCall(Component& c, const char* hook, F&& fn) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(callback_depth_);
    try {
        fn();
    } catch (const std::exception& e) {
        ReportException(c, hook, e.what());
    } catch (...) {
        ReportException(c, hook, "unknown exception");
    }
}

}  // namespace eng
