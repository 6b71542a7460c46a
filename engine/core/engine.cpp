#include "engine/core/engine.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/core/routine_scheduler.h"
#include "engine/platform/prefs.h"

namespace eng {
namespace {

Engine* g_current = nullptr;

// A reclaim looks up each dead one while they are fewer than one in this many of a list.
constexpr std::size_t kFewDead = 16;

// A walk holds at most this many rounds over a tree whose callbacks keep adding to it.
constexpr int kMaxRounds = 16;

// Visits `root` and the descendants whose activation just changed along with it. The callbacks
// may add, move or destroy children: each level is walked from a copy, and a child is visited
// only while it is still there and still changed with `root`.
template <class F>
void VisitChanged(GameObject& root, bool nowActive, F&& fn) {
    // The callback runs before the child list is copied, so children it adds to `root` join this
    // walk. The awoken_ and enable_called_ flags keep them from hearing a hook twice.
    fn(root);
    const std::vector<Transform*> children = root.transform().Children();
    for (Transform* child : children) {
        GameObject& c = child->gameObject();
        if (c.IsDestroyed() || c.Parent() != &root) continue;
        // On activation a child with its own switch off stays out, and its subtree with it. On
        // deactivation the child must be on by itself yet inactive in the hierarchy: one that was
        // already off before `root` changed has nothing new to hear.
        if (nowActive ? c.ActiveInHierarchy() : c.ActiveSelf() && !c.ActiveInHierarchy()) {
            VisitChanged(c, nowActive, fn);
        }
    }
}

// `root` and its descendants as they are now, parents before children.
std::vector<GameObject*> Subtree(GameObject& root) {
    // The vector is both result and work queue, walked breadth first: a root with children A and
    // B, where A has a child A1, gives root, A, B, A1. The loop uses an index because push_back
    // may move the storage.
    std::vector<GameObject*> out{&root};
    for (std::size_t i = 0; i < out.size(); ++i) {
        for (Transform* child : out[i]->transform().Children()) out.push_back(&child->gameObject());
    }
    return out;
}

}  // namespace

template <class F>
void Engine::ForEachSystem(F&& fn) {
    // From a copy: a system may be added while a phase runs (first use from inside a callback).
    const WalkCopies<EngineSystem>::Lease walk(system_walks_, systems_sorted_);
    for (EngineSystem* s : walk.list()) fn(*s);
}

template <class F>
void Engine::WalkFrameList(const std::vector<Component*>& list, const char* hook, F&& fn) {
    const WalkCopies<Component>::Lease walk(component_walks_, list);
    for (Component* c : walk.list()) {
        if (DueForFrame(*c)) SafeCall(*c, hook, [&] { fn(*c); });
    }
}

// time_ is declared ahead of routines_, so it is already constructed when the scheduler receives
// it. The newest engine becomes the current one.
Engine::Engine() : routines_(std::make_unique<RoutineScheduler>(time_)) { g_current = this; }

Engine::~Engine() {
    // Every component hears OnDisable and OnDestroy, as on a scene unload.
    DestroyRoots(false);
    // Systems outlive the objects because DestroyRoots reports every destroyed object to them. The
    // sorted list and the type map hold raw pointers into systems_, so they are emptied before it.
    routines_->Clear();
    objects_.clear();
    systems_sorted_.clear();
    systems_by_type_.clear();
    systems_.clear();
    // A later engine may have taken the slot, and its pointer must survive this one's end.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
    // Registering an index a second time replaces its name and builder.
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(build)};
}

bool Engine::HasScene(int buildIndex) const { return scenes_.count(buildIndex) > 0; }

std::string Engine::ActiveSceneName() const {
    auto it = scenes_.find(active_scene_);
    return it == scenes_.end() ? std::string() : it->second.name;
}

void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    // Only one request is held: a second LoadScene in the same frame replaces the first.
    pending_scene_ = buildIndex;
}

void Engine::LoadSceneNow(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    Prefs::Store().JournalLoad(it->second.name);
    UnloadScene();
    ReclaimDestroyed();
    active_scene_ = buildIndex;
    ++scene_load_counter_;
    ++build_depth_;
    try {
        it->second.build(*this);
    } catch (const std::exception& e) {
        Log::Error("Building scene '" + it->second.name + "' failed: " + e.what());
    }
    --build_depth_;
    FlushAwakeQueue();
}

void Engine::UnloadScene() {
    DestroyRoots(true);
    ForEachSystem([](EngineSystem& s) { s.OnSceneUnloaded(); });
}

void Engine::DestroyRoots(bool sceneOnly) {
    // What the goodbyes create (an object made in OnDestroy) belongs to the same scene and goes
    // with it, so the roots are gathered again until none is left.
    for (int round = 0; round < kMaxRounds; ++round) {
        std::vector<GameObject*> roots;
        for (auto& o : objects_) {
            // Children are left out because DestroyNow takes them with their root. A dying object
            // belongs to a destroy further up the call stack, and counting it would keep the
            // rounds from ending.
            if (o->destroyed_ || o->dying_ || o->Parent()) continue;
            if (!sceneOnly || o->scene_ != 0) roots.push_back(o.get());
        }
        if (roots.empty()) return;
        // Destroying starts only after the gathering loop is done, since hooks may create objects
        // and so grow objects_.
        for (GameObject* r : roots) DestroyNow(*r);
    }
    Log::Error(
        sceneOnly
            ? "Objects kept being created while the scene was unloaded; the last ones stay"
            : "Objects kept being created while the engine shut down; the last ones go unheard");
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // DestroyRoots reads the scene number from roots only, so marking the root keeps the whole
    // tree, even when a deep child is passed in.
    object.transform().Root()->gameObject().scene_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    // Zero is reserved for objects kept across loads, so an object made before the first load gets
    // 1 and is destroyed with the first scene.
    o.scene_ = scene_load_counter_ == 0 ? 1 : scene_load_counter_;
    if (parent) o.transform().SetParent(parent, false);
    return o;
}

GameObject& Engine::Instantiate(const Prefab& prefab, Transform* parent) {
    // The depth counts nested calls, and only the outermost one flushes. If a prefab's build
    // instantiates another prefab, the depth goes 1, 2, 1 without a flush, then 0, and both trees
    // awaken together.
    ++build_depth_;
    GameObject& root = CreateObject(prefab.name, parent);
    // Placed before the build callback runs, so that callback can read or change the placement.
    root.transform().SetLocalPosition(prefab.position);
    root.transform().SetLocalRotation(prefab.rotation);
    if (prefab.build) {
        try {
            prefab.build(root);
        } catch (const std::exception& e) {
            Log::Error("Building '" + prefab.name + "' failed: " + e.what());
        }
    }
    --build_depth_;
    if (build_depth_ == 0) FlushAwakeQueue();
    return root;
}

GameObject& Engine::Instantiate(const Prefab& prefab, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
    // Holds back the flush of the inner call. Without it, Awake and OnEnable would run while the
    // object still had the prefab's own placement instead of the one passed in.
    ++build_depth_;
    GameObject& root = Instantiate(prefab, parent);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    --build_depth_;
    if (build_depth_ == 0) FlushAwakeQueue();
    return root;
}

void Engine::Destroy(GameObject& object) {
    // The queued flag keeps an object from entering the queue twice. Until the end of the frame it
    // stays active and goes on receiving callbacks.
    if (object.destroyed_ || object.destroy_queued_) return;
    object.destroy_queued_ = true;
    destroy_queue_.push_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.destroyed_) return;
    // A component may be queued more than once; DestroyComponentNow returns early for the repeats.
    component_destroy_queue_.push_back(&component);
}

void Engine::DestroyImmediate(GameObject& object) {
    if (object.destroyed_) return;
    DestroyNow(object);
}

void Engine::DestroyNow(GameObject& object) {
    // An object whose tree is already being destroyed goes with that walk.
    if (object.destroyed_ || object.dying_) return;
    // Every OnDisable of the tree, then every OnDestroy, then the lifetimes end.
    HearDestroy(object, false);
    HearDestroy(object, true);
    for (GameObject* o : Subtree(object)) {
        if (o->destroyed_) continue;  // a callback destroyed an ancestor, and this with it
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            c.destroyed_ = true;
            dead_components_.push_back(&c);
            routines_->StopAll(c);
            c.EndLifetime();
        }
        o->destroyed_ = true;
        o->active_in_hierarchy_ = false;
        dead_objects_.push_back(o);
        ForEachSystem([&](EngineSystem& s) { s.OnObjectDestroyed(*o); });
        o->EndLifetime();
    }
    object.transform().DetachFromParent();
    reclaim_needed_ = true;
}

void Engine::HearDestroy(GameObject& root, bool destroyHook) {
    // The callbacks may add components and children or show a part of the tree: each round
    // walks the tree as it is now, and the rounds repeat until one hears nothing new. Objects
    // are marked first, so none of them can be moved out of the tree meanwhile.
    for (int round = 0; round < kMaxRounds; ++round) {
        bool heard = false;
        const std::vector<GameObject*> tree = Subtree(root);
        for (GameObject* o : tree) o->dying_ = true;
        for (GameObject* o : tree) {
            // The count is fixed for this round, while access by index stays valid if a hook adds
            // components and the vector grows.
            const std::size_t count = o->components_.size();  // newcomers wait for the next round
            for (std::size_t i = 0; i < count; ++i) {
                Component& c = *o->components_[i];
                if (c.destroyed_) continue;
                // OnDisable goes only to a component that had OnEnable. The flag is cleared before
                // the call, so a hook that leads back here cannot deliver it again.
                if (c.enable_called_) {
                    c.enable_called_ = false;
                    heard = true;
                    SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
                }
                // A component that never had Awake gets no OnDestroy. destroyed_ is tested again
                // because OnDisable may have destroyed this component in the meantime.
                if (destroyHook && c.awoken_ && !c.destroy_called_ && !c.destroyed_) {
                    c.destroy_called_ = true;
                    heard = true;
                    SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
                }
            }
        }
        // A tree that does not grow takes two rounds: the first delivers the hooks, the second
        // hears nothing and ends the loop.
        if (!heard) return;
    }
    Log::Error("'" + root.name() +
               "' kept growing while it was destroyed; the last additions go unheard");
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enable_called_) {
        c.enable_called_ = false;
        SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.awoken_ && !c.destroy_called_ && !c.destroyed_) {
        c.destroy_called_ = true;
        SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    c.destroyed_ = true;
    dead_components_.push_back(&c);
    if (!c.owner_->destroyed_) lost_components_.push_back(c.owner_);
    routines_->StopAll(c);
    c.EndLifetime();
    reclaim_needed_ = true;
}

void Engine::ReclaimDestroyed() {
    // Never under a running callback: the walk that called it still holds pointers.
    if (!reclaim_needed_ || callback_depth_ > 0) return;
    reclaim_needed_ = false;
    // A destroy still queued for something destroyed meanwhile (a scene load) would outlive it.
    std::erase_if(destroy_queue_, [](GameObject* o) { return o->destroyed_; });
    std::erase_if(component_destroy_queue_, [](Component* c) { return c->destroyed_; });
    ForgetDead();
    // Only an object that lives on can hold a destroyed component: DestroyComponentNow noted it.
    for (GameObject* o : lost_components_) {
        if (!o->destroyed_)
            std::erase_if(o->components_, [](const auto& c) { return c->destroyed_; });
    }
    lost_components_.clear();
    // Last: this frees the objects, and their components with them.
    if (dead_objects_.size() * kFewDead < objects_.size()) {
        for (GameObject* o : dead_objects_) {
            auto it =
                std::find_if(objects_.begin(), objects_.end(),
                             [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; });
            if (it != objects_.end()) objects_.erase(it);
        }
    } else {
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    }
    dead_objects_.clear();
}

void Engine::ForgetDead() {
    // The lists hold every component of a scene (thousands) and a reclaim mostly follows a few
    // deaths: each dead one is then found by its place (the live lists are sorted); after many
    // (a scene unloaded) one pass over each list costs less.
    if (dead_components_.size() * kFewDead < live_.size()) {
        for (Component* c : dead_components_) {
            if (c->awake_queued_) std::erase(awake_queue_, c);
            if (!c->awoken_) continue;  // in none of the other lists
            EraseLive(live_, *c);
            if (c->frame_hooks_ & kHookFixedUpdate) EraseLive(fixed_update_live_, *c);
            if (c->frame_hooks_ & kHookUpdate) EraseLive(update_live_, *c);
            if (c->frame_hooks_ & kHookLateUpdate) EraseLive(late_update_live_, *c);
            if (!c->started_) std::erase(pending_start_, c);
        }
    } else {
        const auto gone = [](Component* c) { return c->destroyed_; };
        std::erase_if(live_, gone);
        std::erase_if(fixed_update_live_, gone);
        std::erase_if(update_live_, gone);
        std::erase_if(late_update_live_, gone);
        std::erase_if(pending_start_, gone);
        std::erase_if(awake_queue_, gone);
    }
    dead_components_.clear();
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    // objects_ is in creation order, so among several matches the oldest active object is
    // returned.
    for (const auto& o : objects_) {
        if (!o->destroyed_ && o->ActiveInHierarchy() && o->tag_ == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (!o->destroyed_ && o->ActiveInHierarchy() && o->tag_ == tag) out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> Engine::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) {
        if (!o->destroyed_) out.push_back(o.get());
    }
    return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_) {
        if (!o->destroyed_ && !o->Parent()) out.push_back(o.get());
    }
    return out;
}

namespace {
GameObject* FindImpl(const std::vector<GameObject*>& roots,
                     const std::vector<std::unique_ptr<GameObject>>& all, std::string_view what,
                     bool includeInactive) {
    auto visible = [&](const GameObject* o) {
        return !o->IsDestroyed() && (includeInactive || o->ActiveInHierarchy());
    };
    // A plain name is looked up among all objects at any depth, in creation order. A name with a
    // slash is resolved as a path from the roots.
    if (what.find('/') == std::string_view::npos) {
        for (const auto& o : all) {
            if (visible(o.get()) && o->name() == what) return o.get();
        }
        return nullptr;
    }
    // With a leading slash, "/Canvas" becomes "Canvas" and can match a root only, since the search
    // by plain name has already been passed.
    if (!what.empty() && what.front() == '/') what.remove_prefix(1);
    const auto slash = what.find('/');
    const std::string_view first = what.substr(0, slash);
    // Several roots may share a name; the next one is tried when the path does not resolve under
    // the first.
    for (GameObject* r : roots) {
        if (r->name() != first) continue;
        GameObject* cur = r;
        std::string_view rest = slash == std::string_view::npos ? "" : what.substr(slash + 1);
        // For "Canvas/Menu/Play" the root is Canvas and rest is "Menu/Play". The first pass finds
        // Menu and leaves "Play", the second finds Play and leaves nothing, which ends the loop. A
        // missing part sets cur to null and ends it too.
        while (cur && !rest.empty()) {
            const auto s = rest.find('/');
            const std::string_view part = rest.substr(0, s);
            GameObject* next = nullptr;
            for (Transform* c : cur->transform().Children()) {
                if (c->gameObject().name() == part) {
                    next = &c->gameObject();
                    break;
                }
            }
            cur = next;
            rest = s == std::string_view::npos ? "" : rest.substr(s + 1);
        }
        // Visibility is tested on the final object alone, so inactive steps on the way do not stop
        // the walk by themselves.
        if (cur && visible(cur)) return cur;
    }
    return nullptr;
}
}  // namespace

GameObject* Engine::Find(std::string_view nameOrPath) const {
    return FindImpl(RootObjects(), objects_, nameOrPath, false);
}

GameObject* Engine::FindIncludingInactive(std::string_view nameOrPath) const {
    return FindImpl(RootObjects(), objects_, nameOrPath, true);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::RegisterComponent(Component& c) {
    // Numbered even when the object is inactive, so components of equal execution order keep their
    // creation order however late they awaken.
    c.sequence_ = next_sequence_++;
    // On an inactive object nothing runs yet; ActivationChanged awakens the component when the
    // object is first shown.
    if (c.owner_->destroyed_ || !c.owner_->ActiveInHierarchy()) return;
    AwakenOrQueue(c);
}

void Engine::AwakenOrQueue(Component& c) {
    // While a tree is being built its creation steps wait until the whole tree exists.
    if (build_depth_ == 0) {
        Awaken(c);
    } else if (!c.awake_queued_) {
        c.awake_queued_ = true;
        awake_queue_.push_back(&c);
    }
}

void Engine::Awaken(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    c.order_ = c.ExecutionOrder();
    InsertLive(live_, c);
    if (c.frame_hooks_ & kHookFixedUpdate) InsertLive(fixed_update_live_, c);
    if (c.frame_hooks_ & kHookUpdate) InsertLive(update_live_, c);
    if (c.frame_hooks_ & kHookLateUpdate) InsertLive(late_update_live_, c);
    pending_start_.push_back(&c);
    starts_maybe_due_ = true;
    SafeCall(c, "Awake", [&] { c.Awake(); });
    if (c.enabled_ && !c.destroyed_ && !c.enable_called_ && c.owner_->ActiveInHierarchy()) {
        c.enable_called_ = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

bool Engine::RunsBefore(const Component* a, const Component* b) {
    if (a->order_ != b->order_) return a->order_ < b->order_;
    return a->sequence_ < b->sequence_;
}

void Engine::InsertLive(std::vector<Component*>& list, Component& c) {
    list.insert(std::upper_bound(list.begin(), list.end(), &c, RunsBefore), &c);
}

void Engine::EraseLive(std::vector<Component*>& list, Component& c) {
    auto it = std::lower_bound(list.begin(), list.end(), &c, RunsBefore);
    if (it != list.end() && *it == &c) list.erase(it);
}

void Engine::FlushAwakeQueue() {
    // Every creation step of a freshly built tree runs before any first frame, in execution
    // order; what those steps create joins the same pass.
    while (!awake_queue_.empty()) {
        std::vector<Component*> batch;
        // Swapping leaves the queue empty for whatever the hooks add during this batch; the outer
        // loop then picks that up.
        batch.swap(awake_queue_);
        std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            // ExecutionOrder is called directly because order_ is not filled in until Awaken.
            if (a->ExecutionOrder() != b->ExecutionOrder())
                return a->ExecutionOrder() < b->ExecutionOrder();
            return a->sequence_ < b->sequence_;
        });
        for (Component* c : batch) {
            c->awake_queued_ = false;
            // A component whose object was hidden by an earlier hook of the batch is dropped here;
            // activation brings it back through AwakenOrQueue.
            if (!c->destroyed_ && c->owner_->ActiveInHierarchy()) Awaken(*c);
        }
    }
}

void Engine::ActivationChanged(GameObject& object, bool nowActive) {
    if (object.destroyed_) return;
    VisitChanged(object, nowActive, [&](GameObject& o) {
        // Index loop: a callback may add components to this very object.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.destroyed_) continue;
            // A callback may have switched the object back (or destroyed it) meanwhile.
            if (o.ActiveInHierarchy() != nowActive) break;
            if (nowActive) {
                // Only a component still waiting for its first frame can have become due.
                if (!c.started_) starts_maybe_due_ = true;
                if (!c.awoken_) {
                    AwakenOrQueue(c);
                } else if (c.enabled_ && !c.enable_called_) {
                    c.enable_called_ = true;
                    SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
                }
            } else {
                if (c.enable_called_) {
                    c.enable_called_ = false;
                    SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
                }
                // Deactivating an object ends its routines.
                routines_->StopAll(c);
            }
        }
    });
}

void Engine::RunPendingStarts() {
    if (pending_start_.empty() || !starts_maybe_due_) return;
    starts_maybe_due_ = false;
    // The batch is walked by index and the waiting ones are kept in place, in their order, in
    // storage reused from the last pass; what the Start calls add waits behind them.
    std::vector<Component*> batch = std::exchange(start_buffer_, {});
    batch.swap(pending_start_);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        if (c->destroyed_ || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            batch[kept++] = c;  // its first frame waits until it is enabled
            continue;
        }
        c->started_ = true;
        SafeCall(*c, "Start", [&] { c->Start(); });
    }
    batch.resize(kept);
    batch.insert(batch.end(), pending_start_.begin(), pending_start_.end());
    pending_start_.clear();
    start_buffer_ = std::exchange(pending_start_, std::move(batch));
}

bool Engine::DueForFrame(const Component& c) {
    // IsActiveAndEnabled, inlined: it is asked of every walked component several times a frame.
    return !c.destroyed_ && c.started_ && c.enabled_ && c.owner_->ActiveInHierarchy();
}

std::vector<Component*> Engine::LiveSnapshot() const {
    // A copy per walk: a callback may start a walk of its own (Quit from an Update). The
    // per-frame walks copy their own lists for the same reason.
    return live_;
}

void Engine::ReportException(Component& c, const char* hook, const char* what) {
    Log::Error("Exception in " + std::string(c.TypeName()) + "." + hook + " on '" +
               (c.owner_ ? c.owner_->name() : std::string("?")) + "': " + what);
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::Step(float unscaledDeltaSeconds) {
    const float raw = unscaledDeltaSeconds < 0.0f ? 0.0f : unscaledDeltaSeconds;
    const float clamped = std::min(raw, time_.maximum_delta_time_);
    time_.unscaled_delta_time_ = raw;
    time_.unscaled_time_ += raw;
    time_.delta_time_ = clamped * time_.time_scale_;
    time_.time_ += time_.delta_time_;
    time_.smooth_delta_time_ =
        time_.frame_count_ == 0
            ? time_.delta_time_
            : time_.smooth_delta_time_ + (time_.delta_time_ - time_.smooth_delta_time_) * 0.2f;
    ++time_.frame_count_;

    // 1. Input, and work handed over from other threads: only work begun before this frame, so
    // that an exchange the input starts is answered in a later frame however fast it is.
    const MainThread::Place frameStart = MainThread::Next();
    input_.BeginFrame();
    ForEachSystem([](EngineSystem& s) { s.OnInput(); });
    MainThread::Drain(frameStart);

    // 2. Fixed steps of scaled time.
    time_.fixed_accumulator_ += time_.delta_time_;
    const double fixed = time_.fixed_delta_time_;
    while (time_.fixed_accumulator_ + 1e-9 >= fixed) {
        time_.fixed_accumulator_ -= fixed;
        time_.in_fixed_step_ = true;
        RunPendingStarts();
        WalkFrameList(fixed_update_live_, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        ForEachSystem([&](EngineSystem& s) { s.OnFixedStep(static_cast<float>(fixed)); });
        time_.fixed_time_ += fixed;
        routines_->ResumeFixedStep();
        time_.in_fixed_step_ = false;
    }

    // 3. Per-frame callbacks; components new this frame get their first frame first.
    RunPendingStarts();
    WalkFrameList(update_live_, "Update", [](Component& c) { c.Update(); });

    // 4. Routines.
    routines_->ResumeFrame();

    // 5. Tweens and animators.
    ForEachSystem([&](EngineSystem& s) { s.OnAnimate(time_.delta_time_); });

    // 6. Late per-frame callbacks.
    WalkFrameList(late_update_live_, "LateUpdate", [](Component& c) { c.LateUpdate(); });

    // 7. Render.
    ForEachSystem([](EngineSystem& s) { s.OnRender(); });

    // 8. End of frame.
    routines_->ResumeEndOfFrame();
    ForEachSystem([](EngineSystem& s) { s.OnEndOfFrame(); });
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        std::vector<GameObject*> objects;
        objects.swap(destroy_queue_);
        for (GameObject* o : objects) {
            if (!o->destroyed_) DestroyNow(*o);
        }
        std::vector<Component*> comps;
        comps.swap(component_destroy_queue_);
        for (Component* c : comps) DestroyComponentNow(*c);
    }
    if (pending_scene_ >= 0) {
        const int next = pending_scene_;
        pending_scene_ = -1;
        LoadSceneNow(next);
    }
    ReclaimDestroyed();
    KeyValueStore& store = Prefs::Store();
    if (store.Dirty()) store.Flush();
    store.JournalFrame(time_.frame_count_);
}

void Engine::RunFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

void Engine::SendApplicationPause(bool paused) {
    for (Component* c : LiveSnapshot()) {
        // Neither started_ nor the enabled state is asked for, so a disabled component on an
        // active object is notified too.
        if (!c->destroyed_ && c->owner_->ActiveInHierarchy()) {
            SafeCall(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
    // Mobile systems may end a paused process without further notice, so the store is written now
    // instead of at a frame's end.
    if (paused) Prefs::Store().Flush();
}

void Engine::SendApplicationFocus(bool focused) {
    for (Component* c : LiveSnapshot()) {
        if (!c->destroyed_ && c->owner_->ActiveInHierarchy()) {
            SafeCall(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
        }
    }
    if (!focused) Prefs::Store().Flush();
}

void Engine::Quit() {
    if (quit_requested_) return;
    // Set before the walk, so a Quit called from OnApplicationQuit returns at once and the notice
    // goes out a single time.
    quit_requested_ = true;
    for (Component* c : LiveSnapshot()) {
        if (!c->destroyed_ && c->owner_->ActiveInHierarchy()) {
            SafeCall(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
        }
    }
    Prefs::Store().Flush();
}

void Engine::SortSystems() {
    systems_sorted_.clear();
    for (auto& s : systems_) systems_sorted_.push_back(s.get());
    // The stable sort keeps systems of equal Order in the sequence they were added.
    std::stable_sort(
        systems_sorted_.begin(), systems_sorted_.end(),
        [](const EngineSystem* a, const EngineSystem* b) { return a->Order() < b->Order(); });
}

}  // namespace eng
