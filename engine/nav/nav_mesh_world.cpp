/*
 * Keeps one list of surfaces and one of agents per engine and links the two. Agents use Nearest to
 * find a mesh across the listed surfaces; when a surface joins, leaves or changes its mesh,
 * TellAgents makes each listed agent look again. The lists hold refs that may have gone empty, so
 * readers check them and Prune drops them.
 */
#include "engine/nav/nav_mesh_world.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace eng {

// Creates the world on first use, whereas Find returns null when there is none.
NavMeshWorld& NavMeshWorld::Of(Engine& engine) {
    if (auto* world = engine.GetSystem<NavMeshWorld>()) return *world;
    return engine.AddSystem<NavMeshWorld>();
}

NavMeshWorld* NavMeshWorld::Find(const Engine& engine) { return engine.GetSystem<NavMeshWorld>(); }

std::optional<NavMeshWorld::Hit> NavMeshWorld::Nearest(const glm::vec3& p,
                                                       const glm::vec3& halfExtents) const {
    std::optional<Hit> best;
    float bestDistance = 0.0f;
    for (const Ref<NavMeshSurface>& ref : surfaces_) {
        NavMeshSurface* surface = ref.get();
        if (!surface || !surface->navMesh()) continue;
        auto found = surface->navMesh()->Nearest(p, halfExtents);
        if (!found) continue;
        const float d = glm::distance(found->point, p);
        // Compares straight-line distances, height included. On a tie the surface listed earlier
        // wins.
        if (!best || d < bestDistance) {
            best = Hit{surface, *found};
            bestDistance = d;
        }
    }
    return best;
}

void NavMeshWorld::Add(NavMeshSurface& surface) {
    Prune();
    if (std::find(surfaces_.begin(), surfaces_.end(), Ref<NavMeshSurface>(surface)) ==
        surfaces_.end()) {
        surfaces_.emplace_back(surface);
    }
    // Runs even if the surface was already listed. The list is complete by now, so agents can find
    // the new mesh.
    TellAgents();
}

void NavMeshWorld::Remove(NavMeshSurface& surface) {
    std::erase_if(surfaces_,
                  [&](const Ref<NavMeshSurface>& r) { return !r || r.get() == &surface; });
    // The surface is off the list first, so no agent can settle on it again.
    TellAgents();
}

void NavMeshWorld::Changed(NavMeshSurface& surface) {
    const bool listed = std::find(surfaces_.begin(), surfaces_.end(),
                                  Ref<NavMeshSurface>(surface)) != surfaces_.end();
    // A surface that is switched off may still rebuild; agents cannot see its mesh, so their paths
    // are left alone.
    if (listed) TellAgents();
}

void NavMeshWorld::Add(NavMeshAgent& agent) {
    Prune();
    if (std::find(agents_.begin(), agents_.end(), Ref<NavMeshAgent>(agent)) == agents_.end()) {
        agents_.emplace_back(agent);
    }
}

void NavMeshWorld::Remove(NavMeshAgent& agent) {
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &agent; });
}

void NavMeshWorld::Prune() {
    std::erase_if(surfaces_, [](const Ref<NavMeshSurface>& r) { return !r; });
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
}

void NavMeshWorld::TellAgents() {
    // From a copy, so that the list may change while agents find their place.
    const std::vector<Ref<NavMeshAgent>> agents = agents_;
    // Each ref is checked at its turn, since an earlier agent's response may have emptied it.
    for (const Ref<NavMeshAgent>& ref : agents) {
        if (NavMeshAgent* agent = ref.get()) agent->MeshChanged();
    }
}

void NavMeshWorld::OnSceneUnloaded() { Prune(); }

}  // namespace eng
