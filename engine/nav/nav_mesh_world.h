#pragma once
// The engine's navigation: which surfaces offer a mesh and which agents walk on them. A
// surface that is rebuilt, switched off or destroyed tells every agent, which then finds its
// place again at once, so no agent ever walks on polygons that are gone.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

class Engine;
class NavMeshAgent;
class NavMeshSurface;

class NavMeshWorld final : public EngineSystem {
public:
    // The engine's navigation, added on first use; Find does not add it.
    static NavMeshWorld& Of(Engine& engine);
    static NavMeshWorld* Find(const Engine& engine);

    struct Hit {
        NavMeshSurface* surface = nullptr;
        NavLocation location;
    };
    // The nearest mesh point within the box of `halfExtents` around `p`, over every surface
    // that is on and has a mesh.
    std::optional<Hit> Nearest(const glm::vec3& p, const glm::vec3& halfExtents) const;

    void OnSceneUnloaded() override;

private:
    friend class NavMeshSurface;
    friend class NavMeshAgent;

    void Add(NavMeshSurface& surface);
    void Remove(NavMeshSurface& surface);
    void Changed(NavMeshSurface& surface);
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    void Prune();
    void TellAgents();

    std::vector<Ref<NavMeshSurface>> surfaces_;
    std::vector<Ref<NavMeshAgent>> agents_;
};

}  // namespace eng
