/*
 * Hands out prefab instances, preferring idle ones, and takes them back. Spawn records each object
 * it builds in spawned_, and that record tells Despawn which idle list to use. The record stays
 * while the object is idle and goes when it is destroyed or the scene unloads. Prefabs are keyed
 * by address, so equal copies have separate pools and a prefab must stay in place while pooled.
 */
#include "engine/core/object_pool.h"

#include "engine/core/engine.h"

namespace eng {

ObjectPool& ObjectPool::Of(Engine& engine) {
    if (auto* p = engine.GetSystem<ObjectPool>()) return *p;
    return engine.AddSystem<ObjectPool>(engine);
}

GameObject& ObjectPool::Spawn(const Prefab& prefab, const glm::vec3& position,
                              const glm::quat& rotation, Transform* parent) {
    auto& idle = pools_[&prefab];
    // Idle entries are weak, so some may have died since their despawn. Those are dropped until a
    // usable one turns up or the list runs out.
    while (!idle.empty()) {
        Ref<GameObject> ref = idle.back();
        idle.pop_back();
        GameObject* o = ref.get();
        if (!o || o->IsDestroyed() || o->IsBeingDestroyed()) continue;
        o->transform().SetParent(parent, false);
        o->transform().SetPosition(position);
        o->transform().SetRotation(rotation);
        // Comes last, so activation happens with the new parent, position and rotation in place.
        o->SetActive(true);
        return *o;
    }
    GameObject& made = engine_.Instantiate(prefab, position, rotation, parent);
    spawned_[&made] = &prefab;
    return made;
}

void ObjectPool::Despawn(GameObject& object) {
    auto it = spawned_.find(&object);
    if (it == spawned_.end() || object.IsDestroyed()) {
        engine_.Destroy(object);
        return;
    }
    auto& idle = pools_[it->second];
    for (const auto& r : idle) {
        // A second despawn must not add a second entry, or two spawns could return the same
        // object.
        if (r.get() == &object) return;  // already idle
    }
    object.SetActive(false);
    idle.emplace_back(&object);
}

int ObjectPool::IdleCount(const Prefab& prefab) const {
    auto it = pools_.find(&prefab);
    if (it == pools_.end()) return 0;
    int n = 0;
    // Dead refs can linger in the list until Spawn pops them, so its size would overcount.
    for (const auto& r : it->second) n += r ? 1 : 0;
    return n;
}

bool ObjectPool::IsPooled(const GameObject& object) const { return spawned_.count(&object) > 0; }

}  // namespace eng
