#pragma once
// Reuses instances of prefabs. A spawn takes an idle instance (or builds a new one), places
// it and activates it, so its enable step runs again; a despawn deactivates it and keeps it
// for the next spawn. Instances belong to the current scene and vanish with it.
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/ref.h"

namespace eng {

class Engine;

class ObjectPool : public EngineSystem {
public:
    explicit ObjectPool(Engine& engine) : engine_(engine) {}

    // The system of this engine, added on first use.
    static ObjectPool& Of(Engine& engine);

    GameObject& Spawn(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                      Transform* parent = nullptr);
    // An object that did not come from the pool is destroyed instead.
    void Despawn(GameObject& object);
    int IdleCount(const Prefab& prefab) const;
    bool IsPooled(const GameObject& object) const;

    void OnSceneUnloaded() override {
        pools_.clear();
        spawned_.clear();
    }
    void OnObjectDestroyed(GameObject& object) override { spawned_.erase(&object); }

private:
    Engine& engine_;
    std::map<const Prefab*, std::vector<Ref<GameObject>>> pools_;  // idle instances
    std::map<const GameObject*, const Prefab*> spawned_;
};

}  // namespace eng
